/*
 * Reads packet files one packet at a time, says where one is unsound, describes packets as text
 * and writes out the files they carry. PacketReader turns the steps of a walker over the file into
 * Packet values or a Fault, and check_packets drives it, giving each packet to a callback before
 * checking its content. describe and carried_file work on a single Packet, and write_carried_files
 * takes the collected results. A reader must be opened before next() yields packets, and next()
 * refills the Packet it is given, so a callback must copy what it wants to keep.
 */
#include "tools/kelpkt/packet_inspect.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/cp437.h"

using packet::MAX_UPDATE_BODY;
using packet::NET_HEADER_SIZE;
using packet::NET_INFO_BBSLIST;
using packet::NET_INFO_BINKP;
using packet::NET_INFO_CATEG;
using packet::NET_INFO_CONNECT;
using packet::NET_INFO_FILE;
using packet::NET_INFO_FILE_NAME_MAX;
using packet::NET_INFO_FILE_REPLACE;
using packet::NET_INFO_MAIN_TYPE;
using packet::NET_INFO_SUBS;
using packet::NetHeader;
using packet::NOTICE_MAIN_TYPE;
using packet::packet_size;
using packet::PacketStep;
using packet::PING_MAIN_TYPE;
using packet::update_file_name;
using packet::UPDATE_HEADER_SIZE;
using packet::UPDATE_MAIN_TYPE;
using packet::UpdateHeader;

namespace packet_inspect {

namespace {

// The cast matters: tolower is defined only for values of unsigned char and EOF, and a plain char
// may be negative.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<uint8_t>(c))); });
  return text;
}

// The fault texts in update_fault spell these sizes out as 98 and 30,098, so they must change
// along with the constants.
constexpr uint32_t MAX_UPDATE_LENGTH = MAX_UPDATE_BODY + UPDATE_HEADER_SIZE;
constexpr std::size_t NOTICE_TEXT_SHOWN = 160;

std::string number(unsigned long long value) {
  return std::to_string(value);
}

// A text of the packet as it reads on a UTF-8 terminal: the PC characters as
// their glyphs, control bytes, quotes and backslashes escaped.
std::string quoted(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      // Four characters and a NUL are needed: a line feed becomes \x0A.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else if (byte >= 0x80) {
      out += cp437::glyph_utf8(byte);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

enum class Kind { update, ping, notice, net_info, other };

Kind kind_of(uint16_t main_type) {
  switch (main_type) {
    case UPDATE_MAIN_TYPE:
      return Kind::update;
    case PING_MAIN_TYPE:
      return Kind::ping;
    case NOTICE_MAIN_TYPE:
      return Kind::notice;
    case NET_INFO_MAIN_TYPE:
      return Kind::net_info;
    default:
      return Kind::other;
  }
}

// `other` leaves the switch by break and shares the final return, which also gives the function a
// value for an enumerator not listed.
const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::update:
      return "update";
    case Kind::ping:
      return "ping";
    case Kind::notice:
      return "notice";
    case Kind::net_info:
      return "network-information file";
    case Kind::other:
      break;
  }
  return "other";
}

// The files of WWIV 5's network-information packets that have a fixed name;
// the two that only WWIV 5 knows as its receiver names them.
const char* net_info_file_name(uint16_t minor_type) {
  // Null means that the minor type has no fixed name; carried_file_name then tries the name inside
  // the packet.
  switch (minor_type) {
    case NET_INFO_BBSLIST:
      return "BBSLIST.NET";
    case NET_INFO_CONNECT:
      return "CONNECT.NET";
    case NET_INFO_SUBS:
      return "SUBS.LST";
    case NET_INFO_CATEG:
      return "categ.net";
    case NET_INFO_BINKP:
      return "binkp.net";
    default:
      return nullptr;
  }
}

// Low byte first: the bytes 34 12 give 0x1234. The content must hold at least two bytes, which
// callers make sure of by running name_fault first.
uint16_t flags_of(const std::string& content) {
  return static_cast<uint16_t>(static_cast<uint8_t>(content[0]) | static_cast<uint8_t>(content[1])
                                                                      << 8);
}

