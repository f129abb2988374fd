// The screen driver: one character at a time onto the text screen of display
// page 0 through the video BIOS. The hardware cursor is the only record of the
// position, so it is read back before every relative move; whatever else moved
// it (the console's backspaces) is taken into account.

#include "platform/display.h"
#include "terminal/control_chars.h"
#include "terminal/terminal.h"

namespace {

constexpr uint8_t BIOS_SET_CURSOR = 0x02;
constexpr uint8_t BIOS_READ_CURSOR = 0x03;
constexpr uint8_t BIOS_SCROLL_UP = 0x06;
constexpr uint8_t BIOS_WRITE_CHAR = 0x09;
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
  const CursorPosition at = read_cursor();
  if (at.row >= last_row) {
    scroll_up();
    set_cursor(static_cast<uint8_t>(last_row), 0);
  } else {
    set_cursor(static_cast<uint8_t>(at.row + 1), 0);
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
  } else if (at.row >= last_row) {
    scroll_up();
    set_cursor(static_cast<uint8_t>(last_row), 0);
  } else {
    set_cursor(static_cast<uint8_t>(at.row + 1), 0);
  }
}
