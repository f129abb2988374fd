#pragma once
// Packets as the tests of the inspector build them: kel's three kinds and
// WWIV 5's network-information files, as whole byte images.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "packet/packet.h"

namespace test_packets {

inline std::string bytes_of(const void* data, std::size_t size) {
  return std::string(static_cast<const char*>(data), size);
}

inline packet::NetHeader header(uint16_t main_type, uint16_t minor_type, std::size_t nodes,
                                std::size_t length) {
  packet::NetHeader h{};
  h.to_user = 1;
  h.from_system = 1;
  h.from_user = 1;
  h.main_type = main_type;
  h.minor_type = minor_type;
  h.list_length = static_cast<uint16_t>(nodes);
  h.date = 86400 * 365;  // 1971-01-01 00:00:00 UTC
  h.length = static_cast<uint32_t>(length);
  return h;
}

inline std::string packet(const packet::NetHeader& h, const std::vector<uint16_t>& nodes,
                          const std::string& content) {
  return bytes_of(&h, sizeof h) + bytes_of(nodes.data(), 2 * nodes.size()) + content;
}

// An update as kel writes it: its UpdateHeader holds a copy of the packet header.
inline std::string update(uint16_t minor_type, const std::vector<uint16_t>& nodes,
                          const std::string& body) {
  packet::NetHeader h =
      header(packet::UPDATE_MAIN_TYPE, minor_type, nodes.size(), body.size() + 98);
  h.method = packet::UPDATE_METHOD;
  packet::UpdateHeader u{};
  std::memcpy(u.lead_in, "\xFF\x00\xFF\xFF", 4);
  std::memcpy(u.magic, "KELP", 4);
  u.net_header = h;
  std::memcpy(u.sender_role, "NC", 2);
  u.trailer[1] = 0xFF;
  return packet(h, nodes, bytes_of(&u, sizeof u) + body);
}

inline std::string ping(const std::vector<uint16_t>& nodes) {
  return packet(header(packet::PING_MAIN_TYPE, 0, nodes.size(), 0), nodes, "");
}

inline std::string notice(const std::vector<uint16_t>& nodes, const std::string& text) {
  return packet(header(packet::NOTICE_MAIN_TYPE, 0, nodes.size(), text.size()), nodes, text);
}

// WWIV 5's network-information file of a fixed name (minors 1, 2, 3, 7, 16).
inline std::string net_info(uint16_t minor_type, const std::vector<uint16_t>& nodes,
                            const std::string& data) {
  return packet(header(1, minor_type, nodes.size(), data.size()), nodes, data);
}

// WWIV 5's named network-information file (minor 9): flags, name, NUL, data.
inline std::string named_file(uint16_t flags, const std::string& name,
                              const std::vector<uint16_t>& nodes, const std::string& data) {
  const std::string content =
      std::string{static_cast<char>(flags & 0xFF), static_cast<char>(flags >> 8)} + name + '\0' +
      data;
  return packet(header(1, 9, nodes.size(), content.size()), nodes, content);
}

}  // namespace test_packets
