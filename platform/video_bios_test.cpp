// The video BIOS functions the screen driver uses, over the in-memory screen.
#include "platform/video_bios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bios::VideoRegs;

// The casts keep only the low byte and do no range check, so a position off the screen, such as
// row 30, column 90, reaches the BIOS as it is and the BIOS has to bound it.
void set_cursor(int row, int col) {
  VideoRegs regs;
  regs.ah = 0x02;
  regs.dh = static_cast<uint8_t>(row);
  regs.dl = static_cast<uint8_t>(col);
  bios::video_interrupt(regs);
}

// Writes at the cursor, so set_cursor() comes first. The count is split over CH and CL: 500 is
// 0x1F4, giving CH 0x01 and CL 0xF4.
void write_char(uint8_t ch, uint8_t attr, int count = 1) {
  VideoRegs regs;
  regs.ah = 0x09;
  regs.al = ch;
  regs.bl = attr;
  regs.ch = static_cast<uint8_t>(count >> 8);
  regs.cl = static_cast<uint8_t>(count & 0xFF);
  bios::video_interrupt(regs);
}

// All four edges are inclusive, so a full 25-row screen is 0, 0, 24, 79. A count of 0 clears the
// window.
void scroll_up(int lines, uint8_t attr, int top, int left, int bottom, int right) {
  VideoRegs regs;
  regs.ah = 0x06;
  regs.al = static_cast<uint8_t>(lines);
  regs.bh = attr;
  regs.ch = static_cast<uint8_t>(top);
  regs.cl = static_cast<uint8_t>(left);
  regs.dh = static_cast<uint8_t>(bottom);
  regs.dl = static_cast<uint8_t>(right);
  bios::video_interrupt(regs);
}

// The range is half open: from 78 to the default 80 gives two characters. Attributes are not part
// of the text, so tests check them apart.
std::string row_text(int row, int from = 0, int to = bios::SCREEN_COLUMNS) {
  std::string text;
  for (int col = from; col < to; ++col) text += static_cast<char>(bios::screen().at(row, col).ch);
  return text;
}

// Puts "R<row>" at the start of every row, each in its own attribute.
void label_rows() {
  for (int row = 0; row < bios::screen().rows; ++row) {
    // Function 0x09 leaves the cursor alone, so it is placed anew for each of the two characters.
    // Row 1 becomes "RB" in attribute 0x11, row 24 "RY" in 0x28.
    set_cursor(row, 0);
    write_char('R', static_cast<uint8_t>(0x10 + row));
    set_cursor(row, 1);
    write_char(static_cast<uint8_t>('A' + row), static_cast<uint8_t>(0x10 + row));
  }
}

TEST(VideoBios, RowsFollowTheReportedModeAndOddHeightsGetTwentyFive) {
  const struct {
    int reported, rows;
  } cases[] = {{25, 25}, {43, 43}, {50, 50}, {60, 25}, {12, 25}, {0, 25}};
  for (const auto& c : cases) {
    bios::reset_screen(c.reported);
    EXPECT_EQ(bios::screen().rows, c.rows) << c.reported;
    // The reported number is kept even where the screen falls back: 60 still reads as 60 here
    // while the screen has 25 rows.
    EXPECT_EQ(bios::text_rows(), c.reported);
  }
}

TEST(VideoBios, CursorIsSetAndReadBackAndStaysOnTheScreen) {
  bios::reset_screen(25);
  const struct {
    int row, col, want_row, want_col;
  } cases[] = {{3, 17, 3, 17}, {24, 79, 24, 79}, {0, 0, 0, 0}, {30, 90, 24, 79}};
  // The last case is past both edges, and each coordinate is held to its own limit: 30 becomes 24
  // and 90 becomes 79.
  for (const auto& c : cases) {
    set_cursor(c.row, c.col);
    VideoRegs regs;
    regs.ah = 0x03;
    bios::video_interrupt(regs);
    EXPECT_EQ(regs.dh, c.want_row);
    EXPECT_EQ(regs.dl, c.want_col);
  }
}

