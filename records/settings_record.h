#pragma once
// CONFIG.KEL: the program's own settings, one 1102-byte record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "records/byte_order.h"

namespace records {

constexpr int SETTINGS_SIZE = 1102;
constexpr int OLD_SETTINGS_SIZE = 1024;
constexpr uint16_t SETTINGS_STAMP = 53;
// Where the flags word (the older layout's first switch) and the stamp lie
// in the file: the two fields read before the record is known to be whole.
constexpr std::size_t SETTINGS_FLAGS_OFFSET = 872;
constexpr std::size_t SETTINGS_STAMP_OFFSET = 1082;

constexpr uint16_t SET_EXPERT = 0x0001;
constexpr uint16_t SET_FBACK_WITH_SUBS = 0x0002;
constexpr uint16_t SET_FBACK_ON_UPDATE = 0x0004;
constexpr uint16_t SET_OWN_COLORS = 0x0008;
constexpr uint16_t SET_MONO = 0x0010;
constexpr uint16_t SET_SEND_SSM = 0x0020;
constexpr uint16_t SET_SUPER_FAST = 0x0100;

#pragma pack(push, 1)
struct Settings {
  uint8_t reserved_0[SETTINGS_FLAGS_OFFSET];  // carried through unchanged
  uint16_t flags;                             // the SET_* bits
  uint8_t reserved_874[40];                   // zeroed when an older file is converted
  uint8_t reserved_914[108];
  uint8_t colors[10];       // colour slots 0-9 for colour screens
  uint8_t mono_colors[10];  // colour slots 0-9 for black-and-white screens
  uint8_t reserved_1042[40];
  uint16_t stamp;  // SETTINGS_STAMP; 0 marks the older layout
  uint8_t reserved_1084[18];
};
static_assert(sizeof(Settings) == SETTINGS_SIZE);
static_assert(offsetof(Settings, flags) == SETTINGS_FLAGS_OFFSET &&
              offsetof(Settings, colors) == 1022 && offsetof(Settings, mono_colors) == 1032 &&
              offsetof(Settings, stamp) == SETTINGS_STAMP_OFFSET);
#pragma pack(pop)
static_assert(std::is_trivially_copyable_v<Settings>);

// The colour tables of a new CONFIG.KEL, PC text attributes for slots 0-9.
constexpr std::array<uint8_t, 10> DEFAULT_COLORS = {0x07, 0x0B, 0x0E, 0x05, 0x1F,
                                                    0x02, 0x0C, 0x09, 0x06, 0x03};
constexpr std::array<uint8_t, 10> DEFAULT_MONO_COLORS = {0x07, 0x0F, 0x0F, 0x0F, 0x70,
                                                         0x0F, 0x8F, 0x07, 0x07, 0x07};
static_assert(sizeof DEFAULT_COLORS == sizeof Settings::colors);
static_assert(sizeof DEFAULT_MONO_COLORS == sizeof Settings::mono_colors);

}  // namespace records
