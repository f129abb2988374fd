// The terminal's handling of colour codes and control characters. The input
// sets the screen height, the pause, the colour tables and a cursor move,
// then gives the bytes written. Whatever they are, the cursor stays on the
// screen, a colour code never reaches the screen as a glyph, the colour its
// digit names is the one in use, and the line count stays below the page.

#include <array>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/video_bios.h"
#include "terminal/terminal.h"

using term::COLOR_SLOTS;
using term::Terminal;
using term::terminal;

namespace {

constexpr uint8_t COLOR_CODE = 0x03;
constexpr int HEIGHTS[] = {25, 43, 50, 37};

enum Setup : uint8_t {
  PAUSE_ON = 0x01,
  MONO = 0x02,
  CENTERED = 0x04,
  WHOLE_TEXT = 0x08,
  MOVE_FIRST = 0x10,
};

void start_terminal(uint8_t setup, int rows, fuzz::InputParts& parts) {
  display::start_memory(rows);
  keyboard::script("");
  terminal = Terminal();
  Terminal::color_code_pending = false;
  for (const bool mono : {false, true}) {
    terminal.use_mono = mono;
    for (int16_t slot = 0; slot < COLOR_SLOTS; ++slot) terminal.set_entry(slot, parts.byte());
  }
  terminal.use_mono = (setup & MONO) != 0;
  terminal.pause_enabled = (setup & PAUSE_ON) != 0;
  terminal.select_color(0);
}

int16_t read_int16(fuzz::InputParts& parts) {
  const auto low = parts.byte();
  return static_cast<int16_t>(low | parts.byte() << 8);
}

void check_screen() {
  const bios::TextScreen& screen = bios::screen();
  fuzz::check_cursor_on_screen();
  for (int row = 0; row < bios::MAX_SCREEN_ROWS; ++row) {
    for (const bios::Cell& cell : screen.cells[static_cast<std::size_t>(row)]) {
      fuzz::check(cell.ch != COLOR_CODE, "a colour code never shows as a glyph");
    }
  }
}

// The slot that the last colour code selected, when nothing but a carriage
// return or a backspace reached the screen after it (a glyph at the bottom
// line, a line feed or a form feed may scroll or clear with the normal colour);
// -1 otherwise.
int last_selected_slot(std::string_view bytes) {
  int slot = -1;
  bool pending = false;
  for (const char c : bytes) {
    if (pending) {
      pending = false;
      if (c >= '0' && c <= '7') slot = c - '0';
    } else if (static_cast<uint8_t>(c) == COLOR_CODE) {
      pending = true;
    } else if (c != '\r' && c != '\b') {
      slot = -1;
    }
  }
  return slot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::InputParts parts(data, size);
  const uint8_t setup = parts.byte();
  const int rows = HEIGHTS[(setup >> 5) & 3];
  start_terminal(setup, rows, parts);
  if (setup & MOVE_FIRST) {
    const int16_t column = read_int16(parts);
    terminal.move_cursor(column, read_int16(parts));
    check_screen();
  }
  const std::string_view bytes = parts.rest();
  std::string_view written = bytes;
  if (setup & (CENTERED | WHOLE_TEXT)) {
    const std::string text(bytes.substr(0, bytes.find('\0')));
    written = bytes.substr(0, text.size());
    if (setup & CENTERED) {
      terminal.write_centered(text.c_str());
    } else {
      terminal.write_text(text.c_str());
    }
  } else {
    for (const char c : bytes) terminal.put_char(static_cast<uint8_t>(c));
  }
  check_screen();
  fuzz::check(!terminal.pause_enabled || terminal.line_count < terminal.page_height - 1,
              "the line count stays below the page");
  const int slot = last_selected_slot(written);
  if (slot >= 0 && !Terminal::color_code_pending) {
    const auto& table = terminal.use_mono ? terminal.mono_table : terminal.color_table;
    fuzz::check(terminal.current_attribute == table[static_cast<std::size_t>(slot)],
                "a colour code selects the colour of its slot");
  }
  display::take_console_output();
  display::take_transcript();
  return 0;
}
