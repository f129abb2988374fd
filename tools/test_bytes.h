#pragma once
// Shared by the tests: little-endian fields of the files kel reads and
// writes, as tests build and pick them apart, packet files cut into their
// packets, CONFIG.KEL records, and host files found without regard to case
// and directories listed.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "records/settings_record.h"
#include "tools/bbs_fixture.h"

namespace fixture {

// The colour tables of a new CONFIG.KEL.
using ::DEFAULT_COLORS;
using ::DEFAULT_MONO_COLORS;

// The lines of a text whose lines end in CR LF (the last one may not).
inline std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// A CONFIG.KEL record of the current layout: the flags, the stamp, and zero
// bytes everywhere else.
inline std::string settings_bytes(uint16_t flags) {
  Settings settings{};
  settings.flags = flags;
  settings.stamp = SETTINGS_STAMP;
  return std::string(reinterpret_cast<const char*>(&settings), sizeof settings);
}

// What a new CONFIG.KEL holds after a run: the flags, the default colour
// tables and the stamp.
inline std::string default_settings_bytes(uint16_t flags) {
  Settings settings{};
  settings.flags = flags;
  settings.stamp = SETTINGS_STAMP;
  std::memcpy(settings.colors, DEFAULT_COLORS.data(), sizeof settings.colors);
  std::memcpy(settings.mono_colors, DEFAULT_MONO_COLORS.data(), sizeof settings.mono_colors);
  return std::string(reinterpret_cast<const char*>(&settings), sizeof settings);
}

// The host file in `dir` whose name matches without regard to case.
inline std::optional<std::string> find_file(const std::string& dir, const std::string& name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string found = entry.path().filename().string();
    if (lower(found) == lower(name)) return entry.path().string();
  }
  return std::nullopt;
}

// The names of the entries of `dir`; none when it cannot be read.
inline std::set<std::string> entry_names(const std::string& dir) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    names.insert(entry.path().filename().string());
  return names;
}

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
