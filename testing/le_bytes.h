#pragma once
// Little-endian fields of the files kel reads and writes, as tests build
// them and pick them apart.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fixture {

// The little-endian words at `offset` of a byte string or byte vector.
template <typename Bytes>
uint16_t u16_at(const Bytes& bytes, std::size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(offset)) |
                               static_cast<uint8_t>(bytes.at(offset + 1)) << 8);
}

template <typename Bytes>
uint32_t u32_at(const Bytes& bytes, std::size_t offset) {
  return u16_at(bytes, offset) | static_cast<uint32_t>(u16_at(bytes, offset + 2)) << 16;
}

inline std::string le16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

inline std::string le32(uint32_t value) {
  return le16(value & 0xFFFF) + le16(value >> 16);
}

}  // namespace fixture
