/*
 * Lays out network packets in memory as byte vectors; nothing here touches a file. A packet is a
 * header, a node list and its content. Both packet builders cut the list to what the header can
 * count before they fill the header in, so count and list agree. An update packet has a second
 * header before its body, with a copy of the first inside it. The text of a named file is built
 * separately, to be passed on as a packet's text.
 */
#include "packet/packet_builder.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace packet {

namespace {

// Only a view of the record, which must outlive it. The callers below copy the bytes through
// joined while the record still exists.
std::span<const uint8_t> bytes_of(const auto& record) {
  return {reinterpret_cast<const uint8_t*>(&record), sizeof record};
}

// The count must already be within 65,535, as the cast keeps only 16 bits: 70,000 would become
// 4,464.
NetHeader listed_header(uint16_t from_node, PacketKind kind, uint32_t date, std::size_t listed,
                        std::size_t length, uint16_t method) {
  NetHeader header{};
  header.to_system = 0;
  header.to_user = 1;
  header.from_system = from_node;
  header.from_user = 1;
  header.main_type = kind.main_type;
  header.minor_type = kind.minor_type;
  header.list_length = static_cast<uint16_t>(listed);
  header.date = date;
  header.length = static_cast<uint32_t>(length);
  header.method = method;
  return header;
}

UpdateHeader update_header(const NetHeader& net_header, const char* sender_role) {
  UpdateHeader header{};
  const uint8_t lead_in[4] = {0xFF, 0x00, 0xFF, 0xFF};
  std::memcpy(header.lead_in, lead_in, sizeof lead_in);
  std::memcpy(header.magic, "KELP", sizeof header.magic);
  header.net_header = net_header;
  header.spare = 0;
  header.sender_role[0] = sender_role[0];
  // The second character is read only when the first is not the terminator, so an empty role gives
  // two NULs and no read past its end.
  header.sender_role[1] = sender_role[0] ? sender_role[1] : '\0';
  header.trailer[0] = 0x00;
  header.trailer[1] = 0xFF;
  return header;
}

// Reserved once: a packet of a large network is megabytes.
std::vector<uint8_t> joined(std::initializer_list<std::span<const uint8_t>> parts) {
  std::size_t size = 0;
  for (const auto& part : parts) size += part.size();
  std::vector<uint8_t> bytes;
  bytes.reserve(size);
  for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

std::span<const uint8_t> list_bytes(std::span<const uint16_t> nodes) {
  const std::size_t listed = std::min(nodes.size(), MAX_LISTED_NODES);
  return {reinterpret_cast<const uint8_t*>(nodes.data()), listed * sizeof(uint16_t)};
}

}  // namespace

uint32_t packet_date() {
  return static_cast<uint32_t>(std::time(nullptr));
}

std::vector<uint8_t> build_packet(uint16_t from_node, PacketKind kind, uint32_t date,
                                  std::span<const uint16_t> nodes, std::span<const uint8_t> text) {
  const std::span<const uint8_t> list = list_bytes(nodes);
  const NetHeader header =
      listed_header(from_node, kind, date, list.size() / sizeof(uint16_t), text.size(), 0);
  return joined({bytes_of(header), list, text});
}

std::vector<uint8_t> build_update_packet(uint16_t from_node, uint16_t minor_type, uint32_t date,
                                         std::span<const uint16_t> nodes, const char* sender_role,
                                         std::span<const uint8_t> body) {
  const std::span<const uint8_t> list = list_bytes(nodes);
  // The length covers the update header as well as the body: 30,000 bytes of body are announced as
  // 30,098.
  const NetHeader header =
      listed_header(from_node, {UPDATE_MAIN_TYPE, minor_type}, date, list.size() / sizeof(uint16_t),
                    body.size() + UPDATE_HEADER_SIZE, UPDATE_METHOD);
  const UpdateHeader update = update_header(header, sender_role);
  return joined({bytes_of(header), list, bytes_of(update), body});
}

std::vector<uint8_t> named_file_text(std::string_view name, uint16_t flags,
                                     std::span<const uint8_t> content) {
  const uint8_t nul = 0;
  return joined({bytes_of(flags),
                 {reinterpret_cast<const uint8_t*>(name.data()), name.size()},
                 {&nul, 1},
                 content});
}

}  // namespace packet
