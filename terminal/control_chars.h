#pragma once
// The control bytes that the terminal acts on, and the in-band colour code of
// texts: Ctrl-C followed by the digit of a colour slot.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
// The colour slot of refusals and of what went wrong.
constexpr int REFUSAL_SLOT = 6;

// What follows a coloured text: the normal colour again, or the same colour,
// for a question whose answer is written in it.
enum class AfterText { normal, same };

// A text in colour slot `slot` (0-7), followed by the code back to slot 0
// (unless `after` keeps the colour), as one NUL-terminated text made at
// compile time:
//   constexpr auto NOTE = in_color<6>("Done");   // "\0036Done\0030"
template <int slot, AfterText after = AfterText::normal, std::size_t N>
constexpr auto in_color(const char (&text)[N]) {
  static_assert(slot >= 0 && slot <= 7, "texts select colour slots 0 to 7");
  constexpr std::size_t closing = after == AfterText::normal ? 2 : 0;
  std::array<char, N + 2 + closing> colored{};
  colored[0] = static_cast<char>(COLOR_CODE);
  colored[1] = static_cast<char>('0' + slot);
  for (std::size_t i = 0; i + 1 < N; ++i) colored[2 + i] = text[i];
  if constexpr (closing != 0) {
    colored[N + 1] = static_cast<char>(COLOR_CODE);
    colored[N + 2] = '0';
  }
  colored[N + 1 + closing] = '\0';
  return colored;
}

// The same for a text made at run time.
inline std::string in_color(int slot, std::string_view text) {
  std::string colored{static_cast<char>(COLOR_CODE), static_cast<char>('0' + slot)};
  colored += text;
  return colored + BACK_TO_NORMAL;
}

}  // namespace term
