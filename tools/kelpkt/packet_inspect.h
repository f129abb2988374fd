#pragma once
// The packet inspector: walks a packet file packet by packet by the lengths in
// each header, as the network software does, checks every packet's framing and
// the layouts kel and WWIV 5 give their content, describes each packet in one
// line, and works out the files a receiving node would make of the updates.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packet/net_info.h"
#include "packet/packet.h"
#include "packet/packet_walk.h"
#include "platform/dos_file.h"

namespace packet_inspect {

// A named file's flag that it travels zipped, which kel never sends.
constexpr uint16_t NET_INFO_ZIP = 0x0002;

// How many node numbers a packet's line shows before it gives only the count.
constexpr std::size_t NODES_SHOWN = 8;

struct Packet {
  long offset = 0;  // of its header in the file
  packet::NetHeader header{};
  std::vector<uint16_t> nodes;
  std::string content;
};

struct Fault {
  long offset = -1;  // -1: the file as a whole
  std::string what;
};

// A network-information file's name and data as its packet carries them.
struct NamedFile {
  uint16_t flags = 0;
  std::string name;  // as sent, without ".net"
  std::string_view data;
};

// What is wrong with a whole packet's content, or nothing when it is sound.
std::optional<std::string> content_fault(const Packet& packet);

// The name and data of a named network-information file whose content is sound.
std::optional<NamedFile> named_file(const Packet& packet);

// One line that describes the packet (no line end); times in local time.
std::string describe(const Packet& packet);

// Reads a packet file packet by packet, through the packet files' one walker
// (packet/packet_walk.h): blocks of at least 64 KB, no read for each packet.
class PacketReader {
 public:
  PacketReader() = default;
  // The walk holds on to the file: a reader stays where it was opened.
  PacketReader(const PacketReader&) = delete;
  PacketReader& operator=(const PacketReader&) = delete;

  // False, with the fault, when the path cannot be read as a packet file:
  // missing, a directory, unreadable or empty.
  bool open(std::string_view path, Fault& fault);

  enum class Next { packet, end, fault };
  // The next whole packet; at a packet that the file cuts short, or whose
  // lengths run past the end, the fault and its offset.
  Next next(Packet& packet, Fault& fault);

  long file_length() const { return length_; }

 private:
  dos::File file_;
  long length_ = 0;
  std::optional<packet::PacketBlocks> blocks_;
  std::optional<packet::PacketWalker> walker_;
};

// Reads an open packet file to its end: `each` sees every whole packet, in
// file order, before its content is checked. The first fault, of the framing
// or of a packet's content, with its offset; nothing when every packet is sound.
std::optional<Fault> check_packets(PacketReader& reader,
                                   const std::function<void(const Packet&)>& each);

// A file that the updates of a packet file make on a receiving node.
struct CarriedFile {
  std::string name;  // as the receiver names it
  std::string data;
  bool replace = true;  // false: an existing file of that name is kept
  long offset = 0;      // of the packet that carried it
};

// What a receiving node makes of a packet, when it makes a file.
std::optional<CarriedFile> carried_file(const Packet& packet);

// Writes the files into the directory in the order given, the later of two of
// one name winning, as a node that received them one after another. A file
// that a packet does not allow to replace an existing one is left as it is.
// Each output is created anew after the old one is removed, so a symbolic link
// at its name is never written through. The lines say what was written or
// kept; false with the line of what failed.
bool write_carried_files(const std::string& directory, const std::vector<CarriedFile>& files,
                         std::vector<std::string>& lines);

}  // namespace packet_inspect