// The name stops at its NUL; a NUL later than 8 characters on, or none, is a fault.
std::optional<std::string> name_fault(const std::string& content) {
  // Two bytes of flags, one character of name and the NUL make four.
  if (content.size() < 4) return "a named network-information file shorter than its flags and name";
  // The search starts behind the flags, since these may hold zero bytes themselves. A NUL at 2
  // means an empty name; one at 10 ends a name of eight characters, the longest accepted.
  const std::size_t nul = content.find('\0', 2);
  if (nul == std::string::npos || nul == 2 || nul - 2 > NET_INFO_FILE_NAME_MAX)
    return "a named network-information file whose name is not 1 to 8 characters and a NUL";
  const std::string_view name(content.data() + 2, nul - 2);
  // The name becomes part of a path on the host, so separators, colons, blanks and control bytes
  // are refused. Bytes from 0x80 up pass.
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<uint8_t>(c);
    return byte > 0x20 && byte != 0x7F && c != '/' && c != '\\' && c != ':';
  });
  if (!plain || name == "." || name == "..")
    return "a named network-information file whose name " + quoted(name) + " is no plain file name";
  return std::nullopt;
}

std::optional<std::string> update_fault(const Packet& packet) {
  const uint32_t length = packet.header.length;
  // This test must come before the comparison below, which reads the copy of the packet header
  // inside the content.
  if (length < UPDATE_HEADER_SIZE)
    return "an update of length " + number(length) + ", shorter than its 98-byte header";
  if (length > MAX_UPDATE_LENGTH)
    return "an update of length " + number(length) + ", over the 30,098 an update can be";
  if (std::memcmp(packet.content.data() + offsetof(UpdateHeader, net_header), &packet.header,
                  NET_HEADER_SIZE) != 0)
    return "the update header's copy of the packet header differs from it";
  return std::nullopt;
}

// Copies no more than the content holds; with a shorter content the rest of the header stays zero.
UpdateHeader update_header_of(const Packet& packet) {
  UpdateHeader header{};
  std::memcpy(&header, packet.content.data(), std::min(packet.content.size(), sizeof header));
  return header;
}

// The thread-safe local time of the C library at hand.
bool to_local_time(std::time_t seconds, std::tm& parts) {
#ifdef _WIN32
  return localtime_s(&parts, &seconds) == 0;
#else
  return localtime_r(&seconds, &parts) != nullptr;
#endif
}

