#pragma once
// CONFIG.KEL records as tests write them and expect them.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "records/settings_record.h"

namespace fixture {

// The colour tables of a new CONFIG.KEL.
using records::DEFAULT_COLORS;
using records::DEFAULT_MONO_COLORS;

// A CONFIG.KEL record of the current layout: the flags, the stamp, and zero
// bytes everywhere else.
inline std::string settings_bytes(uint16_t flags) {
  records::Settings settings{};
  settings.flags = flags;
  settings.stamp = records::SETTINGS_STAMP;
  return std::string(reinterpret_cast<const char*>(&settings), sizeof settings);
}

// What a new CONFIG.KEL holds after a run: the flags, the default colour
// tables and the stamp.
inline std::string default_settings_bytes(uint16_t flags) {
  records::Settings settings{};
  settings.flags = flags;
  settings.stamp = records::SETTINGS_STAMP;
  std::memcpy(settings.colors, records::DEFAULT_COLORS.data(), sizeof settings.colors);
  std::memcpy(settings.mono_colors, records::DEFAULT_MONO_COLORS.data(),
              sizeof settings.mono_colors);
  return std::string(reinterpret_cast<const char*>(&settings), sizeof settings);
}

}  // namespace fixture
