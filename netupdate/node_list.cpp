#include "netupdate/node_list.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "terminal/terminal.h"

std::size_t listed_records(int64_t length) {
  if (length < 0) return 0;
  return std::min(static_cast<std::size_t>(length / NodeListFile::RECORD_SIZE), MAX_LISTED_NODES);
}

std::size_t current_list_length(std::span<const uint16_t> nodes) {
  uint16_t last = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i] == 0) continue;
    if (nodes[i] <= last) return i;
    last = nodes[i];
  }
  return nodes.size();
}

std::optional<std::vector<uint8_t>> read_file_bytes(dos::File& file, std::size_t max) {
  const long length = file.length();
  if (length < 0 || file.seek(0) < 0) return std::nullopt;
  std::vector<uint8_t> bytes(std::min(static_cast<std::size_t>(length), max));
  const long got = file.read_fully(bytes.data(), bytes.size());
  if (got < 0) return std::nullopt;
  // A file cut shorter meanwhile travels as far as it reaches.
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

uint32_t packet_date() {
  return static_cast<uint32_t>(std::time(nullptr));
}

NetHeader make_net_header(uint16_t own_node, uint16_t main_type, uint16_t minor_type,
                          uint16_t list_length, uint32_t date, uint32_t length, uint16_t method) {
  NetHeader header{};
  header.to_system = 0;
  header.to_user = 1;
  header.from_system = own_node;
  header.from_user = 1;
  header.main_type = main_type;
  header.minor_type = minor_type;
  header.list_length = list_length;
  header.date = date;
  header.length = length;
  header.method = method;
  return header;
}

void put_bytes(std::vector<uint8_t>& packet, const void* data, std::size_t count) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  packet.insert(packet.end(), bytes, bytes + count);
}

void put_node_list(std::vector<uint8_t>& packet, const std::vector<uint16_t>& nodes,
                   std::size_t count) {
  put_bytes(packet, nodes.data(), std::min(count, nodes.size()) * sizeof(uint16_t));
}

void draw_node_dots(std::size_t count) {
  std::string dots(count, '.');
  terminal.write_text(dots.c_str());
}
