// The screen driver: characters onto the text screen of display page 0
// through the video BIOS, one at a time or, for a run of glyphs, a row's part
// at a time. The hardware cursor is the only record of the position, so it is
// read back before every relative move; whatever else moved it (the console's
// backspaces) is taken into account.

#include <algorithm>

#include "platform/display.h"
#include "terminal/control_chars.h"
#include "terminal/terminal.h"

namespace term {

namespace {

constexpr uint8_t BIOS_SET_CURSOR = 0x02;
constexpr uint8_t BIOS_READ_CURSOR = 0x03;
constexpr uint8_t BIOS_SCROLL_UP = 0x06;
constexpr uint8_t BIOS_WRITE_CHAR = 0x09;
constexpr uint8_t BIOS_WRITE_STRING = 0x13;
constexpr uint8_t DISPLAY_PAGE = 0;
constexpr uint8_t LAST_COLUMN = 79;
constexpr uint8_t COLUMNS = 80;

struct CursorPosition {
  uint8_t row;
  uint8_t column;
};

CursorPosition read_cursor() {
  bios::VideoRegs regs;
  regs.ah = BIOS_READ_CURSOR;
  regs.bh = DISPLAY_PAGE;
  screen_bios_call(regs);
  return {regs.dh, regs.dl};
}

void set_cursor(uint8_t row, uint8_t column) {
  bios::VideoRegs regs;
  regs.ah = BIOS_SET_CURSOR;
  regs.bh = DISPLAY_PAGE;
  regs.dh = row;
  regs.dl = column;
  screen_bios_call(regs);
}

// Scrolls the whole window up by `lines`; 0 blanks all of it.
void scroll_window(uint8_t lines, uint8_t attribute, int16_t last_row) {
  bios::VideoRegs regs;
  regs.ah = BIOS_SCROLL_UP;
  regs.al = lines;
  regs.bh = attribute;
  regs.ch = 0;
  regs.cl = 0;
  regs.dh = static_cast<uint8_t>(last_row);
  regs.dl = LAST_COLUMN;
  screen_bios_call(regs);
}

void write_char_at_cursor(uint8_t c, uint8_t attribute) {
  bios::VideoRegs regs;
  regs.ah = BIOS_WRITE_CHAR;
  regs.al = c;
  regs.bh = DISPLAY_PAGE;
  regs.bl = attribute;
  regs.ch = 0;
  regs.cl = 1;
  screen_bios_call(regs);
}

// The characters at the cell given, the cursor not moving.
void write_string(const uint8_t* text, uint16_t count, CursorPosition at, uint8_t attribute) {
  bios::VideoRegs regs;
  regs.ah = BIOS_WRITE_STRING;
  regs.al = 0;
  regs.bh = DISPLAY_PAGE;
  regs.bl = attribute;
  regs.ch = static_cast<uint8_t>(count >> 8);
  regs.cl = static_cast<uint8_t>(count & 0xFF);
  regs.dh = at.row;
  regs.dl = at.column;
  regs.es_bp = text;
  screen_bios_call(regs);
}

}  // namespace

void screen_bios_call(bios::VideoRegs& regs) {
  bios::video_interrupt(regs);
}

void Terminal::screen_char(uint8_t c) {
  display::note_char(c);
  switch (c) {
    case CARRIAGE_RETURN:
      carriage_return();
      break;
    case LINE_FEED:
      line_feed();
      break;
    case FORM_FEED:
      clear_screen();
      break;
    case BACKSPACE:
      back_space();
      break;
    default:
      draw_glyph(c);
      break;
  }
  display::note_screen_changed();
}

void Terminal::carriage_return() {
  set_cursor(read_cursor().row, 0);
}

void Terminal::line_feed() {
  next_row(read_cursor().row);
}

// Column 0 of the row below, scrolling when `row` is the last.
void Terminal::next_row(uint8_t row) {
  if (row >= last_row) {
    scroll_up();
    set_cursor(static_cast<uint8_t>(last_row), 0);
  } else {
    set_cursor(static_cast<uint8_t>(row + 1), 0);
  }
}

void Terminal::scroll_up() {
  select_color(0);
  scroll_window(1, current_attribute, last_row);
}

void Terminal::clear_screen() {
  select_color(0);
  scroll_window(0, current_attribute, last_row);
  move_cursor(0, 0);
  line_count = 0;
}

void Terminal::back_space() {
  const CursorPosition at = read_cursor();
  if (at.column > 0) {
    set_cursor(at.row, static_cast<uint8_t>(at.column - 1));
  } else if (at.row > 0) {
    set_cursor(static_cast<uint8_t>(at.row - 1), LAST_COLUMN);
  }
}

void Terminal::draw_glyph(uint8_t c) {
  write_char_at_cursor(c, current_attribute);
  const CursorPosition at = read_cursor();
  const int column = at.column + 1;
  if (column < COLUMNS) {
    set_cursor(at.row, static_cast<uint8_t>(column));
  } else {
    next_row(at.row);
  }
}

// What draw_glyph does for each glyph, done for the part of the run that
// fits on the cursor's row at once. A wrap in the last row scrolls, and the
// rest of the run is in slot 0's colour, as glyph by glyph.
void Terminal::draw_glyphs(const uint8_t* glyphs, std::size_t count) {
  while (count > 0) {
    const CursorPosition at = read_cursor();
    if (at.row >= last_row && at.column == 0 && count >= COLUMNS && in_slot_0()) {
      const std::size_t rows = count / COLUMNS;
      draw_scrolled_rows(glyphs, rows);
      glyphs += rows * COLUMNS;
      count -= rows * COLUMNS;
      continue;
    }
    const auto part = static_cast<uint8_t>(std::min<std::size_t>(count, COLUMNS - at.column));
    display::note_text(glyphs, part);
    write_string(glyphs, part, at, current_attribute);
    const int column = at.column + part;
    if (column < COLUMNS) {
      set_cursor(at.row, static_cast<uint8_t>(column));
    } else {
      next_row(at.row);
    }
    glyphs += part;
    count -= part;
    display::note_screen_changed(part);
  }
}

bool Terminal::in_slot_0() const {
  const auto& table = use_mono ? mono_table : color_table;
  return current_attribute == table[0];
}

// `rows` whole rows of glyphs from column 0 of the last row on, in slot 0:
// one row after the other, each followed by a scroll, leaves the screen
// moved up by `rows`, the rows that stay in sight above a blank last row,
// and the cursor at column 0 of the last row. Made with one scroll and one
// write; what scrolled out of sight at once is never drawn.
void Terminal::draw_scrolled_rows(const uint8_t* glyphs, std::size_t rows) {
  display::note_text(glyphs, rows * COLUMNS);
  const std::size_t height = static_cast<std::size_t>(last_row) + 1;
  scroll_window(static_cast<uint8_t>(std::min(rows, height)), current_attribute, last_row);
  const std::size_t shown = std::min(rows, height - 1);
  const uint8_t* first_shown = glyphs + (rows - shown) * COLUMNS;
  if (shown > 0) {
    const CursorPosition top{static_cast<uint8_t>(height - 1 - shown), 0};
    write_string(first_shown, static_cast<uint16_t>(shown * COLUMNS), top, current_attribute);
  }
  set_cursor(static_cast<uint8_t>(last_row), 0);
  display::note_screen_changed(rows * COLUMNS);
}

}  // namespace term