TEST(VideoBios, WriteCharacterLeavesTheCursorWhereItWas) {
  bios::reset_screen(25);
  set_cursor(5, 10);
  write_char(0xB0, 0x1E);
  const auto& screen = bios::screen();
  EXPECT_EQ(screen.at(5, 10).ch, 0xB0);
  EXPECT_EQ(screen.at(5, 10).attr, 0x1E);
  EXPECT_EQ(screen.cursor_row, 5);
  EXPECT_EQ(screen.cursor_col, 10);
  // The neighbour is still a space, so a count of 1 filled one cell only.
  EXPECT_EQ(screen.at(5, 11).ch, 0x20);
}

TEST(VideoBios, RepeatedWriteRunsOntoTheNextRowAndStopsAtTheScreenEnd) {
  bios::reset_screen(25);
  // Two cells are left on row 2, columns 78 and 79, so the third x lands on row 3, column 0. The
  // space after it shows that the write ended there.
  set_cursor(2, 78);
  write_char('x', 0x07, 3);
  EXPECT_EQ(row_text(2, 78), "xx");
  EXPECT_EQ(row_text(3, 0, 2), "x ");
  set_cursor(24, 79);
  write_char('y', 0x07, 500);  // must not run past the last cell
  EXPECT_EQ(bios::screen().at(24, 79).ch, 'y');
}

// The length travels in CX and no terminator is looked for, so a 0 byte inside the text is drawn
// too. ES:BP points into the string's own buffer, which has to live until the call returns.
void write_string(const std::string& text, uint8_t attr, int row, int col) {
  VideoRegs regs;
  regs.ah = 0x13;
  regs.al = 0;
  regs.bl = attr;
  regs.ch = static_cast<uint8_t>(text.size() >> 8);
  regs.cl = static_cast<uint8_t>(text.size() & 0xFF);
  regs.dh = static_cast<uint8_t>(row);
  regs.dl = static_cast<uint8_t>(col);
  regs.es_bp = reinterpret_cast<const uint8_t*>(text.data());
  bios::video_interrupt(regs);
}

TEST(VideoBios, WriteStringDrawsEveryByteFromTheGivenCellAndLeavesTheCursor) {
  bios::reset_screen(25);
  set_cursor(1, 1);
  // The explicit length of 7 is needed: built from the literal alone, the string would end before
  // its 0 byte and lose the z.
  const std::string text("a\r\n\b\x07\x00z", 7);
  // Row 4 has three cells left from column 77, which take a, CR and LF. The other four bytes go to
  // row 5, columns 0 to 3, with z in column 3.
  write_string(text, 0x1E, 4, 77);
  const auto& screen = bios::screen();
  EXPECT_EQ(row_text(4, 77), text.substr(0, 3)) << "control bytes are glyphs";
  EXPECT_EQ(row_text(5, 0, 5), text.substr(3) + " ");
  EXPECT_EQ(screen.at(5, 3).attr, 0x1E);
  EXPECT_EQ(screen.cursor_row, 1);
  EXPECT_EQ(screen.cursor_col, 1);
  write_string(std::string(300, 'q'), 0x07, 24, 70);  // must not run past the last cell
  EXPECT_EQ(row_text(24, 70), std::string(10, 'q'));
}

TEST(VideoBios, ScrollOneLineMovesRowsUpAndBlanksTheBottomInTheGivenAttribute) {
  bios::reset_screen(25);
  label_rows();
  scroll_up(1, 0x4F, 0, 0, 24, 79);
  const auto& screen = bios::screen();
  // Row 0 now holds what row 1 held, and its attribute 0x11 has moved along with the characters.
  EXPECT_EQ(row_text(0, 0, 2), "RB");
  EXPECT_EQ(screen.at(0, 0).attr, 0x11);
  EXPECT_EQ(row_text(23, 0, 2), std::string("R") + static_cast<char>('A' + 24));
  EXPECT_EQ(row_text(24), std::string(80, ' '));
  // Column 40 was never labelled, so 0x4F can only come from the fill of the new row.
  EXPECT_EQ(screen.at(24, 40).attr, 0x4F);
}

TEST(VideoBios, ScrollStaysInsideItsWindow) {
  bios::reset_screen(25);
  label_rows();
  // Only the letters move: D goes from row 3 to row 2, E from row 4 to row 3, and row 4 gets a
  // blank. The R in column 0 and the letters of rows 1 and 5 have to stay.
  scroll_up(1, 0x07, 2, 1, 4, 1);  // column 1 of rows 2-4 only
  EXPECT_EQ(row_text(2, 0, 2), "RD");
  EXPECT_EQ(row_text(3, 0, 2), "RE");
  EXPECT_EQ(row_text(4, 0, 2), "R ");
  EXPECT_EQ(row_text(1, 0, 2), "RB");
  EXPECT_EQ(row_text(5, 0, 2), "RF");
}

