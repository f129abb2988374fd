// The colour set: two tables of ten PC text attributes, one for colour and one
// for black-and-white screens, and the attribute that drawing uses now.

#include "terminal/terminal.h"

namespace term {

namespace {

constexpr std::array<uint8_t, COLOR_SLOTS> DEFAULT_COLORS = {0x07, 0x0B, 0x0E, 0x05, 0x1F,
                                                             0x02, 0x8C, 0x09, 0x01, 0x03};
constexpr std::array<uint8_t, COLOR_SLOTS> DEFAULT_MONO_COLORS = {0x07, 0x0F, 0x0F, 0x0F, 0x70,
                                                                  0x0F, 0x8F, 0x07, 0x07, 0x07};

bool is_slot(int16_t slot) {
  return slot >= 0 && slot < COLOR_SLOTS;
}

}  // namespace

ColorSet::ColorSet() : color_table(DEFAULT_COLORS), mono_table(DEFAULT_MONO_COLORS) {}

void ColorSet::set_entry(int16_t slot, uint8_t attribute) {
  // A slot outside the table would write past it; such a call changes nothing.
  if (!is_slot(slot)) return;
  auto& table = use_mono ? mono_table : color_table;
  table[static_cast<std::size_t>(slot)] = attribute;
}

void ColorSet::set_attribute(uint8_t attribute) {
  current_attribute = attribute;
}

void ColorSet::select_color(int16_t slot) {
  if (!is_slot(slot)) return;
  const auto& table = use_mono ? mono_table : color_table;
  set_attribute(table[static_cast<std::size_t>(slot)]);
}

}  // namespace term
