#pragma once
// Shared by the tests of the terminal and the layers above it: a fresh in-memory screen of a given
// height, a fresh terminal on it, an empty keyboard, and readers for cells and cursor.

#include <gtest/gtest.h>

#include <string>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/video_bios.h"
#include "terminal/terminal.h"

namespace termtest {

// A fresh in-memory screen reporting `rows` text rows, a fresh terminal on
// it, no pending colour code, no keys, and nothing written yet.
inline void reset_terminal(int rows = 25) {
  display::start_memory(rows);
  term::terminal = term::Terminal();
  term::Terminal::color_code_pending = false;
  keyboard::script("");
  display::take_console_output();
  display::take_transcript();
}

}  // namespace termtest

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { start_screen(25); }

  static void start_screen(int reported_rows) {
    termtest::reset_terminal(reported_rows);
    term::terminal.select_color(0);
  }

  static const bios::Cell& cell(int row, int column) { return bios::screen().at(row, column); }
  static int cursor_row() { return bios::screen().cursor_row; }
  static int cursor_column() { return bios::screen().cursor_col; }

  // The characters of `length` cells of a row, from `column` on.
  static std::string row_text(int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(cell(row, column + i).ch);
    return text;
  }

  static void write_bytes(const std::string& bytes) {
    for (char c : bytes) term::terminal.put_char(static_cast<uint8_t>(c));
  }
};
