#pragma once
// The PC video BIOS (interrupt 0x10) on display page 0, over an in-memory text
// screen of 80 columns and 25, 43 or 50 rows. What is shown of it on a real
// terminal is the display's business (display.h).

#include <array>
#include <cstdint>

namespace bios {

constexpr int SCREEN_COLUMNS = 80;
constexpr int MAX_SCREEN_ROWS = 50;

// The registers of a video BIOS call, as the PC BIOS defines them.
struct VideoRegs {
  uint8_t ah = 0, al = 0;
  uint8_t bh = 0, bl = 0;
  uint8_t ch = 0, cl = 0;
  uint8_t dh = 0, dl = 0;
  // ES:BP, the characters of function 0x13.
  const uint8_t* es_bp = nullptr;
};

// Functions: 0x01 set cursor shape (CH bit 5 set: hidden), 0x02 set cursor
// position (DH row, DL column), 0x03 read cursor position (into DH, DL),
// 0x06 scroll window up (AL lines, 0 clears; BH attribute of the new rows;
// CH,CL top-left and DH,DL bottom-right), 0x09 write character AL with
// attribute BL at the cursor, CX times, the cursor not moving; 0x13 with AL 0
// write string: the CX characters at ES:BP with attribute BL from row DH,
// column DL on, the cursor not moving. Function 0x13 draws every byte as its
// glyph (the screen driver never hands it a control character it acts on).
// Repeats and strings run on along the row and onto the next ones and stop at
// the end of the screen. Others do nothing.
void video_interrupt(VideoRegs& regs);

// Number of text rows the console reports for the current mode (the
// terminal's height on a real terminal, 25 otherwise; any value).
int text_rows();

struct Cell {
  uint8_t ch = 0x20;
  uint8_t attr = 0x07;
};

struct TextScreen {
  int rows = 25;  // 25, 43 or 50
  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_visible = true;
  std::array<std::array<Cell, SCREEN_COLUMNS>, MAX_SCREEN_ROWS> cells{};
  // Bumped by every call that changes a cell, the cursor or its shape.
  uint64_t generation = 0;

  const Cell& at(int row, int col) const { return cells[row][col]; }
};

// The one screen of page 0.
TextScreen& screen();

// Starts the screen anew with the console's rows reported as `reported_rows`:
// 43 and 50 give that many rows, every other number 25. For the display's
// start and for tests.
void reset_screen(int reported_rows = 25);

// The columns of a row up to its last cell that is not blank (a space or NUL
// on a black background).
int text_width(const TextScreen& screen, int row);

// The rows that stay readable when the program ends and gives the terminal or
// console back: from the first row with text down to the cursor (its own row
// only when the cursor is past its start), without blank rows at either end.
// `first` is past `last` when there are none.
struct RowSpan {
  int first = 0;
  int last = -1;
};
RowSpan rows_left_at_exit(const TextScreen& screen);

}  // namespace bios
