#pragma once
// Showing the text screen in the Windows console: a screen buffer of its own
// while the program runs, written from the in-memory text screen one region
// of changed cells at a time, with the PC attribute as the console's (the
// same 4-bit layout; blink shows as a bright background, as on a PC with
// blinking off) and the glyphs of code page 437 as Unicode.

#include <windows.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/video_bios.h"

namespace console_view {

// Where the presenter's cells go: the console, or a fake in tests.
class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;
  // `cells` holds the region row by row (its width times its height cells).
  virtual void write_region(const std::vector<CHAR_INFO>& cells, SMALL_RECT region) = 0;
  virtual void place_cursor(int row, int col, bool visible) = 0;
};

// The cell of the console for a cell of the text screen.
CHAR_INFO console_cell(const bios::Cell& cell);

// Keeps what the console shows and writes only what changed: each run of
// rows with changes is one region, from the leftmost to the rightmost
// changed column.
class Presenter {
 public:
  Presenter(ConsoleOutput& output, int console_rows, int console_columns)
      : output_(output), rows_(console_rows), columns_(console_columns) {}

  // Nothing is written while the screen's generation is the one shown. A
  // console smaller than the screen gets one line instead, the size the
  // screen needs and the size the console has, until it holds the screen.
  void show(const bios::TextScreen& screen);
  // The console lost what it showed (resized): everything is written anew.
  void invalidate();
  // The console's window is now `console_rows` by `console_columns`.
  void resize(int console_rows, int console_columns);
  // The console shows the line that it is too small, not the screen.
  bool too_small() const { return message_shown_; }
  // From now on every cell of the screen is written in `attributes`, the
  // console's own colours, and all of it anew.
  void show_in_own_colours(WORD attributes);

 private:
  struct Span {
    int first = 0;
    int last = -1;
  };
  Span changed_columns(const bios::TextScreen& screen, int row) const;
  CHAR_INFO cell_for(const bios::Cell& cell) const;
  void write_rows(const bios::TextScreen& screen, int top, int bottom, int left, int right);
  void show_too_small(const bios::TextScreen& screen);

  ConsoleOutput& output_;
  int rows_;
  int columns_;
  std::array<std::array<bios::Cell, bios::SCREEN_COLUMNS>, bios::MAX_SCREEN_ROWS> shown_{};
  std::bitset<bios::MAX_SCREEN_ROWS> row_shown_;
  uint64_t shown_generation_ = ~uint64_t{0};
  bool message_shown_ = false;
  std::pair<int, int> message_size_;  // the rows and columns it was written for
  std::optional<WORD> own_attributes_;
};

// The console of standard output. start() is false when standard output is
// no console.
bool start();
// The rows of the console window when the program started.
int console_rows();
// Writes what changed on the text screen.
void show();
// From now on the screen is written in the console's own colours, those it
// had when the program started.
void show_in_own_colours();
// Gives the console back its own screen buffer, input and cursor as they
// were, with the last screen's rows down to the cursor written on it.
void stop();
bool active();
// The console window changed its size.
void invalidate();
// Whether the console shows the line that it is too small: no key counts then.
bool too_small();

}  // namespace console_view
