#pragma once
// The control bytes that the terminal acts on, and the in-band colour code of
// texts: Ctrl-C followed by the digit of a colour slot.

#include <array>
#include <cstddef>
#include <cstdint>

namespace term {

constexpr uint8_t COLOR_CODE = 0x03;
constexpr uint8_t BACKSPACE = 0x08;
constexpr uint8_t LINE_FEED = 0x0A;
constexpr uint8_t FORM_FEED = 0x0C;
constexpr uint8_t CARRIAGE_RETURN = 0x0D;
constexpr uint8_t ESCAPE = 0x1B;
constexpr uint8_t SPACE = 0x20;

// The colour code that selects slot 0, the normal colour.
constexpr char BACK_TO_NORMAL[] = "\0030";

// A text in colour slot `slot` (0-7), followed by the code back to slot 0, as
// one NUL-terminated text made at compile time:
//   constexpr auto NOTE = in_color<6>("Done");   // "\0036Done\0030"
template <int slot, std::size_t N>
constexpr std::array<char, N + 4> in_color(const char (&text)[N]) {
  static_assert(slot >= 0 && slot <= 7, "texts select colour slots 0 to 7");
  std::array<char, N + 4> colored{};
  colored[0] = static_cast<char>(COLOR_CODE);
  colored[1] = static_cast<char>('0' + slot);
  for (std::size_t i = 0; i + 1 < N; ++i) colored[2 + i] = text[i];
  colored[N + 1] = static_cast<char>(COLOR_CODE);
  colored[N + 2] = '0';
  colored[N + 3] = '\0';
  return colored;
}

}  // namespace term
