// The colour set and the terminal's output: colour codes, line counting and
// the pause prompt, centred text, cursor placement and the page height.

#include "terminal/terminal.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "terminal/keys.h"
#include "testing/test_screen.h"

namespace term {

namespace {

using namespace std::literals;

// The attributes that slots 0 to 3 of the colour table start with, as the defaults test below
// lists them. The cell checks compare with these, so they hold while use_mono is off.
constexpr uint8_t SLOT_0 = 0x07;
constexpr uint8_t SLOT_1 = 0x0B;
constexpr uint8_t SLOT_2 = 0x0E;
constexpr uint8_t SLOT_3 = 0x05;

// Counts matches that do not overlap, since each search starts behind the last match. The needle
// must not be empty: an empty one matches at every position and the search would stay where it is.
int count_of(const std::string& haystack, const std::string& needle) {
  int count = 0;
  for (auto at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// ---- Colour codes of texts ----

// A question leaves its answer in its own colour; other texts go back to
// slot 0, whether made at compile time or at run time.
TEST(ColoredTexts, EndInTheNormalColourUnlessTheyKeepTheirOwn) {
  constexpr auto note = in_color<6>("Done");
  constexpr auto question = in_color<5, AfterText::same>("OK? ");
  // An octal escape ends after three digits, so \0036 is the colour byte followed by the character
  // 6, not one larger number.
  EXPECT_EQ(std::string_view(note.data()), "\0036Done\0030"sv);
  // The array's size takes in the closing NUL: two bytes of code, four letters, two bytes of code
  // and the NUL make 9.
  EXPECT_EQ(note.size(), sizeof("\0036Done\0030"));
  EXPECT_EQ(std::string_view(question.data()), "\0035OK? "sv);
  EXPECT_EQ(question.size(), sizeof("\0035OK? "));
  EXPECT_EQ(in_color(REFUSAL_SLOT, "P2.NET cannot be written"),
            "\0036P2.NET cannot be written\0030"s);
}

// ---- Colour set ----

TEST(ColorSet, SlotsStartWithTheDefaultColoursOfBothScreens) {
  struct Slot {
    int16_t slot;
    uint8_t color;
    uint8_t mono;
  };
  const Slot defaults[] = {{0, 0x07, 0x07}, {1, 0x0B, 0x0F}, {2, 0x0E, 0x0F}, {3, 0x05, 0x0F},
                           {4, 0x1F, 0x70}, {5, 0x02, 0x0F}, {6, 0x8C, 0x8F}, {7, 0x09, 0x07},
                           {8, 0x01, 0x07}, {9, 0x03, 0x07}};
  ColorSet colors;
  EXPECT_EQ(colors.use_mono, 0);
  EXPECT_EQ(colors.current_attribute, 0);
  // Each slot is selected once per table. The select has to be repeated after use_mono changes,
  // because current_attribute holds the value fetched at the last select.
  for (const Slot& d : defaults) {
    colors.use_mono = 0;
    colors.select_color(d.slot);
    EXPECT_EQ(colors.current_attribute, d.color) << "colour slot " << d.slot;
    colors.use_mono = 1;
    colors.select_color(d.slot);
    EXPECT_EQ(colors.current_attribute, d.mono) << "mono slot " << d.slot;
  }
}

TEST(ColorSet, SetEntryWritesTheTableThatUseMonoSelectsAndLeavesTheCurrentColour) {
  ColorSet colors;
  colors.set_attribute(0x21);
  colors.set_entry(1, 0x4E);
  EXPECT_EQ(colors.current_attribute, 0x21);
  colors.select_color(1);
  EXPECT_EQ(colors.current_attribute, 0x4E);

  colors.use_mono = 1;
  EXPECT_EQ(colors.current_attribute, 0x4E) << "switching tables changes no colour by itself";
  colors.select_color(1);
  // 0x0F is slot 1's mono default, so the 0x4E set earlier reached the colour table alone.
  EXPECT_EQ(colors.current_attribute, 0x0F);
  EXPECT_EQ(colors.color_table[1], 0x4E);

  colors.set_entry(9, 0x5A);
  EXPECT_EQ(colors.mono_table[9], 0x5A);
  EXPECT_EQ(colors.color_table[9], 0x03);
}

TEST(ColorSet, SlotsOutsideTheTableChangeNothing) {
  ColorSet colors;
  const auto color_table = colors.color_table;
  const auto mono_table = colors.mono_table;
  colors.set_attribute(0x3C);
  // 10 is the first slot past the table and -1 the last one before it; the two extremes would
  // expose a range check that narrows or wraps the number. Entries are set under both values of
  // use_mono, as each value leads to a different table.
  for (const int16_t slot : std::initializer_list<int16_t>{10, -1, 100, INT16_MIN, INT16_MAX}) {
    colors.select_color(slot);
    EXPECT_EQ(colors.current_attribute, 0x3C) << "slot " << slot;
    colors.set_entry(slot, 0x44);
    colors.use_mono = 1;
    colors.set_entry(slot, 0x44);
    colors.use_mono = 0;
  }
  EXPECT_EQ(colors.color_table, color_table);
  EXPECT_EQ(colors.mono_table, mono_table);
}

// ---- Page height ----

struct HeightCase {
  int reported_rows;
  int16_t last_row;
  int16_t page_height;
};

// googletest finds this function by its name and argument type and uses it to describe the
// parameter in its output, in place of a dump of the struct's bytes.
void PrintTo(const HeightCase& c, std::ostream* os) {
  *os << c.reported_rows << " rows";
}

class PageHeight : public ScreenTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(PageHeight, FollowsTheReportedRowsOnlyFor43And50) {
  start_screen(GetParam().reported_rows);
  EXPECT_EQ(terminal.last_row, GetParam().last_row);
  EXPECT_EQ(terminal.page_height, GetParam().page_height);
  EXPECT_EQ(terminal.line_count, 0);
  EXPECT_TRUE(terminal.pause_enabled);
}

// Only last rows 42 and 49 are kept as reported. 28 and 44 rows, and even 0, whose last row works
// out as -1, fall back to last row 24 and a page of 25.
INSTANTIATE_TEST_SUITE_P(ReportedRows, PageHeight,
                         ::testing::Values(HeightCase{25, 24, 25}, HeightCase{28, 24, 25},
                                           HeightCase{43, 42, 43}, HeightCase{50, 49, 50},
                                           HeightCase{12, 24, 25}, HeightCase{44, 24, 25},
                                           HeightCase{0, 24, 25}));

// ---- Colour codes ----

using ColorCodes = ScreenTest;

// The cursor ends in column 5 after nine bytes: the four bytes of the two codes take no cell, and
// the closing code selects slot 0 without recolouring the letters already drawn.
TEST_F(ColorCodes, ColourTheTextBetweenThemAndDrawNothing) {
  terminal.write_text("\0031Hello\0030");
  EXPECT_EQ(row_text(0, 0, 5), "Hello");
  for (int column = 0; column < 5; ++column) EXPECT_EQ(cell(0, column).attr, SLOT_1);
  EXPECT_EQ(cell(0, 5).ch, ' ');
  EXPECT_EQ(cursor_column(), 5);
  EXPECT_EQ(terminal.current_attribute, SLOT_0);
}

// The first text ends between the colour byte and its digit. The static flag carries that over, so
// the 2 that opens the next text goes to put_char as a digit although it is also a glyph.
TEST_F(ColorCodes, WorkAcrossTwoWrites) {
  terminal.write_text("ab\003");
  EXPECT_TRUE(Terminal::color_code_pending);
  terminal.write_text("2xyz");
  EXPECT_FALSE(Terminal::color_code_pending);
  EXPECT_EQ(row_text(0, 0, 6), "abxyz ");
  EXPECT_EQ(cell(0, 1).attr, SLOT_0);
  EXPECT_EQ(cell(0, 2).attr, SLOT_2);
  EXPECT_EQ(cell(0, 4).attr, SLOT_2);
}

TEST_F(ColorCodes, DropTheByteAfterThemWhenItIsNoDigitOfASlot) {
  // Slots 8 and 9 exist, but a code reaches slots 0 to 7 only. A second 0x03 uses up the pending
  // code instead of opening a new one, and the zero byte can be tried here because put_char,
  // unlike write_text, does not end on it.
  const uint8_t dropped[] = {'8', '9', 'A', '\n', '\r', '\f', 0x03, 0x80, 0xFF, 0x00};
  for (uint8_t byte : dropped) {
    start_screen(25);
    // Cursor and count start away from zero so that a byte that got through would show: a carriage
    // return would put the z in column 0, and a line feed would raise the count to 5.
    terminal.move_cursor(3, 2);
    terminal.line_count = 4;
    terminal.put_char(0x03);
    terminal.put_char(byte);
    terminal.put_char('z');
    EXPECT_EQ(row_text(2, 0, 5), "   z ") << "byte " << int{byte};
    EXPECT_EQ(cell(2, 3).attr, SLOT_0) << "byte " << int{byte};
    EXPECT_EQ(cursor_row(), 2) << "byte " << int{byte};
    EXPECT_EQ(cursor_column(), 4) << "byte " << int{byte};
    EXPECT_EQ(terminal.line_count, 4) << "byte " << int{byte};
  }
}

// ---- Line counting and the pause ----

using Paging = ScreenTest;

TEST_F(Paging, PausesOnceRightAfterThe24thLineFeedOn25Rows) {
  // Two keys are ready so that a second, unwanted pause would be seen as a missing q instead of
  // passing as ended input.
  keyboard::script("kq");
  // The pause is due when the count reaches page_height - 1, which is 24 here, so 23 line feeds
  // must leave both keys untouched.
  write_bytes(std::string(23, '\n'));
  EXPECT_EQ(keyboard::script_remaining(), 2u);
  EXPECT_EQ(terminal.line_count, 23);
  terminal.put_char('\n');
  EXPECT_EQ(keyboard::script_remaining(), 1u);
  EXPECT_EQ(terminal.line_count, 0);
  write_bytes(std::string(6, '\n'));
  EXPECT_EQ(keyboard::script_remaining(), 1u);
  EXPECT_EQ(terminal.line_count, 6);
  EXPECT_EQ(count_of(display::take_transcript(), PAUSE_TEXT), 1);
}

// With 50 rows the limit is 49: 48 line feeds read no key, and the next one takes it and resets
// the count.
TEST_F(Paging, CountsAPageOnTallScreens) {
  start_screen(50);
  keyboard::script("k");
  write_bytes(std::string(48, '\n'));
  EXPECT_EQ(keyboard::script_remaining(), 1u);
  terminal.put_char('\n');
  EXPECT_EQ(keyboard::script_remaining(), 0u);
  EXPECT_EQ(terminal.line_count, 0);
}

// put_char resets the count whether or not pause_prompt did anything, so 30 line feeds leave 30 -
// 24 = 6.
TEST_F(Paging, WithoutPausingTheCountStillStartsAgainAfterAPage) {
  terminal.pause_enabled = false;
  keyboard::script("k");
  write_bytes(std::string(30, '\n'));
  EXPECT_EQ(keyboard::script_remaining(), 1u);
  EXPECT_EQ(terminal.line_count, 6);
  EXPECT_EQ(count_of(display::take_transcript(), PAUSE_TEXT), 0);
}

TEST_F(Paging, OnlyLineFeedsCount) {
  keyboard::script("k");
  terminal.write_text("\r\r\r\b");
  // 800 letters fill ten rows of 80. The driver wraps them by itself without a line feed passing
  // through put_char, so the count stays at 0.
  terminal.write_text(std::string(800, 'x').c_str());
  EXPECT_EQ(terminal.line_count, 0);
  terminal.new_lines(2);
  EXPECT_EQ(terminal.line_count, 2);
  EXPECT_EQ(keyboard::script_remaining(), 1u);
}

TEST_F(Paging, PromptIsErasedInTheColourOfBeforeAndTheCursorReturns) {
  terminal.move_cursor(0, 3);
  terminal.write_text("0123456789");
  terminal.move_cursor(0, 3);
  terminal.set_attribute(0x1E);
  // An extended key arrives as a zero byte and a second byte. The sv suffix keeps that zero in the
  // script, where a plain C string would end at once.
  keyboard::script("\x00\x48z"sv);
  terminal.pause_prompt();

  // The erasure covers eight columns, the seven of the prompt and one more, so the digits 0 to 7
  // are gone and 8 and 9 remain.
  EXPECT_EQ(row_text(3, 0, 10), "        89");
  for (int column = 0; column < 8; ++column) EXPECT_EQ(cell(3, column).attr, 0x1E);
  EXPECT_EQ(cursor_row(), 3);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(terminal.current_attribute, 0x1E);
  // Two runs of eight backspaces: one after the prompt, to erase from its start, and one after the
  // blanks, to put the cursor back.
  EXPECT_EQ(display::take_console_output(), std::string(16, '\b'));
  EXPECT_EQ(count_of(display::take_transcript(), PAUSE_TEXT), 1);
  // Both bytes of the arrow key are taken; the next key is the next one pressed.
  EXPECT_EQ(keyboard::script_remaining(), 1u);
  EXPECT_EQ(keyboard::read_byte(), 'z');
}

TEST_F(Paging, NoCursorShowsAtThePause) {
  // As before the entry hides it, at the start-up's pause for a missing HELP.KEL.
  set_cursor_shape(CURSOR_NORMAL);
  keyboard::script("k");
  terminal.pause_prompt();
  EXPECT_EQ(keyboard::script_remaining(), 0u);
  EXPECT_FALSE(bios::screen().cursor_visible);
}

// pause_prompt returns before its first output, so not even the backspaces that go straight to the
// console are sent.
TEST_F(Paging, PauseWithPausingOffReadsNoKeyAndDrawsNothing) {
  terminal.pause_enabled = false;
  keyboard::script("k");
  terminal.pause_prompt();
  EXPECT_EQ(keyboard::script_remaining(), 1u);
  EXPECT_EQ(display::take_console_output(), "");
  EXPECT_EQ(display::take_transcript(), "");
  EXPECT_EQ(cursor_column(), 0);
}

// An empty script stands for input that has ended. The wait comes back as if a key had been
// pressed, and the erasure and the return to the old colour still take place.
TEST_F(Paging, EndedInputLetsThePauseGoOn) {
  keyboard::script("");
  terminal.set_attribute(0x1E);
  terminal.pause_prompt();
  EXPECT_EQ(row_text(0, 0, 8), "        ");
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(terminal.current_attribute, 0x1E);
}

// ---- Centred text, new lines, cursor ----

struct CenterCase {
  std::string text;
  int padding;
  int visible;
};

void PrintTo(const CenterCase& c, std::ostream* os) {
  *os << c.text.size() << " bytes, " << c.visible << " visible";
}

class Centered : public ScreenTest, public ::testing::WithParamInterface<CenterCase> {};

TEST_P(Centered, PadsHalfTheFreeWidthCountingColourCodesAsInvisible) {
  const CenterCase& c = GetParam();
  terminal.write_centered(c.text.c_str());
  // A text that fills the row moves the cursor on: 80 letters end at row 1, column 0, and 81 at
  // row 1, column 1.
  const int end = c.padding + c.visible;
  EXPECT_EQ(cursor_row(), end / 80);
  EXPECT_EQ(cursor_column(), end % 80);
  EXPECT_EQ(row_text(0, 0, c.padding), std::string(static_cast<std::size_t>(c.padding), ' '));
  if (c.visible > 0) {
    EXPECT_NE(cell(0, c.padding).ch, ' ');
  }
}

// Padding is 40 less half the visible length, rounded down. The first text has 8 bytes, less 2 for
// each of its two codes, so 4 are visible and 40 - 2 = 38. Five letters give 38 as well, and 81
// give 40 - 40 = 0.
INSTANTIATE_TEST_SUITE_P(Texts, Centered,
                         ::testing::Values(CenterCase{"\0031ABCD\0030", 38, 4},
                                           CenterCase{"ABCDE", 38, 5}, CenterCase{"ABCD", 38, 4},
                                           CenterCase{"A", 40, 1}, CenterCase{"", 40, 0},
                                           CenterCase{std::string(79, 'x'), 1, 79},
                                           CenterCase{std::string(80, 'x'), 0, 80},
                                           CenterCase{std::string(81, 'x'), 0, 81}));

// new_lines selects slot 0 before its loop, so a count of 0 still changes the colour while cursor
// and line count stay put.
TEST_F(ColorCodes, NewLinesReturnToSlot0EvenWithoutALineFeed) {
  terminal.move_cursor(7, 4);
  terminal.set_attribute(0x4E);
  terminal.new_lines(0);
  EXPECT_EQ(terminal.current_attribute, SLOT_0);
  EXPECT_EQ(cursor_row(), 4);
  EXPECT_EQ(cursor_column(), 7);
  EXPECT_EQ(terminal.line_count, 0);

  terminal.select_color(3);
  EXPECT_EQ(terminal.current_attribute, SLOT_3);
  terminal.new_lines(2);
  EXPECT_EQ(terminal.current_attribute, SLOT_0);
  EXPECT_EQ(cursor_row(), 6);
  // The cursor set out from column 7 and no carriage return was written, so a line feed on this
  // screen also goes back to column 0.
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(terminal.line_count, 2);
}

// Mind the order: the position is given as column then row, as move_cursor takes it, but the
// expected values are row then column.
struct MoveCase {
  int rows;
  int16_t column, row;
  int expected_row, expected_column;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << "column " << c.column << ", row " << c.row << " on " << c.rows << " rows";
}

class MoveCursor : public ScreenTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveCursor, ClampsToTheScreenAndLeavesColourAndCount) {
  const MoveCase& c = GetParam();
  start_screen(c.rows);
  terminal.set_attribute(0x4E);
  terminal.line_count = 9;
  terminal.move_cursor(c.column, c.row);
  EXPECT_EQ(cursor_row(), c.expected_row);
  EXPECT_EQ(cursor_column(), c.expected_column);
  EXPECT_EQ(terminal.current_attribute, 0x4E);
  EXPECT_EQ(terminal.line_count, 9);
}

// Values are clamped before they are narrowed to the BIOS registers' single bytes. Without that,
// column 300 would become 300 - 256 = 44 instead of 79. The row limit follows the mode: row 60
// ends at 24 on 25 rows and at 49 on 50.
INSTANTIATE_TEST_SUITE_P(Positions, MoveCursor,
                         ::testing::Values(MoveCase{25, 100, -3, 0, 79}, MoveCase{25, 0, 60, 24, 0},
                                           MoveCase{25, -5, 10, 10, 0},
                                           MoveCase{25, 79, 24, 24, 79}, MoveCase{50, 0, 60, 49, 0},
                                           MoveCase{43, 12, 42, 42, 12},
                                           MoveCase{43, 300, 300, 42, 79}));

}  // namespace

}  // namespace term
