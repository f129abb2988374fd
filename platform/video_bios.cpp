// Interrupt 0x10 on page 0, over the in-memory text screen.
#include "platform/video_bios.h"

#include <algorithm>
#include <cstring>

namespace bios {
namespace {

TextScreen the_screen;
int reported_rows = 25;

int clamp_row(int row) {
  return std::clamp(row, 0, the_screen.rows - 1);
}
int clamp_col(int col) {
  return std::clamp(col, 0, SCREEN_COLUMNS - 1);
}

void set_cursor_shape(const VideoRegs& regs) {
  // Bit 5 of the start scan line switches the cursor off.
  the_screen.cursor_visible = (regs.ch & 0x20) == 0;
}

void set_cursor_position(const VideoRegs& regs) {
  // A position off the screen would leave the cursor nowhere; keep it on the
  // nearest cell so every later write lands on the screen.
  the_screen.cursor_row = clamp_row(regs.dh);
  the_screen.cursor_col = clamp_col(regs.dl);
}

void read_cursor_position(VideoRegs& regs) {
  regs.dh = static_cast<uint8_t>(the_screen.cursor_row);
  regs.dl = static_cast<uint8_t>(the_screen.cursor_col);
  // Start and end scan lines of the cursor, as a colour adapter reports them.
  regs.ch = the_screen.cursor_visible ? 0x06 : 0x20;
  regs.cl = 0x07;
}

void blank_row(int row, int left, int right, uint8_t attr) {
  std::fill(the_screen.cells[row].begin() + left, the_screen.cells[row].begin() + right + 1,
            Cell{0x20, attr});
}

void scroll_window_up(const VideoRegs& regs) {
  const int top = clamp_row(regs.ch);
  const int left = clamp_col(regs.cl);
  const int bottom = clamp_row(regs.dh);
  const int right = clamp_col(regs.dl);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // A count of 0, or one that covers the whole window, blanks it.
  const int lines = (regs.al == 0 || regs.al >= height) ? height : regs.al;
  if (left == 0 && right == SCREEN_COLUMNS - 1) {
    // Whole rows lie one behind the other: one move for all of them.
    std::memmove(&the_screen.cells[top], &the_screen.cells[top + lines],
                 sizeof the_screen.cells[0] * static_cast<std::size_t>(height - lines));
    for (int row = bottom - lines + 1; row <= bottom; ++row) blank_row(row, left, right, regs.bh);
    return;
  }
  for (int row = top; row + lines <= bottom; ++row) {
    std::copy(the_screen.cells[row + lines].begin() + left,
              the_screen.cells[row + lines].begin() + right + 1,
              the_screen.cells[row].begin() + left);
  }
  for (int row = bottom - lines + 1; row <= bottom; ++row) blank_row(row, left, right, regs.bh);
}

void write_char_and_attr(const VideoRegs& regs) {
  // Repeats run on along the row and onto the next ones, and stop at the end
  // of the screen.
  int count = (regs.ch << 8) | regs.cl;
  int row = the_screen.cursor_row;
  int col = the_screen.cursor_col;
  while (count-- > 0 && row < the_screen.rows) {
    the_screen.cells[row][col] = Cell{regs.al, regs.bl};
    if (++col == SCREEN_COLUMNS) {
      col = 0;
      ++row;
    }
  }
}

void write_string(const VideoRegs& regs) {
  if (regs.al != 0 || regs.es_bp == nullptr) return;
  const uint8_t* text = regs.es_bp;
  std::size_t left = static_cast<std::size_t>((regs.ch << 8) | regs.cl);
  int row = clamp_row(regs.dh);
  int col = clamp_col(regs.dl);
  while (left > 0 && row < the_screen.rows) {
    const std::size_t n =
        std::min<std::size_t>(left, static_cast<std::size_t>(SCREEN_COLUMNS - col));
    Cell* cells = &the_screen.cells[row][col];
    for (std::size_t i = 0; i < n; ++i) cells[i] = Cell{text[i], regs.bl};
    text += n;
    left -= n;
    col = 0;
    ++row;
  }
}

}  // namespace

void video_interrupt(VideoRegs& regs) {
  switch (regs.ah) {
    case 0x01:
      set_cursor_shape(regs);
      break;
    case 0x02:
      set_cursor_position(regs);
      break;
    case 0x03:
      read_cursor_position(regs);
      return;
    case 0x06:
      scroll_window_up(regs);
      break;
    case 0x09:
      write_char_and_attr(regs);
      break;
    case 0x13:
      write_string(regs);
      break;
    default:
      return;
  }
  ++the_screen.generation;
}

int text_rows() {
  return reported_rows;
}

TextScreen& screen() {
  return the_screen;
}

void reset_screen(int rows) {
  const uint64_t generation = the_screen.generation;
  the_screen = TextScreen{};
  the_screen.rows = (rows == 43 || rows == 50) ? rows : 25;
  // Whoever shows the screen compares generations; a fresh screen is a change.
  the_screen.generation = generation + 1;
  reported_rows = rows;
}

int text_width(const TextScreen& screen, int row) {
  const auto blank = [](const Cell& cell) {
    return (cell.ch == 0x20 || cell.ch == 0x00) && (cell.attr & 0x70) == 0;
  };
  int end = SCREEN_COLUMNS;
  while (end > 0 && blank(screen.cells[row][end - 1])) --end;
  return end;
}

RowSpan rows_left_at_exit(const TextScreen& screen) {
  RowSpan span;
  span.last = std::min(screen.cursor_row, screen.rows - 1);
  if (screen.cursor_col == 0) --span.last;
  while (span.last >= 0 && text_width(screen, span.last) == 0) --span.last;
  while (span.first <= span.last && text_width(screen, span.first) == 0) ++span.first;
  return span;
}

}  // namespace bios
