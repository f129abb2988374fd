#pragma once
// The network packets kel appends to a network's packet files, and the update
// message that kelrecv reads back on a receiving node. All integers are
// little-endian; records are written and read as whole byte images.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace packet {

static_assert(std::endian::native == std::endian::little,
              "the packet records are byte images of little-endian data");

constexpr int NET_HEADER_SIZE = 24;
constexpr int UPDATE_HEADER_SIZE = 98;
constexpr uint32_t MAX_UPDATE_BODY = 30000;

constexpr uint16_t UPDATE_MAIN_TYPE = 22;
constexpr uint16_t PING_MAIN_TYPE = 20;
constexpr uint16_t NOTICE_MAIN_TYPE = 15;
constexpr uint16_t UPDATE_METHOD = 42;

constexpr uint16_t MINOR_BBSLIST = 1;
constexpr uint16_t MINOR_CONNECT = 2;
constexpr uint16_t MINOR_SUBS = 3;
constexpr uint16_t MINOR_FBACKHDR = 5;

// A node list is counted by the 16-bit NetHeader.list_length: a longer list
// is sent to its first 65,535 nodes.
constexpr std::size_t MAX_LISTED_NODES = 0xFFFF;

#pragma pack(push, 1)
struct NetHeader {
  uint16_t to_system;  // 0: the nodes of the node list
  uint16_t to_user;
  uint16_t from_system;  // sending node
  uint16_t from_user;
  uint16_t main_type;
  uint16_t minor_type;
  uint16_t list_length;  // 16-bit node numbers that follow the header
  uint32_t date;         // seconds since 1970-01-01 00:00:00 UTC
  uint32_t length;       // bytes of content after the node list
  uint16_t method;
};
static_assert(sizeof(NetHeader) == NET_HEADER_SIZE);

struct UpdateHeader {
  uint8_t lead_in[4];    // FF 00 FF FF
  char magic[4];         // "KELP", no terminator
  NetHeader net_header;  // copy of the packet's header, byte for byte
  uint8_t spare;         // 0
  char sender_role[2];   // "SC" or "NC", no terminator
  char text[30];         // NUL-terminated, empty in every update
  uint8_t reserved[31];
  uint8_t trailer[2];  // 00 FF
};
static_assert(sizeof(UpdateHeader) == UPDATE_HEADER_SIZE);
#pragma pack(pop)
static_assert(std::is_trivially_copyable_v<NetHeader> &&
              std::is_trivially_copyable_v<UpdateHeader>);

// A header that no writer writes: there is no main type 0, and a header of
// zeros, which is what a lost append leaves after a power failure, has it.
// (To-system 0 is a packet for the nodes of its list, and sound.)
constexpr bool is_damaged_header(const NetHeader& header) {
  return header.main_type == 0;
}

// The file that an update of this minor type carries, as a receiving node
// names it; any other minor type is written to ERROR.TXT.
constexpr const char* update_file_name(uint16_t minor_type) {
  switch (minor_type) {
    case MINOR_BBSLIST:
      return "BBSLIST.NET";
    case MINOR_CONNECT:
      return "CONNECT.NET";
    case MINOR_SUBS:
      return "SUBS.LST";
    case MINOR_FBACKHDR:
      return "FBACKHDR.NET";
    default:
      return "ERROR.TXT";
  }
}

// Offsets of the copied fields within an update message.
constexpr int MESSAGE_MINOR_TYPE_OFFSET = 18;
constexpr int MESSAGE_LENGTH_OFFSET = 26;

}  // namespace packet
