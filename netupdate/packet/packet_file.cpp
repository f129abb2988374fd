#include "netupdate/packet/packet_file.h"

#include <string>

#include "netupdate/packet/packet.h"
#include "platform/error_line.h"

namespace {

// Header, node list and content; in 64 bits (a long has 32 on Windows), as
// a damaged header may claim up to 4 GB of content.
long long packet_size(const NetHeader& header) {
  return NET_HEADER_SIZE + 2LL * header.list_length + static_cast<long long>(header.length);
}

// Through the display, which holds the line back while curses shows the
// screen: written at once, it would vanish with the program's screen.
void report(std::string_view dos_path, const std::string& what) {
  dos::write_error_line("KEL: " + std::string(dos_path) + " " + what + "\n");
}

void report_cut(std::string_view dos_path, long whole, long end) {
  report(dos_path,
         "ended inside a packet; its last " + std::to_string(end - whole) + " bytes were cut off");
}

void report_foreign_tail(std::string_view dos_path, long whole, long end) {
  report(dos_path, "ends in " + std::to_string(end - whole) +
                       " bytes that are not a packet kel could have cut short; not appended to");
}

// The largest packet kel writes: an update to 65,535 nodes with a whole body.
constexpr long long MAX_OWN_PACKET_SIZE =
    NET_HEADER_SIZE + 2LL * 0xFFFF + UPDATE_HEADER_SIZE + static_cast<long long>(MAX_UPDATE_BODY);

// Only a tail that a run killed while appending could have left is cut off: one
// too short to hold a header, or a header of one of kel's packets that claims
// no more than kel ever writes. Anything else is not kel's to throw away.
bool is_own_cut_short_packet(dos::File& file, long whole, long end) {
  if (end - whole < NET_HEADER_SIZE) return true;
  NetHeader header{};
  if (file.seek(whole) != whole || file.read_fully(&header, sizeof header) != NET_HEADER_SIZE)
    return false;
  const bool own_type = header.main_type == UPDATE_MAIN_TYPE ||
                        header.main_type == PING_MAIN_TYPE || header.main_type == NOTICE_MAIN_TYPE;
  return own_type && packet_size(header) <= MAX_OWN_PACKET_SIZE;
}

void report_cut_failed(std::string_view dos_path) {
  report(dos_path, "ends inside a packet that cannot be cut off; not appended to");
}

// A file that ends inside a packet is cut back to its whole packets. False
// when the file cannot be walked or cut, so that nothing goes in behind a
// broken packet.
bool cut_incomplete_packet(dos::File& file, std::string_view dos_path) {
  const long end = file.length();
  const long whole = whole_packets_length(file);
  if (end < 0 || whole < 0) {
    report_cut_failed(dos_path);
    return false;
  }
  if (whole == end) return true;
  if (!is_own_cut_short_packet(file, whole, end)) {
    report_foreign_tail(dos_path, whole, end);
    return false;
  }
  if (!file.truncate(whole)) {
    report_cut_failed(dos_path);
    return false;
  }
  report_cut(dos_path, whole, end);
  return true;
}

}  // namespace

long whole_packets_length(dos::File& file) {
  const long end = file.length();
  if (end < 0) return -1;
  long start = 0;
  while (start < end) {
    if (file.seek(start) != start) return -1;
    NetHeader header{};
    const long got = file.read_fully(&header, sizeof header);
    if (got < 0) return -1;
    if (got < NET_HEADER_SIZE) break;
    const long long next = start + packet_size(header);
    if (next > end) break;
    start = static_cast<long>(next);
  }
  return start;
}

bool open_packet_file(dos::File& file, std::string_view dos_path) {
  if (!file.open(dos_path, dos::OpenMode::read_write_create)) return false;
  if (!cut_incomplete_packet(file, dos_path) || file.seek(0, dos::Origin::end) < 0) {
    file.close();
    return false;
  }
  return true;
}

bool append_packet(dos::File& file, const std::vector<uint8_t>& packet) {
  const long before = file.seek(0, dos::Origin::end);
  if (before < 0) return false;
  const long written = file.write(packet.data(), packet.size());
  if (written == static_cast<long>(packet.size())) return true;
  // Only the bytes of this packet go; the packets before it stay whole.
  file.truncate(before);
  file.seek(before);
  return false;
}
