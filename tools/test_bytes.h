#pragma once
// Little-endian fields of the files kel reads and writes, as tests build and
// pick them apart, and packet files cut into their packets.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

inline uint16_t u16_at(const std::string& bytes, std::size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(offset)) |
                               static_cast<uint8_t>(bytes.at(offset + 1)) << 8);
}

inline uint32_t u32_at(const std::string& bytes, std::size_t offset) {
  return u16_at(bytes, offset) | static_cast<uint32_t>(u16_at(bytes, offset + 2)) << 16;
}

inline std::string le16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

inline std::string le32(uint32_t value) {
  return le16(value & 0xFFFF) + le16(value >> 16);
}

// A packet file cut into its packets by the headers' lengths (24-byte header,
// 2 bytes per listed node, then the content); nothing when the file does not
// end where its last packet ends.
inline std::optional<std::vector<std::string>> split_packets(const std::string& file) {
  constexpr std::size_t HEADER = 24;
  std::vector<std::string> packets;
  std::size_t at = 0;
  while (at < file.size()) {
    if (file.size() - at < HEADER) return std::nullopt;
    const std::size_t size =
        HEADER + 2 * std::size_t{u16_at(file, at + 12)} + u32_at(file, at + 18);
    if (file.size() - at < size) return std::nullopt;
    packets.push_back(file.substr(at, size));
    at += size;
  }
  return packets;
}

}  // namespace fixture
