// The yardstick of the send benchmark: what a full update with notices must
// do at the least, with plain POSIX calls and nothing else. Reads BBSDATA.NET
// and the two information files of a network directory and appends to P2.NET
// and P7.NET the bytes that kel appends there (the notice text aside, which
// is of the same order of size), and writes the same screen output.
//
// Usage: plain_send NETWORK_DIR

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "netupdate/packet/packet.h"

namespace {

std::vector<uint8_t> read_whole(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return {};
  struct stat info {};
  std::vector<uint8_t> bytes;
  if (::fstat(fd, &info) == 0) bytes.resize(static_cast<std::size_t>(info.st_size));
  ssize_t got = ::read(fd, bytes.data(), bytes.size());
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  ::close(fd);
  return bytes;
}

void append(const std::string& path, const std::vector<uint8_t>& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  if (::write(fd, bytes.data(), bytes.size()) < 0) std::perror(path.c_str());
  ::close(fd);
}

void put(std::vector<uint8_t>& out, const void* data, std::size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  out.insert(out.end(), p, p + count);
}

NetHeader header(uint16_t main_type, uint16_t minor, std::size_t nodes, uint32_t length,
                 uint16_t method) {
  NetHeader h{};
  h.to_user = 1;
  h.from_system = 1;
  h.from_user = 1;
  h.main_type = main_type;
  h.minor_type = minor;
  h.list_length = static_cast<uint16_t>(nodes);
  h.date = static_cast<uint32_t>(std::time(nullptr));
  h.length = length;
  h.method = method;
  return h;
}

void send(const std::string& dir, const char* name, uint16_t minor) {
  std::vector<uint8_t> body = read_whole(dir + name);
  body.resize(std::min<std::size_t>(body.size(), MAX_UPDATE_BODY));
  std::vector<uint8_t> list = read_whole(dir + "BBSDATA.NET");
  std::vector<uint16_t> nodes;
  for (std::size_t at = 0; at + 68 <= list.size(); at += 68) {
    nodes.push_back(static_cast<uint16_t>(list[at] | list[at + 1] << 8));
  }

  NetHeader update_header =
      header(UPDATE_MAIN_TYPE, minor, nodes.size(), static_cast<uint32_t>(body.size() + 98), 42);
  UpdateHeader update{};
  std::memcpy(update.magic, "KELP", 4);
  update.net_header = update_header;
  std::vector<uint8_t> packet;
  put(packet, &update_header, sizeof update_header);
  put(packet, nodes.data(), nodes.size() * 2);
  put(packet, &update, sizeof update);
  put(packet, body.data(), body.size());
  append(dir + "p2.net", packet);

  std::string text = std::string("New ") + name + " for the network";
  NetHeader notice_header =
      header(NOTICE_MAIN_TYPE, 0, nodes.size(), static_cast<uint32_t>(text.size()), 0);
  std::vector<uint8_t> notice;
  put(notice, &notice_header, sizeof notice_header);
  put(notice, nodes.data(), nodes.size() * 2);
  put(notice, text.data(), text.size());
  append(dir + "p7.net", notice);

  // The screen output of a send: a dot per node, then "Reading File".
  std::string screen = std::string(nodes.size(), '.') + "\nReading File\n";
  if (::write(STDOUT_FILENO, screen.data(), screen.size()) < 0) std::perror("stdout");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: plain_send NETWORK_DIR\n", stderr);
    return 2;
  }
  std::string dir = std::string(argv[1]) + "/";
  send(dir, "BBSLIST.NET", MINOR_BBSLIST);
  send(dir, "CONNECT.NET", MINOR_CONNECT);
  return 0;
}