TEST(VideoBios, ScrollWithCountZeroOrTheWholeHeightClears) {
  // A count equal to the height or beyond it leaves no row to move, so it has to end like 0, with
  // the whole window blank in the new attribute.
  for (const int lines : {0, 25, 200}) {
    bios::reset_screen(25);
    label_rows();
    scroll_up(lines, 0x17, 0, 0, 24, 79);
    for (int row = 0; row < 25; ++row) {
      EXPECT_EQ(row_text(row), std::string(80, ' ')) << lines << " row " << row;
      EXPECT_EQ(bios::screen().at(row, 0).attr, 0x17);
    }
  }
}

TEST(VideoBios, CursorShapeHidesWithBitFiveAndShowsWithout) {
  bios::reset_screen(25);
  VideoRegs hide;
  hide.ah = 0x01;
  hide.ch = 0x20;
  bios::video_interrupt(hide);
  EXPECT_FALSE(bios::screen().cursor_visible);
  // The cursor was hidden just before, so this call has to bring it back. CH 0x06 has bit 5 (0x20)
  // clear.
  VideoRegs show;
  show.ah = 0x01;
  show.ch = 0x06;
  show.cl = 0x07;
  bios::video_interrupt(show);
  EXPECT_TRUE(bios::screen().cursor_visible);
}

TEST(VideoBios, ChangesBumpTheGenerationAndReadsDoNot) {
  bios::reset_screen(25);
  // Taken after the reset, so that only the calls below can move it. The last check asks for a
  // larger number, not for a step of exactly one.
  const uint64_t before = bios::screen().generation;
  VideoRegs read;
  read.ah = 0x03;
  bios::video_interrupt(read);
  VideoRegs unknown;
  unknown.ah = 0x0E;
  bios::video_interrupt(unknown);
  EXPECT_EQ(bios::screen().generation, before);
  write_char('a', 0x07);
  EXPECT_GT(bios::screen().generation, before);
}

// The span expected as (first, last), and the cells written on a screen of
// light grey spaces: light grey themselves unless an attribute is given.
TEST(VideoBios, RowsLeftAtExitRunFromTheFirstTextDownToTheCursor) {
  struct Put {
    int row, col;
    uint8_t ch;
    uint8_t attr = 0x07;
  };
  // Attribute 0x10 has a background, so its space on row 4 counts as text. 0x8F has only the blink
  // bit above a black background, so the NUL on row 6 is blank and the span ends at row 4.
  const struct {
    const char* what;
    int cursor_row, cursor_col;
    int first, last;
    std::vector<Put> cells;
  } cases[] = {
      {"the cursor's row past its start", 3, 5, 3, 3, {{3, 0, 'a'}}},
      {"the cursor's row at its start", 3, 0, 1, 1, {{1, 0, 'a'}, {3, 0, 'b'}}},
      {"blank rows left out at the ends, kept between", 9, 0, 2, 5, {{2, 7, 'a'}, {5, 79, 'b'}}},
      {"a space on colour counts", 7, 3, 1, 4, {{1, 0, 'a'}, {4, 10, ' ', 0x10}, {6, 1, 0, 0x8F}}},
      {"a cursor below the screen's 25 rows", 40, 1, 24, 24, {{24, 0, 'a'}, {30, 0, 'z'}}},
      {"nothing but blanks", 12, 4, 0, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A screen of its own, filled directly and not through the BIOS. The array holds 50 rows
    // whatever `rows` says, so a cell can be put on row 30, below the 25 in use, where it must not
    // count.
    bios::TextScreen screen;
    screen.cursor_row = c.cursor_row;
    screen.cursor_col = c.cursor_col;
    for (const Put& put : c.cells) screen.cells[put.row][put.col] = {put.ch, put.attr};
    const bios::RowSpan span = bios::rows_left_at_exit(screen);
    EXPECT_EQ(span.first, c.first);
    // With no text the span is 0 to -1, so a loop from first to last runs no times.
    EXPECT_EQ(span.last, c.last);
  }
}

}  // namespace
