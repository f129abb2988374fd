// The screen driver: control characters, glyphs, wrapping and scrolling, as
// seen on the in-memory text screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "terminal/terminal.h"
#include "testing/test_screen.h"

namespace term {

namespace {

// The attribute bytes these tests expect once slot 0, 1 or 4 is selected.
constexpr uint8_t SLOT_0 = 0x07;
constexpr uint8_t SLOT_1 = 0x0B;
constexpr uint8_t SLOT_4 = 0x1F;

// The test parameter is the screen height in rows.
class ScreenDriver : public ScreenTest, public ::testing::WithParamInterface<int> {
 protected:
  // Marks the first cell of every row with a letter of its own, so a scroll shows.
  static void mark_rows() {
    // The letters repeat after 26 rows, so on taller screens row 26 is A again. Neighbouring rows
    // still differ, which is enough to show a scroll by one: row 0 then reads B.
    for (int16_t row = 0; row <= terminal.last_row; ++row) {
      terminal.move_cursor(0, row);
      terminal.put_char(static_cast<uint8_t>('A' + row % 26));
    }
  }
  static char mark_of(int row) { return static_cast<char>('A' + row % 26); }
};

TEST_P(ScreenDriver, GlyphInTheLastColumnWrapsToTheNextRowKeepingTheColour) {
  start_screen(GetParam());
  terminal.select_color(1);
  // move_cursor takes the column first and the row second, the reverse of cell.
  terminal.move_cursor(79, 5);
  terminal.put_char('W');
  EXPECT_EQ(cell(5, 79).ch, 'W');
  EXPECT_EQ(cursor_row(), 6);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(terminal.current_attribute, SLOT_1);
  // A wrap is not a line feed and must not bring the page pause nearer.
  EXPECT_EQ(terminal.line_count, 0);
}

TEST_P(ScreenDriver, GlyphInTheLastCellScrollsAndTheRestIsInSlot0) {
  start_screen(GetParam());
  const int last = terminal.last_row;
  mark_rows();
  terminal.move_cursor(79, static_cast<int16_t>(last));
  // An octal escape ends after three digits, so this is the byte 3, the colour digit 1, then XY. X
  // fills the last cell in slot 1; the wrap scrolls, which selects slot 0, and Y is drawn in that
  // colour.
  terminal.write_text("\0031XY");

  EXPECT_EQ(cell(0, 0).ch, mark_of(1)) << "row 0 is lost";
  EXPECT_EQ(cell(last - 1, 0).ch, mark_of(last));
  EXPECT_EQ(cell(last - 1, 79).ch, 'X');
  EXPECT_EQ(cell(last - 1, 79).attr, SLOT_1);
  EXPECT_EQ(cell(last, 0).ch, 'Y');
  EXPECT_EQ(cell(last, 0).attr, SLOT_0);
  EXPECT_EQ(cell(last, 1).ch, ' ');
  EXPECT_EQ(cell(last, 1).attr, SLOT_0) << "the new row is blank in slot 0";
  EXPECT_EQ(cursor_row(), last);
  EXPECT_EQ(cursor_column(), 1);
  EXPECT_EQ(terminal.line_count, 0);
}

TEST_P(ScreenDriver, LineFeedOnTheLastRowScrollsInSlot0) {
  start_screen(GetParam());
  const int last = terminal.last_row;
  mark_rows();
  terminal.move_cursor(30, static_cast<int16_t>(last));
  // Any slot but 0 would do: the scroll has to replace it, and the attribute checks below would
  // prove nothing if slot 0 were already selected.
  terminal.select_color(4);
  terminal.put_char('\n');
  EXPECT_EQ(cell(0, 0).ch, mark_of(1));
  EXPECT_EQ(cell(last - 1, 0).ch, mark_of(last));
  // The scroll runs before the cursor is set, so the new last row is blank over its full width.
  EXPECT_EQ(row_text(last, 0, 80), std::string(80, ' '));
  EXPECT_EQ(cell(last, 40).attr, SLOT_0);
  EXPECT_EQ(cursor_row(), last);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(terminal.current_attribute, SLOT_0);
}

INSTANTIATE_TEST_SUITE_P(Heights, ScreenDriver, ::testing::Values(25, 43, 50));

using ControlCharacters = ScreenTest;

TEST_F(ControlCharacters, LineFeedAboveTheBottomGoesToColumn0KeepingTheColour) {
  terminal.write_text("top");
  terminal.move_cursor(30, 10);
  terminal.select_color(4);
  terminal.put_char('\n');
  EXPECT_EQ(cursor_row(), 11);
  EXPECT_EQ(cursor_column(), 0);
  // Only scroll_up and clear_screen select slot 0 in the driver. A line feed with rows left below
  // it does neither, so the colour survives.
  EXPECT_EQ(terminal.current_attribute, SLOT_4);
  EXPECT_EQ(row_text(0, 0, 3), "top") << "no scroll";
}

TEST_F(ControlCharacters, CarriageReturnKeepsTheRow) {
  terminal.move_cursor(10, 5);
  terminal.put_char('\r');
  EXPECT_EQ(cursor_row(), 5);
  EXPECT_EQ(cursor_column(), 0);
  terminal.move_cursor(10, 5);
  // The line feed already returns to column 0, so the pair moves down one row, not two, and counts
  // as one line.
  terminal.write_text("\r\n");
  EXPECT_EQ(cursor_row(), 6);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(terminal.line_count, 1);
}

TEST_F(ControlCharacters, BackspaceMovesLeftAndUpWithoutErasing) {
  struct Case {
    int16_t column, row;
    int expected_column, expected_row;
  };
  // Column and row before, then after. From column 0 the cursor goes to column 79 of the row
  // above, as 0,5 to 79,4; at 0,0 there is nowhere to go and it stays.
  const Case cases[] = {
      {0, 0, 0, 0}, {0, 5, 79, 4}, {12, 7, 11, 7}, {79, 20, 78, 20}, {1, 0, 0, 0}};
  for (const Case& c : cases) {
    start_screen(25);
    terminal.move_cursor(0, c.row);
    // Filling the row makes an erased cell visible. The 80th glyph wraps the cursor to the next
    // row, which does not scroll because the lowest row used here is 20.
    terminal.write_text(std::string(80, '#').c_str());
    // A backspace from column 0 lands in the row above, so that row needs its marks too.
    if (c.row > 0) {
      terminal.move_cursor(0, static_cast<int16_t>(c.row - 1));
      terminal.write_text(std::string(80, '#').c_str());
    }
    terminal.move_cursor(c.column, c.row);
    terminal.put_char('\b');
    EXPECT_EQ(cursor_row(), c.expected_row) << c.column << "," << c.row;
    EXPECT_EQ(cursor_column(), c.expected_column) << c.column << "," << c.row;
    EXPECT_EQ(cell(cursor_row(), cursor_column()).ch, '#') << c.column << "," << c.row;
  }
}

TEST_F(ControlCharacters, FormFeedClearsInSlot0AndRestartsTheCount) {
  terminal.select_color(4);
  // The last glyph of the 25th row wraps and scrolls, so the screen ends up with text in rows 0 to
  // 23 and a blank row 24. That leaves plenty for the form feed to clear.
  for (int row = 0; row < 25; ++row) terminal.write_text(std::string(80, '*').c_str());
  terminal.select_color(1);
  // A key is kept ready and the count is set high, so a pause, if there were one, would take the
  // key and show in the count of keys left.
  keyboard::script("k");
  terminal.line_count = 23;
  terminal.put_char('\f');

  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(row_text(row, 0, 80), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(cell(row, 0).attr, SLOT_0) << "row " << row;
    EXPECT_EQ(cell(row, 79).attr, SLOT_0) << "row " << row;
  }
  EXPECT_EQ(cursor_row(), 0);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(terminal.current_attribute, SLOT_0);
  EXPECT_EQ(terminal.line_count, 0);
  EXPECT_EQ(keyboard::script_remaining(), 1u) << "a form feed never pauses";
}

TEST_F(ControlCharacters, OtherBytesAreGlyphs) {
  // The length is given because the text holds a zero byte, which would otherwise end it. Tab,
  // escape and the bytes after it are drawn as they are; no escape sequence is interpreted, and
  // all 11 bytes take one cell each.
  const std::string bytes("\x07\x09\x1B[2J\x00\x7F\xFF\x0B\x0E", 11);
  terminal.select_color(1);
  write_bytes(bytes);
  EXPECT_EQ(row_text(0, 0, 11), bytes);
  EXPECT_EQ(cell(0, 10).attr, SLOT_1);
  EXPECT_EQ(cursor_row(), 0);
  EXPECT_EQ(cursor_column(), 11);
  EXPECT_EQ(terminal.current_attribute, SLOT_1);
}

// ---- Runs of glyphs ----

// Everything a user or a test can see of a write: the cells, the cursor, the
// colour, the line count, the transcript, the console and the keys left.
struct Seen {
  // One string per row, with each character followed by its attribute, so comparing the strings
  // compares text and colours together.
  std::vector<std::string> rows;
  int cursor_row = 0, cursor_column = 0;
  uint8_t attribute = 0;
  int16_t line_count = 0;
  // Set when a write ended inside a colour code; the next write depends on it, so it belongs to
  // the visible result.
  bool code_pending = false;
  std::string transcript, console;
  std::size_t keys_left = 0;
};

Seen seen() {
  Seen s;
  const auto& screen = bios::screen();
  for (int row = 0; row < screen.rows; ++row) {
    std::string cells;
    for (const bios::Cell& c : screen.cells[row]) {
      cells += static_cast<char>(c.ch);
      cells += static_cast<char>(c.attr);
    }
    s.rows.push_back(cells);
  }
  s.cursor_row = screen.cursor_row;
  s.cursor_column = screen.cursor_col;
  s.attribute = terminal.current_attribute;
  s.line_count = terminal.line_count;
  s.code_pending = Terminal::color_code_pending;
  s.transcript = display::take_transcript();
  s.console = display::take_console_output();
  s.keys_left = keyboard::script_remaining();
  return s;
}

struct RunCase {
  const char* what;
  int16_t column, row;  // where the writes start
  // Passed in separate calls, so that a case can split a colour code between two of them.
  std::vector<std::string> writes;
  int rows = 25;  // of the screen
};

// A write of runs leaves what the same bytes leave one character at a time.
TEST_F(ControlCharacters, WriteTextLeavesWhatCharacterByCharacterLeaves) {
  // Thirty lines are more than the 25 rows hold, so the pause comes in the middle of the text.
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "line " + std::to_string(i) + "\n";
  // The sizes reach the different paths of draw_glyphs. Taken as one run, 10000 dots from column 3
  // fill 77 cells and scroll; of the 9923 left, 124 whole rows go to draw_scrolled_rows, which
  // draws the last 24, and 3 dots remain. The 400 marks in slot 4 are five rows: the first is
  // drawn in its colour, its wrap selects slot 0, and the other four can then go at once.
  const RunCase cases[] = {
      {"dots over many rows", 10, 20, {std::string(2000, '.')}},
      {"more rows than the screen holds", 3, 24, {std::string(10000, '.') + "\0032" + "ab"}},
      {"a screenful and one row on 50 rows", 0, 49, {std::string(50 * 80 + 17, ':')}, 50},
      {"rows in a colour at the bottom", 0, 42, {"\0034" + std::string(400, '#')}, 43},
      {"wrap in the last cell, mid-colour", 75, 24, {"\0031" + std::string(200, 'x') + "\0032yz"}},
      {"line feeds and the pause between runs", 3, 0, {lines + "after the pause"}},
      {"colour code split across writes", 0, 5, {"ab\003", "2xyz\003", "1", "rest"}},
      {"controls inside a text", 70, 24, {"abc\b\b\rde\fxy\x07\x1B[0m\tq\r\n\xB0\xDB end"}},
      {"backspace over a row start", 0, 9, {"\b\bzz\0034\b\bww"}},
  };
  for (const RunCase& c : cases) {
    Seen by_run, by_char;
    for (Seen* result : {&by_run, &by_char}) {
      // Both passes start from the same fresh screen with numbered rows, so a row that is lost,
      // doubled or misplaced by a scroll differs in the comparison.
      start_screen(c.rows);
      for (int16_t row = 0; row <= terminal.last_row; ++row) {
        terminal.move_cursor(0, row);
        terminal.write_text(("row " + std::to_string(row)).c_str());
      }
      display::take_transcript();
      // Keys for the pauses; the number left over shows whether both ways paused equally often.
      keyboard::script("kk");
      terminal.move_cursor(c.column, c.row);
      for (const std::string& text : c.writes) {
        if (result == &by_run) {
          terminal.write_text(text.c_str());
        } else {
          write_bytes(text);
        }
      }
      *result = seen();
    }
    // Each part is compared by itself, so a failure names what differs as well as the case.
    EXPECT_EQ(by_run.rows, by_char.rows) << c.what;
    EXPECT_EQ(by_run.cursor_row, by_char.cursor_row) << c.what;
    EXPECT_EQ(by_run.cursor_column, by_char.cursor_column) << c.what;
    EXPECT_EQ(by_run.attribute, by_char.attribute) << c.what;
    EXPECT_EQ(by_run.line_count, by_char.line_count) << c.what;
    EXPECT_EQ(by_run.code_pending, by_char.code_pending) << c.what;
    EXPECT_EQ(by_run.transcript, by_char.transcript) << c.what;
    EXPECT_EQ(by_run.console, by_char.console) << c.what;
    EXPECT_EQ(by_run.keys_left, by_char.keys_left) << c.what;
  }
}

// The prompt's backspaces put the cursor back where the prompt began; the
// text after the pause is drawn from there, over the erased prompt.
TEST_F(ControlCharacters, TextAfterAPauseStartsWhereThePromptWas) {
  keyboard::script("k");
  // From row 0, 24 line ends bring the cursor to the last row of the 25, where the pause comes
  // before any of the text is drawn.
  std::string text(24, '\n');
  text += "next";
  terminal.write_text(text.c_str());
  EXPECT_EQ(keyboard::script_remaining(), 0u);
  // The five blanks after the word show that the prompt was erased and not just written over; four
  // letters alone would leave the rest of it standing.
  EXPECT_EQ(row_text(24, 0, 9), "next     ");
  EXPECT_EQ(cursor_row(), 24);
  EXPECT_EQ(cursor_column(), 4);
}

}  // namespace

}  // namespace term
