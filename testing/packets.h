#pragma once
// Packet files cut into their packets by the headers' lengths (24-byte
// header, 2 bytes per listed node, then the content).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "testing/le_bytes.h"

namespace fixture {

// The whole packets at the start of a packet file; a cut-short packet at its
// end is left out.
inline std::vector<std::string> whole_packets(const std::string& file) {
  constexpr std::size_t HEADER = 24;
  std::vector<std::string> packets;
  std::size_t at = 0;
  while (file.size() - at >= HEADER) {
    const std::size_t size =
        HEADER + 2 * std::size_t{u16_at(file, at + 12)} + u32_at(file, at + 18);
    if (file.size() - at < size) break;
    packets.push_back(file.substr(at, size));
    at += size;
  }
  return packets;
}

// A packet file cut into its packets; nothing when the file does not end
// where its last packet ends.
inline std::optional<std::vector<std::string>> split_packets(const std::string& file) {
  std::vector<std::string> packets = whole_packets(file);
  std::size_t length = 0;
  for (const std::string& packet : packets) length += packet.size();
  if (length != file.size()) return std::nullopt;
  return packets;
}

}  // namespace fixture
