#include "netupdate/packet/packet_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "netupdate/packet/packet.h"
#include "platform/error_line.h"

namespace {

constexpr long WALK_BLOCK_SIZE = 4096;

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
  if (file.read_at(whole, &header, sizeof header) != NET_HEADER_SIZE) return false;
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

// The packet files this run has made sure of: walked when opened, or left
// ending behind a packet of its own. One opened again with the same identity
// and still with that packet's header where it was written holds whole
// packets only and is not walked again; a change by anyone else shows in its
// identity or in that header, even one made within the file times' grain.
struct KnownWhole {
  std::string host_path;
  dos::FileIdentity identity;
  long last_start = -1;  // where the own last packet starts; -1: none appended
  NetHeader last_header{};
};
std::vector<KnownWhole> known_whole;
constexpr std::size_t KNOWN_WHOLE_KEPT = 8;

std::vector<KnownWhole>::iterator known_entry(const std::string& host_path) {
  return std::find_if(known_whole.begin(), known_whole.end(),
                      [&](const KnownWhole& entry) { return entry.host_path == host_path; });
}

// The file is as this run made sure of it.
bool is_known_whole(dos::File& file, bool needs_own_last_packet) {
  const auto entry = known_entry(file.host_path());
  if (entry == known_whole.end()) return false;
  const std::optional<dos::FileIdentity> identity = file.identity();
  if (!identity || *identity != entry->identity) return false;
  if (entry->last_start < 0) return !needs_own_last_packet;
  NetHeader header{};
  return file.read_at(entry->last_start, &header, sizeof header) == NET_HEADER_SIZE &&
         std::memcmp(&header, &entry->last_header, sizeof header) == 0;
}

void forget_known_whole(dos::File& file) {
  const auto entry = known_entry(file.host_path());
  if (entry != known_whole.end()) known_whole.erase(entry);
}

void note_known_whole(dos::File& file, long last_start, const NetHeader& last_header) {
  forget_known_whole(file);
  const std::optional<dos::FileIdentity> identity = file.identity();
  if (!identity) return;
  if (known_whole.size() == KNOWN_WHOLE_KEPT) known_whole.erase(known_whole.begin());
  known_whole.push_back({file.host_path(), *identity, last_start, last_header});
}

}  // namespace

long whole_packets_length(dos::File& file) {
  const long end = file.length();
  if (end < 0) return -1;
  // The headers are read a block at a time: one positioned read takes every
  // header that lies in the block, and never more than one read per header.
  std::array<uint8_t, WALK_BLOCK_SIZE> block;
  long block_start = 0;
  long block_length = 0;
  long start = 0;
  while (start < end) {
    if (start + NET_HEADER_SIZE > block_start + block_length) {
      const long wanted = std::min<long>(WALK_BLOCK_SIZE, end - start);
      const long got = file.read_at(start, block.data(), static_cast<std::size_t>(wanted));
      if (got < 0) return -1;
      block_start = start;
      block_length = got;
      if (got < NET_HEADER_SIZE) break;
    }
    NetHeader header{};
    std::memcpy(&header, block.data() + (start - block_start), sizeof header);
    const long long next = start + packet_size(header);
    if (next > end) break;
    start = static_cast<long>(next);
  }
  return start;
}

bool open_packet_file(dos::File& file, std::string_view dos_path) {
  if (!file.open(dos_path, dos::OpenMode::read_write_create)) return false;
  if (!is_known_whole(file, true)) {
    if (!cut_incomplete_packet(file, dos_path)) {
      forget_known_whole(file);
      file.close();
      return false;
    }
    note_known_whole(file, -1, NetHeader{});
  }
  if (file.seek(0, dos::Origin::end) < 0) {
    file.close();
    return false;
  }
  return true;
}

bool append_packet(dos::File& file, const std::vector<uint8_t>& packet) {
  const long before = file.seek(0, dos::Origin::end);
  if (before < 0) return false;
  const bool was_whole = is_known_whole(file, false);
  const long written = file.write(packet.data(), packet.size());
  if (written == static_cast<long>(packet.size())) {
    if (was_whole && packet.size() >= sizeof(NetHeader)) {
      NetHeader header{};
      std::memcpy(&header, packet.data(), sizeof header);
      note_known_whole(file, before, header);
    } else {
      forget_known_whole(file);
    }
    return true;
  }
  // Only the bytes of this packet go; the packets before it stay whole.
  forget_known_whole(file);
  file.truncate(before);
  file.seek(before);
  return false;
}
