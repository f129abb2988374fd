#pragma once
// Update messages for the tests of kelrecv, as the network software stores
// them: the UpdateHeader with its copy of the packet header, then the body.

#include <cstdint>
#include <cstring>
#include <string>

#include "packet/packet.h"

namespace test_message {

// The copied length is the body's plus the header's unless given.
inline std::string make(uint16_t minor_type, const std::string& body,
                        uint32_t length = UINT32_MAX) {
  packet::UpdateHeader header{};
  std::memcpy(header.lead_in, "\xFF\x00\xFF\xFF", 4);
  std::memcpy(header.magic, "KELP", 4);
  header.net_header.main_type = packet::UPDATE_MAIN_TYPE;
  header.net_header.minor_type = minor_type;
  header.net_header.length = length == UINT32_MAX
                                 ? static_cast<uint32_t>(body.size() + packet::UPDATE_HEADER_SIZE)
                                 : length;
  header.net_header.method = packet::UPDATE_METHOD;
  std::memcpy(header.sender_role, "NC", 2);
  header.trailer[1] = 0xFF;
  return std::string(reinterpret_cast<const char*>(&header), sizeof header) + body;
}

// Text that shows where a byte went missing or came from.
inline std::string pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('A' + i % 23);
  return text;
}

}  // namespace test_message
