#include "packet/packet_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "packet/packet.h"
#include "platform/error_line.h"

namespace {

constexpr long WALK_BLOCK_SIZE = 4096;
constexpr std::size_t COPY_CHUNK = 65536;
constexpr std::string_view REPAIR_TEMP_STEM = "kel-repair";

// Header, node list and content; in 64 bits (a long has 32 on Windows), as
// a damaged header may claim up to 4 GB of content.
long long packet_size(const NetHeader& header) {
  return NET_HEADER_SIZE + 2LL * header.list_length + static_cast<long long>(header.length);
}

// Reads a packet file's bytes a block at a time: one positioned read takes
// every header that lies in the block, and never more than one read per header.
class BlockReader {
 public:
  BlockReader(dos::File& file, long end) : file_(file), end_(end) {}

  long end() const { return end_; }
  bool failed() const { return failed_; }

  // The bytes from `offset` on that the block holds, reading it when needed;
  // at least `wanted` of them unless the file ends first.
  std::string_view bytes_at(long offset, long wanted) {
    if (offset < block_start_ || offset + wanted > block_start_ + block_length_) {
      const long length = std::min<long>(std::max(WALK_BLOCK_SIZE, wanted), end_ - offset);
      block_.resize(static_cast<std::size_t>(std::max<long>(length, 0)));
      const long got = length > 0 ? file_.read_at(offset, block_.data(), block_.size()) : 0;
      if (got < 0) failed_ = true;
      block_start_ = offset;
      block_length_ = std::max<long>(got, 0);
    }
    const long at = offset - block_start_;
    return {block_.data() + at, static_cast<std::size_t>(block_length_ - at)};
  }

  // The header at `offset`; false when the file holds no whole header there.
  bool header_at(long offset, NetHeader& header) {
    const std::string_view bytes = bytes_at(offset, NET_HEADER_SIZE);
    if (bytes.size() < sizeof header) return false;
    std::memcpy(&header, bytes.data(), sizeof header);
    return true;
  }

  // The first byte from `offset` on that is not zero, or the end.
  long first_nonzero(long offset) {
    while (offset < end_ && !failed_) {
      const std::string_view bytes = bytes_at(offset, 1);
      if (bytes.empty()) break;
      const std::size_t at = bytes.find_first_not_of('\0');
      if (at != std::string_view::npos) return offset + static_cast<long>(at);
      offset += static_cast<long>(bytes.size());
    }
    return end_;
  }

 private:
  dos::File& file_;
  long end_;
  std::vector<char> block_;
  long block_start_ = 0;
  long block_length_ = 0;
  bool failed_ = false;
};

// A header that starts a packet the file holds whole.
bool starts_whole_packet(BlockReader& reader, long offset) {
  NetHeader header{};
  return reader.header_at(offset, header) && !is_damaged_header(header) &&
         offset + packet_size(header) <= reader.end();
}

// Walks whole packets from `start` on: where the walk stops, at the end or at
// the first header that starts no whole packet.
long walk_whole_packets(BlockReader& reader, long start) {
  NetHeader header{};
  while (start < reader.end() && reader.header_at(start, header) && !is_damaged_header(header)) {
    const long long next = start + packet_size(header);
    if (next > reader.end()) break;
    start = static_cast<long>(next);
  }
  return start;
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
bool is_own_cut_short_packet(BlockReader& reader, long offset) {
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

Fit fit_from(BlockReader& reader, long start) {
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

bool has_plain_main_type(BlockReader& reader, long offset) {
  NetHeader header{};
  return reader.header_at(offset, header) && header.main_type <= LARGEST_PLAIN_MAIN_TYPE;
}

// Where whole packets start again after the zeros of a lost append at
// `damage`: the place whose packets fit the rest of the file best (to its end
// before to further damage, before to a cut-short tail), one with a plain main
// type before one without, the earliest of equals. Nothing when no packet
// follows.
std::optional<long> resync(BlockReader& reader, long damage) {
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
bool is_zeros_and_own_tail(BlockReader& reader, long damage) {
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

bool is_cuttable_tail(BlockReader& reader, long stop) {
  NetHeader header{};
  if (reader.header_at(stop, header) && is_damaged_header(header))
    return is_zeros_and_own_tail(reader, stop);
  return is_own_cut_short_packet(reader, stop);
}

// Nothing when the file cannot be read.
std::optional<Layout> lay_out(dos::File& file) {
  const long end = file.length();
  if (end < 0) return std::nullopt;
  BlockReader reader(file, end);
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
  BlockReader reader(file, end);
  const long whole = walk_whole_packets(reader, 0);
  return reader.failed() ? -1 : whole;
}

bool open_packet_file(dos::File& file, std::string_view dos_path) {
  if (!file.open(dos_path, dos::OpenMode::read_write_create)) return false;
  if (!is_known_whole(file, true)) {
    if (!repair_packet_file(file, dos_path)) {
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
