// The terminal: colour codes, line counting with the pause prompt, centred
// text and cursor placement, on top of the screen driver.

#include "terminal/terminal.h"

#include <array>
#include <cstring>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/signals.h"
#include "terminal/control_chars.h"
#include "terminal/keys.h"

namespace term {

bool Terminal::color_code_pending = false;

// Constructed after the string file, which is constant-initialised. It has no
// destructor: nothing of it runs while the program's statics go away.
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

// The bytes that a run of glyphs stops at: the end of the text, a colour
// code and the control characters that the screen driver acts on.
constexpr std::array<bool, 256> ENDS_A_RUN = [] {
  std::array<bool, 256> ends{};
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<uint8_t>(c);
    ends[byte] = byte == 0 || byte == COLOR_CODE || !Terminal::is_glyph(byte);
  }
  return ends;
}();

// Any key continues the pause; an extended key is taken with both of its bytes,
// and input that has ended counts as a key. A signal ends the run here: the
// pause comes in the middle of output, which has no way back up.
void wait_for_any_key() {
  int byte = keyboard::read_byte();
  if (byte == 0) byte = keyboard::read_byte();
  if (byte == keyboard::SIGNALLED) signals::check_signal_exit();
}

}  // namespace

Terminal::Terminal() {
  line_count = 0;
  last_row = last_row_for(bios::text_rows());
  pause_enabled = true;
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

// Runs of glyphs go to the screen driver whole; colour codes and the control
// characters the driver acts on go one at a time, so a run never spans a
// colour change, a line feed (and its pause) or a cursor move.
void Terminal::write_text(const char* text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  while (*p != 0) {
    if (color_code_pending || ENDS_A_RUN[*p]) {
      put_char(*p++);
      continue;
    }
    const uint8_t* end = p + 1;
    while (!ENDS_A_RUN[*end]) ++end;
    draw_glyphs(p, static_cast<std::size_t>(end - p));
    p = end;
  }
  display::output_paused();
}

void Terminal::write_blanks(long count) {
  static constexpr char BLANKS[] =
      "                                                                                ";
  constexpr long MAX_BLANKS = static_cast<long>(sizeof BLANKS - 1);
  while (count > 0) {
    const long n = count < MAX_BLANKS ? count : MAX_BLANKS;
    write_text(BLANKS + (MAX_BLANKS - n));
    count -= n;
  }
}

void Terminal::write_centered(const char* text) {
  long visible = static_cast<long>(std::strlen(text));
  for (const char* p = text; *p != '\0'; ++p) {
    if (static_cast<uint8_t>(*p) == COLOR_CODE) visible -= 2;
  }
  const long pad = LINE_WIDTH / 2 - visible / 2;
  write_blanks(pad);
  write_text(text);
}

void Terminal::new_lines(int16_t count) {
  select_color(0);
  for (int16_t i = 0; i < count; ++i) put_char(LINE_FEED);
  display::output_paused();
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
  if (!pause_enabled) return;
  const uint8_t saved_attribute = current_attribute;
  select_color(PAUSE_SLOT);
  write_text(PAUSE_TEXT);
  display::console_write(PAUSE_BACKSPACES);
  set_attribute(saved_attribute);
  // A block cursor would stand on the prompt's first letter; no pause shows
  // one, whether the start-up's, a refusal's or a help page's.
  set_cursor_shape(CURSOR_HIDDEN);
  wait_for_any_key();
  write_blanks(PAUSE_WIDTH);
  display::console_write(PAUSE_BACKSPACES);
}

void Terminal::write_cells(const bios::Cell* cells, std::size_t count) {
  const uint8_t saved_attribute = current_attribute;
  std::size_t i = 0;
  while (i < count) {
    set_attribute(cells[i].attr);
    std::array<uint8_t, LINE_WIDTH> run{};
    std::size_t length = 0;
    for (; i < count && cells[i].attr == current_attribute && length < run.size(); ++i)
      run[length++] = is_glyph(cells[i].ch) ? cells[i].ch : SPACE;
    draw_glyphs(run.data(), length);
  }
  set_attribute(saved_attribute);
  display::output_paused();
}

void refuse(const char* message, bool expert) {
  terminal.new_lines(1);
  terminal.write_centered(message);
  if (expert) return;
  terminal.new_lines(1);
  terminal.pause_prompt();
}

}  // namespace term
