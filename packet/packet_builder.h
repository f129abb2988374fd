#pragma once
// Every packet kel sends is put together here, whole, in memory: header, node
// list and text into the bytes that one write hands to a packet file or a
// pending file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "packet/packet.h"

namespace packet {

// The calendar time as the 32-bit date of a NetHeader.
uint32_t packet_date();

// What a packet is; every packet goes from user 1 of the sending node to
// user 1 of each listed node.
struct PacketKind {
  uint16_t main_type;
  uint16_t minor_type = 0;
};

// Header, the first MAX_LISTED_NODES nodes, text.
std::vector<uint8_t> build_packet(uint16_t from_node, PacketKind kind, uint32_t date,
                                  std::span<const uint16_t> nodes, std::span<const uint8_t> text);

// An update packet: header (UPDATE_METHOD), node list, then the UpdateHeader
// (with a copy of the header and the sender's role, "SC" or "NC") and the body.
std::vector<uint8_t> build_update_packet(uint16_t from_node, uint16_t minor_type, uint32_t date,
                                         std::span<const uint16_t> nodes, const char* sender_role,
                                         std::span<const uint8_t> body);

// The text of a network-information packet of a named file: flags word,
// name, NUL, content.
std::vector<uint8_t> named_file_text(std::string_view name, uint16_t flags,
                                     std::span<const uint8_t> content);

}  // namespace packet
