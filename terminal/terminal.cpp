// The terminal: colour codes, line counting with the pause prompt, centred
// text and cursor placement, on top of the screen driver.

#include "terminal/terminal.h"

#include <cstring>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "terminal/control_chars.h"

bool Terminal::color_code_pending = false;

// Constructed after the string file, which is constant-initialised, and so
// destroyed before it: the terminal may still write a text of it while it goes.
Terminal terminal;

namespace {

constexpr int16_t PAUSE_SLOT = 3;
constexpr int LINE_WIDTH = 80;
constexpr int16_t LAST_COLUMN = LINE_WIDTH - 1;
// The prompt and one more column, so that its erasure covers the cursor cell too.
constexpr int PAUSE_WIDTH = static_cast<int>(sizeof(PAUSE_TEXT) - 1) + 1;
constexpr char PAUSE_BACKSPACES[] = "\b\b\b\b\b\b\b\b";
static_assert(sizeof(PAUSE_BACKSPACES) - 1 == PAUSE_WIDTH);

// Only 43- and 50-row modes are used as such; every other height is taken as 25 rows.
int16_t last_row_for(int reported_rows) {
  const int last = reported_rows - 1;
  if (last == 42 || last == 49) return static_cast<int16_t>(last);
  return 24;
}

int16_t clamp(int16_t value, int16_t low, int16_t high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

// Any key continues the pause; an extended key is taken with both of its bytes,
// and input that has ended counts as a key.
void wait_for_any_key() {
  if (keyboard::read_byte() == 0) keyboard::read_byte();
}

}  // namespace

Terminal::Terminal() {
  line_count = 0;
  last_row = last_row_for(bios::text_rows());
  pause_enabled = 1;
  page_height = static_cast<int16_t>(last_row + 1);
}

void Terminal::put_char(uint8_t c) {
  if (color_code_pending) {
    color_code_pending = false;
    if (c >= '0' && c <= '7') select_color(static_cast<int16_t>(c - '0'));
    return;
  }
  if (c == COLOR_CODE) {
    color_code_pending = true;
    return;
  }
  screen_char(c);
  if (c != LINE_FEED) return;
  ++line_count;
  if (line_count >= page_height - 1) {
    pause_prompt();
    line_count = 0;
  }
}

void Terminal::write_text(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) put_char(static_cast<uint8_t>(*p));
}

void Terminal::write_centered(const char* text) {
  long visible = static_cast<long>(std::strlen(text));
  for (const char* p = text; *p != '\0'; ++p) {
    if (static_cast<uint8_t>(*p) == COLOR_CODE) visible -= 2;
  }
  const long pad = LINE_WIDTH / 2 - visible / 2;
  for (long i = 0; i < pad; ++i) put_char(' ');
  write_text(text);
}

void Terminal::new_lines(int16_t count) {
  select_color(0);
  for (int16_t i = 0; i < count; ++i) put_char(LINE_FEED);
}

void Terminal::move_cursor(int16_t column, int16_t row) {
  bios::VideoRegs regs;
  regs.ah = 0x02;
  regs.bh = 0;
  regs.dh = static_cast<uint8_t>(clamp(row, 0, last_row));
  regs.dl = static_cast<uint8_t>(clamp(column, 0, LAST_COLUMN));
  screen_bios_call(regs);
}

void Terminal::pause_prompt() {
  if (pause_enabled == 0) return;
  const uint8_t saved_attribute = current_attribute;
  select_color(PAUSE_SLOT);
  write_text(PAUSE_TEXT);
  display::console_write(PAUSE_BACKSPACES);
  set_attribute(saved_attribute);
  wait_for_any_key();
  for (int i = 0; i < PAUSE_WIDTH; ++i) put_char(' ');
  display::console_write(PAUSE_BACKSPACES);
}
