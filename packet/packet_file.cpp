#include "packet/packet_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "packet/packet.h"
#include "packet/packet_walk.h"
#include "platform/error_line.h"

namespace packet {

namespace {

constexpr std::size_t COPY_CHUNK = 65536;
constexpr std::string_view REPAIR_TEMP_STEM = "kel-repair";

// A header that starts a packet the file holds whole.
bool starts_whole_packet(PacketBlocks& reader, long offset) {
  return PacketWalker(reader, offset).next() == PacketStep::whole;
}

// Walks whole packets from `start` on: where the walk stops, at the end or at
// the first header that starts no whole packet.
long walk_whole_packets(PacketBlocks& reader, long start) {
  PacketWalker walker(reader, start);
  while (walker.next() == PacketStep::whole) {
  }
  return walker.at();
}

// Through the display, which holds the line back while curses shows the
// screen: written at once, it would vanish with the program's screen.
void report(std::string_view dos_path, const std::string& what) {
  error_line::write_error_line("KEL: " + std::string(dos_path) + " " + what + "\n");
}

void report_cut(std::string_view dos_path, long whole, long end) {
  report(dos_path,
         "ended inside a packet; its last " + std::to_string(end - whole) + " bytes were cut off");
}

void report_foreign_tail(std::string_view dos_path, long whole, long end) {
  report(dos_path, "ends in " + std::to_string(end - whole) +
                       " bytes that are not a packet kel could have cut short; not appended to");
}

void report_taken_out(std::string_view dos_path, long dropped) {
  report(dos_path, "held " + std::to_string(dropped) +
                       " bytes that are not packets (what a lost write leaves); they were taken "
                       "out and every whole packet kept");
}

void report_cut_failed(std::string_view dos_path) {
  report(dos_path, "ends inside a packet that cannot be cut off; not appended to");
}

void report_repair_failed(std::string_view dos_path) {
  report(dos_path, "holds bytes that are not packets and cannot be repaired; not appended to");
}

// The largest packet kel writes: an update to 65,535 nodes with a whole body.
constexpr long long MAX_OWN_PACKET_SIZE =
    NET_HEADER_SIZE + 2LL * 0xFFFF + UPDATE_HEADER_SIZE + static_cast<long long>(MAX_UPDATE_BODY);

// A header of one of kel's packets that claims no more than kel ever writes,
// and runs past the end: what a run killed while appending leaves.
bool is_own_cut_short_header(const NetHeader& header, long offset, long end) {
  const bool own_type = header.main_type == UPDATE_MAIN_TYPE ||
                        header.main_type == PING_MAIN_TYPE || header.main_type == NOTICE_MAIN_TYPE;
  return own_type && packet_size(header) <= MAX_OWN_PACKET_SIZE &&
         offset + packet_size(header) > end;
}

// Only a tail that a run killed while appending could have left is cut off: one
// too short to hold a header, or a header of one of kel's packets that claims
// no more than kel ever writes. Anything else is not kel's to throw away.
bool is_own_cut_short_packet(PacketBlocks& reader, long offset) {
  if (reader.end() - offset < NET_HEADER_SIZE) return true;
  NetHeader header{};
  return reader.header_at(offset, header) && is_own_cut_short_header(header, offset, reader.end());
}

// A lost append leaves zeros, and a header may itself begin with zeros (a
// to-system of 0): a packet after the zeros starts at most a header's length
// before their first other byte.
long first_candidate(long damage, long nonzero) {
  return std::max(damage + 1, nonzero - (NET_HEADER_SIZE - 1));
}

// How well the packets from a place after damage fit the rest of the file.
enum class Fit { to_end, to_more_damage, to_cut_short_tail, none };

Fit fit_from(PacketBlocks& reader, long start) {
  if (!starts_whole_packet(reader, start)) return Fit::none;
  const long stop = walk_whole_packets(reader, start);
  if (stop == reader.end()) return Fit::to_end;
  NetHeader header{};
  if (reader.header_at(stop, header) && is_damaged_header(header)) return Fit::to_more_damage;
  if (is_own_cut_short_packet(reader, stop)) return Fit::to_cut_short_tail;
  return Fit::none;
}

// The main types of the networks' packets are small numbers; a header read a
// few bytes off its place shows a byte of another field in the high half.
constexpr uint16_t LARGEST_PLAIN_MAIN_TYPE = 0xFF;

bool has_plain_main_type(PacketBlocks& reader, long offset) {
  NetHeader header{};
  return reader.header_at(offset, header) && header.main_type <= LARGEST_PLAIN_MAIN_TYPE;
}

// Where whole packets start again after the zeros of a lost append at
// `damage`: the place whose packets fit the rest of the file best (to its end
// before to further damage, before to a cut-short tail), one with a plain main
// type before one without, the earliest of equals. Nothing when no packet
// follows.
std::optional<long> resync(PacketBlocks& reader, long damage) {
  const long nonzero = reader.first_nonzero(damage);
  std::optional<long> best;
  std::pair<Fit, bool> best_rank{Fit::none, true};
  for (long at = first_candidate(damage, nonzero); at <= nonzero && at < reader.end(); ++at) {
    const Fit fit = fit_from(reader, at);
    if (fit == Fit::none) continue;
    const std::pair<Fit, bool> rank{fit, !has_plain_main_type(reader, at)};
    if (!best || rank < best_rank) {
      best = at;
      best_rank = rank;
    }
  }
  return best;
}

// Zeros, then at most the start of one of kel's own packets: a lost append
// followed by a cut-short one.
bool is_zeros_and_own_tail(PacketBlocks& reader, long damage) {
  const long nonzero = reader.first_nonzero(damage);
  if (nonzero == reader.end()) return true;
  for (long at = first_candidate(damage, nonzero); at <= nonzero; ++at) {
    if (is_own_cut_short_packet(reader, at)) return true;
  }
  return false;
}

struct Span {
  long start = 0;
  long end = 0;
};

// What a packet file is made of: its whole packets, in order, and whether
// what follows the last of them is kel's to cut off.
struct Layout {
  std::vector<Span> whole;
  long tail = 0;  // where the bytes after the last whole packet begin
  bool tail_is_foreign = false;
};

bool is_cuttable_tail(PacketBlocks& reader, long stop) {
  NetHeader header{};
  if (reader.header_at(stop, header) && is_damaged_header(header))
    return is_zeros_and_own_tail(reader, stop);
  return is_own_cut_short_packet(reader, stop);
}

// Nothing when the file cannot be read.
std::optional<Layout> lay_out(dos::File& file) {
  const long end = file.length();
  if (end < 0) return std::nullopt;
  PacketBlocks reader(file, end);
  Layout layout;
  long start = 0;
  for (;;) {
    const long stop = walk_whole_packets(reader, start);
    if (reader.failed()) return std::nullopt;
    if (stop > start) layout.whole.push_back({start, stop});
    layout.tail = stop;
    if (stop == end) return layout;
    NetHeader header{};
    const std::optional<long> again = reader.header_at(stop, header) && is_damaged_header(header)
                                          ? resync(reader, stop)
                                          : std::nullopt;
    if (reader.failed()) return std::nullopt;
    if (!again) {
      layout.tail_is_foreign = !is_cuttable_tail(reader, stop);
      return layout;
    }
    start = *again;
  }
}

long whole_length(const Layout& layout) {
  long total = 0;
  for (const Span& span : layout.whole) total += span.end - span.start;
  return total;
}

bool only_the_end_to_cut(const Layout& layout) {
  return layout.whole.size() <= 1 && (layout.whole.empty() || layout.whole[0].start == 0);
}

bool copy_span(dos::File& from, dos::File& to, const Span& span) {
  std::vector<char> chunk(COPY_CHUNK);
  for (long at = span.start; at < span.end;) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<long>(COPY_CHUNK, span.end - at));
    if (from.read_at(at, chunk.data(), wanted) != static_cast<long>(wanted)) return false;
    std::size_t done = 0;
    while (done < wanted) {
      const long n = to.write(chunk.data() + done, wanted - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    at += static_cast<long>(wanted);
  }
  return true;
}

// The whole packets go into a new file beside the old one, which is put on
// the disk and then renamed over the old: a power failure at any point leaves
// the old file or the repaired one. The file is open on the repaired one
// afterwards; false, with the old file unchanged, when that cannot be done.
bool rewrite_whole_packets(dos::File& file, const Layout& layout) {
  const std::string target = file.host_path();
  const std::string temp = dos::temp_path_beside(target, REPAIR_TEMP_STEM);
  dos::remove_left_temp_files(dos::host_directory(target), REPAIR_TEMP_STEM);
  // Nobody else writes under this process's own name.
  dos::remove_host_file(temp);
  dos::File out;
  if (!out.open_host(temp, dos::OpenMode::create_exclusive)) return false;
  bool written = true;
  for (const Span& span : layout.whole) written = written && copy_span(file, out, span);
  written = written && out.sync();
  out.close();
  file.close();
  if (!written || !dos::replace_file(temp, target)) {
    dos::remove_host_file(temp);
    return false;
  }
  return file.open_host(target, dos::OpenMode::read_write);
}

// A file that holds anything but whole packets is brought back to its whole
// packets. False when the file cannot be walked or repaired, or ends in what
// is not kel's to throw away, so that nothing goes in behind a broken packet.
bool repair_packet_file(dos::File& file, std::string_view dos_path) {
  const long end = file.length();
  const std::optional<Layout> layout = lay_out(file);
  if (end < 0 || !layout) {
    report_cut_failed(dos_path);
    return false;
  }
  const long whole = whole_length(*layout);
  if (whole == end) return true;
  if (layout->tail_is_foreign) {
    report_foreign_tail(dos_path, layout->tail, end);
    return false;
  }
  if (only_the_end_to_cut(*layout)) {
    if (!file.truncate(whole)) {
      report_cut_failed(dos_path);
      return false;
    }
    report_cut(dos_path, whole, end);
    return true;
  }
  if (!rewrite_whole_packets(file, *layout)) {
    report_repair_failed(dos_path);
    return false;
  }
  report_taken_out(dos_path, end - whole);
  return true;
}

}  // namespace

std::vector<PacketFileCache::KnownWhole>::iterator PacketFileCache::entry(
    const std::string& host_path) {
  return std::find_if(known_.begin(), known_.end(),
                      [&](const KnownWhole& known) { return known.host_path == host_path; });
}

bool PacketFileCache::is_known_whole(dos::File& file, bool needs_own_last_packet) {
  const auto known = entry(file.host_path());
  if (known == known_.end()) return false;
  const std::optional<dos::FileIdentity> identity = file.identity();
  if (!identity || *identity != known->identity) return false;
  if (known->last_start < 0) return !needs_own_last_packet;
  NetHeader header{};
  return file.read_at(known->last_start, &header, sizeof header) == NET_HEADER_SIZE &&
         std::memcmp(&header, &known->last_header, sizeof header) == 0;
}

void PacketFileCache::forget(dos::File& file) {
  const auto known = entry(file.host_path());
  if (known != known_.end()) known_.erase(known);
}

void PacketFileCache::note(dos::File& file, long last_start, const NetHeader& last_header) {
  forget(file);
  const std::optional<dos::FileIdentity> identity = file.identity();
  if (!identity) return;
  if (known_.size() == KEPT) known_.erase(known_.begin());
  known_.push_back({file.host_path(), *identity, last_start, last_header});
}

long whole_packets_length(dos::File& file) {
  const long end = file.length();
  if (end < 0) return -1;
  PacketBlocks reader(file, end);
  const long whole = walk_whole_packets(reader, 0);
  return reader.failed() ? -1 : whole;
}

bool open_packet_file(dos::File& file, std::string_view dos_path, PacketFileCache& known) {
  if (!file.open(dos_path, dos::OpenMode::read_write_create)) return false;
  if (!known.is_known_whole(file, true)) {
    if (!repair_packet_file(file, dos_path)) {
      known.forget(file);
      file.close();
      return false;
    }
    known.note(file, -1, NetHeader{});
  }
  if (file.seek(0, dos::Origin::end) < 0) {
    file.close();
    return false;
  }
  return true;
}

bool append_packet(dos::File& file, const std::vector<uint8_t>& packet, PacketFileCache& known) {
  const long before = file.seek(0, dos::Origin::end);
  if (before < 0) return false;
  const bool was_whole = known.is_known_whole(file, false);
  const long written = file.write(packet.data(), packet.size());
  if (written == static_cast<long>(packet.size())) {
    if (was_whole && packet.size() >= sizeof(NetHeader)) {
      NetHeader header{};
      std::memcpy(&header, packet.data(), sizeof header);
      known.note(file, before, header);
    } else {
      known.forget(file);
    }
    return true;
  }
  // Only the bytes of this packet go; the packets before it stay whole.
  known.forget(file);
  file.truncate(before);
  file.seek(before);
  return false;
}

bool open_packet_file(dos::File& file, std::string_view dos_path) {
  PacketFileCache none;
  return open_packet_file(file, dos_path, none);
}

bool append_packet(dos::File& file, const std::vector<uint8_t>& packet) {
  PacketFileCache none;
  return append_packet(file, packet, none);
}

}  // namespace packet