// The text stays "?" when the C library cannot convert the time.
std::string local_time(uint32_t date) {
  const auto seconds = static_cast<std::time_t>(date);
  std::tm parts{};
  char text[32] = "?";
  if (to_local_time(seconds, parts)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// The full count comes first, so a list that is cut short still shows its size; an empty list
// reads "list 0".
std::string node_list(const std::vector<uint16_t>& nodes) {
  std::string out = "list " + number(nodes.size());
  if (nodes.empty()) return out;
  out += ":";
  for (std::size_t i = 0; i < std::min(nodes.size(), NODES_SHOWN); ++i)
    out += " " + number(nodes[i]);
  if (nodes.size() > NODES_SHOWN) out += " ... (" + number(nodes.size()) + " nodes)";
  return out;
}

// The name of the file that an update (main type 22) or a network-information
// packet (main type 1) makes on a receiving node; nothing for a packet that makes none.
std::optional<std::string> carried_file_name(const Packet& packet) {
  const Kind kind = kind_of(packet.header.main_type);
  if (kind == Kind::update) return update_file_name(packet.header.minor_type);
  if (kind != Kind::net_info) return std::nullopt;
  if (const char* name = net_info_file_name(packet.header.minor_type)) return name;
  // named_file gives nothing for a faulty name, so such a packet has no carried file. A sound name
  // such as "Extra" becomes "extra.net".
  if (const auto file = named_file(packet)) {
    return lower(file->name + ".net");
  }
  return std::nullopt;
}

std::string minor_part(const Packet& packet) {
  std::string out = "minor " + number(packet.header.minor_type);
  if (const auto name = carried_file_name(packet)) out += " " + *name;
  const auto file = named_file(packet);
  if (file) {
    // The longest form, with both words and four hex digits, takes 27 characters and a NUL.
    char flags[48];
    std::snprintf(flags, sizeof flags, " (flags 0x%04X%s%s)", file->flags,
                  file->flags & NET_INFO_FILE_REPLACE ? " replace" : "",
                  file->flags & NET_INFO_ZIP ? " zip" : "");
    out += flags;
  }
  return out;
}

std::string update_part(const Packet& packet) {
  // describe runs before the content is checked, so an update too short for its header does get
  // here and must not be read as one.
  if (packet.content.size() < UPDATE_HEADER_SIZE) return ", no update header";
  const UpdateHeader header = update_header_of(packet);
  const bool agrees = std::memcmp(&header.net_header, &packet.header, NET_HEADER_SIZE) == 0;
  // The fields are taken at their full width, since they need not end in a NUL; any zero bytes
  // show up as \x00.
  return ", magic " + quoted(std::string_view(header.magic, sizeof header.magic)) + ", role " +
         quoted(std::string_view(header.sender_role, sizeof header.sender_role)) +
         (agrees ? ", copy agrees" : ", copy differs");
}

std::string notice_part(const Packet& packet) {
  const std::string_view text(packet.content);
  // The cut is made in bytes before quoting, so the printed text can be longer than the limit once
  // bytes are escaped or turned into UTF-8.
  std::string out = ", text " + quoted(text.substr(0, NOTICE_TEXT_SHOWN));
  if (text.size() > NOTICE_TEXT_SHOWN) out += "...";
  return out;
}

}  // namespace

// Only updates and named network-information files have rules for their content; other packets
// pass whatever they hold.
std::optional<std::string> content_fault(const Packet& packet) {
  const Kind kind = kind_of(packet.header.main_type);
  if (kind == Kind::update) return update_fault(packet);
  if (kind == Kind::net_info && packet.header.minor_type == NET_INFO_FILE)
    return name_fault(packet.content);
  return std::nullopt;
}

// Checks the content itself and so may be called on an unsound packet. With the name "ABCD" the
// NUL is at 6: the name is the four bytes from 2, and the data starts at 7.
std::optional<NamedFile> named_file(const Packet& packet) {
  if (kind_of(packet.header.main_type) != Kind::net_info ||
      packet.header.minor_type != NET_INFO_FILE || name_fault(packet.content))
    return std::nullopt;
  const std::size_t nul = packet.content.find('\0', 2);
  NamedFile file;
  file.flags = flags_of(packet.content);
  file.name = packet.content.substr(2, nul - 2);
  file.data = std::string_view(packet.content).substr(nul + 1);
  return file;
}

std::string describe(const Packet& packet) {
  const NetHeader& h = packet.header;
  const Kind kind = kind_of(h.main_type);
  std::string line = number(static_cast<unsigned long>(packet.offset)) + ": " + kind_name(kind);
  if (kind == Kind::other) line += " (main type " + number(h.main_type) + ")";
  line += ", " + minor_part(packet);
  line += ", from " + number(h.from_system) + "." + number(h.from_user);
  // A to_system of zero is left out; the node list is printed either way.
  if (h.to_system != 0) line += ", to " + number(h.to_system) + "." + number(h.to_user);
  line += ", " + node_list(packet.nodes);
  line += ", " + local_time(h.date);
  line += ", length " + number(h.length) + ", method " + number(h.method);
  if (kind == Kind::update) line += update_part(packet);
  if (kind == Kind::notice) line += notice_part(packet);
  return line;
}

bool PacketReader::open(std::string_view path, Fault& fault) {
  fault = {};
  // The walker works on the blocks and the blocks on the file, so they are dropped in that order
  // before the file is opened again. After a failed open the walker stays empty, and next() then
  // answers `end`.
  walker_.reset();
  blocks_.reset();
  if (!file_.open(path, dos::OpenMode::read_only)) {
    fault.what =
        dos::directory_exists(path) ? "is a directory, not a packet file" : "cannot be opened";
    return false;
  }
  // A negative length means failure. An empty file is a fault too, although a walk over it would
  // find nothing wrong.
  length_ = file_.length();
  if (length_ < 0) {
    fault.what = "cannot be read";
    return false;
  }
  if (length_ == 0) {
    fault.what = "is empty: it holds no packets";
    return false;
  }
  blocks_.emplace(file_, length_);
  walker_.emplace(*blocks_);
  return true;
}

namespace {

// `left` counts from the start of the packet to the end of the file: a packet starting at 120 in a
// file of 130 bytes gives "10 of 24 bytes".
std::string framing_fault(PacketStep step, const NetHeader& header, long left) {
  switch (step) {
    case PacketStep::header_cut:
      return "the file ends inside a packet header (" + number(left) + " of 24 bytes)";
    case PacketStep::unreadable:
      return "the packet header cannot be read";
    case PacketStep::damaged:
      return "a header of main type 0, which no packet has (zeros, as a write lost in a "
             "power failure leaves)";
    case PacketStep::past_end:
      return "the packet runs past the end of the file: list length " + number(header.list_length) +
             " and length " + number(header.length) + " make " + number(packet_size(header)) +
             " bytes, " + number(left) + " are left";
    // next() deals with these two before it asks for a text. They are listed so that the switch
    // needs no default and a compiler can warn about a step added later.
    case PacketStep::whole:
    case PacketStep::end:
      break;
  }
  return "";
}

}  // namespace

PacketReader::Next PacketReader::next(Packet& packet, Fault& fault) {
  if (!walker_) return Next::end;
  const PacketStep step = walker_->next();
  if (step == PacketStep::end) return Next::end;
  if (step != PacketStep::whole) {
    fault = {walker_->offset(),
             framing_fault(step, walker_->header(), length_ - walker_->offset())};
    return Next::fault;
  }
  packet.offset = walker_->offset();
  packet.header = walker_->header();
  // Each list entry takes two bytes: a list length of 3 and a length of 100 call for a body of
  // exactly 106 bytes.
  const std::size_t list_bytes = 2u * packet.header.list_length;
  const std::string_view body = walker_->body();
  // A body of another size means that the read fell short. The copies below rely on this test to
  // stay inside the body.
  if (body.size() != list_bytes + packet.header.length) {
    fault = {packet.offset, "the packet cannot be read"};
    return Next::fault;
  }
  packet.nodes.resize(packet.header.list_length);
  // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
  if (list_bytes > 0) std::memcpy(packet.nodes.data(), body.data(), list_bytes);
  packet.content.assign(body.data() + list_bytes, packet.header.length);
  return Next::packet;
}

// Stops at the first fault, of the framing or of the content, and returns nothing once the end is
// reached. The callback has already seen the packet when its content fault is returned, so it must
// not take a packet as sound.
std::optional<Fault> check_packets(PacketReader& reader,
                                   const std::function<void(const Packet&)>& each) {
  Packet packet;
  Fault fault;
  for (;;) {
    const auto next = reader.next(packet, fault);
    if (next == PacketReader::Next::end) return std::nullopt;
    if (next == PacketReader::Next::fault) return fault;
    each(packet);
    if (const auto problem = content_fault(packet)) return Fault{packet.offset, *problem};
  }
}

std::optional<CarriedFile> carried_file(const Packet& packet) {
  const auto name = carried_file_name(packet);
  // Besides keeping unsound files out, this makes sure that an update is at least as long as its
  // header, without which the substr below would throw.
  if (!name || content_fault(packet)) return std::nullopt;
  CarriedFile file;
  file.name = *name;
  file.offset = packet.offset;
  if (kind_of(packet.header.main_type) == Kind::update) {
    file.data = packet.content.substr(UPDATE_HEADER_SIZE);
  } else if (const auto named = named_file(packet)) {
    file.data = std::string(named->data);
    // Only a named file brings a flag that says whether it may replace another; the other kinds
    // keep the default of CarriedFile.
    file.replace = (named->flags & NET_INFO_FILE_REPLACE) != 0;
  } else {
    file.data = packet.content;
  }
  return file;
}

namespace {

// The host path of the file written, as created (new names are in lower case).
std::optional<std::string> write_one(const std::string& path, const std::string& data) {
  // An existing file has to go first, because create_exclusive fails when the name is taken.
  dos::remove_file(path);
  dos::File out;
  if (!out.open(path, dos::OpenMode::create_exclusive)) return std::nullopt;
  const std::string created = out.host_path();
  const bool whole = out.write(data.data(), data.size()) == static_cast<long>(data.size());
  // Closed before any removal, since Windows as a rule does not remove a file that is still open.
  // A file written only in part is removed, not left behind.
  out.close();
  if (whole) return created;
  dos::remove_file(created);
  return std::nullopt;
}

}  // namespace

// Works in two passes: the first settles which file each name gets, the second writes. When two
// packets carry the same name, the later one wins if it may replace; otherwise the earlier stays
// and a "kept" line says so.
bool write_carried_files(const std::string& directory, const std::vector<CarriedFile>& files,
                         std::vector<std::string>& lines) {
  std::string prefix = directory;
  // An empty directory stays empty, as a slash added to it would point at the root.
  if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\') prefix += '/';
  // Names match without regard to case, as on the node's file system.
  std::map<std::string, const CarriedFile*> latest;
  for (const CarriedFile& file : files) {
    const std::string key = lower(file.name);
    // Both places must be asked: a file chosen from an earlier packet is not on the disk yet
    // during this pass.
    const bool exists = latest.count(key) != 0 || dos::file_exists(prefix + file.name);
    if (!file.replace && exists) {
      lines.push_back("kept " + prefix + file.name + ": the packet at " +
                      number(static_cast<unsigned long long>(file.offset)) + " may not replace it");
      continue;
    }
    latest[key] = &file;
  }
  // Files are written in the order of their lower-case names, not of their packets.
  for (const auto& entry : latest) {
    const CarriedFile& file = *entry.second;
    const std::string path = prefix + file.name;
    const auto written = write_one(path, file.data);
    if (!written) {
      // Must be the last line added, because the caller prints the last line as the error when
      // this returns false. Files written before it stay in place.
      lines.push_back(path + " cannot be written");
      return false;
    }
    lines.push_back("wrote " + *written + " (" + number(file.data.size()) +
                    " bytes, from the packet at " +
                    number(static_cast<unsigned long long>(file.offset)) + ")");
  }
  return true;
}

}  // namespace packet_inspect
