// The console presenter over a fake console: the regions of CHAR_INFO cells
// it writes, their glyphs and attributes, and the cursor.
#include "platform/windows/console_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/video_bios.h"

namespace {

// One recorded call of write_region. The cells lie row by row, so the cell at a row and column of
// the region is at row * width + column.
struct Region {
  SMALL_RECT rect;
  std::vector<CHAR_INFO> cells;
};

// The start values of -1 lie off the screen, so a test that expects a real position fails if the
// cursor was never placed.
struct Cursor {
  int row = -1;
  int col = -1;
  bool visible = false;
};

// Stands in for the console and records what the presenter sends: the regions pile up in the order
// written, while the cursor keeps just its last placing. Tests clear `regions` after the first
// show, so that what they count comes from the step under test.
class FakeConsole : public console_view::ConsoleOutput {
 public:
  void write_region(const std::vector<CHAR_INFO>& cells, SMALL_RECT rect) override {
    regions.push_back({rect, cells});
  }
  void place_cursor(int row, int col, bool visible) override { cursor = {row, col, visible}; }

  std::vector<Region> regions;
  Cursor cursor;
};

// The rectangle of the region written, shown as left,top-right,bottom when it
// is not the one expected.
testing::AssertionResult has_rect(const Region& region, const SMALL_RECT& expected) {
  const SMALL_RECT& r = region.rect;
  // SMALL_RECT is a plain Windows struct with no operator==, so its four edges are compared one by
  // one.
  if (r.Left == expected.Left && r.Top == expected.Top && r.Right == expected.Right &&
      r.Bottom == expected.Bottom)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "the region is " << r.Left << "," << r.Top << "-" << r.Right << "," << r.Bottom;
}

// The fixture shares its short name with the class under test, which the tests therefore write as
// console_view::Presenter. The text screen is one object reached through bios::screen(), not a
// member here, so its state would carry over from test to test without the reset in SetUp.
class Presenter : public testing::Test {
 protected:
  void SetUp() override { bios::reset_screen(25); }

  // Changes one cell as a program would and raises the generation with it. The presenter skips a
  // screen whose generation it has already shown, so a cell set without that step would go
  // unnoticed.
  void put(int row, int col, uint8_t ch, uint8_t attr) {
    auto& screen = bios::screen();
    screen.cells[row][col] = bios::Cell{ch, attr};
    ++screen.generation;
  }

  FakeConsole console;
};

TEST_F(Presenter, FirstShowWritesTheWholeScreenInOneRegion) {
  console_view::Presenter presenter(console, 25, 80);
  presenter.show(bios::screen());
  ASSERT_EQ(console.regions.size(), 1u);
  // The edges of a region are inclusive: 0 to 79 is 80 columns and 0 to 24 is 25 rows, hence the
  // 2000 cells.
  EXPECT_TRUE(has_rect(console.regions[0], SMALL_RECT{0, 0, 79, 24}));
  ASSERT_EQ(console.regions[0].cells.size(), 80u * 25u);
  EXPECT_EQ(console.regions[0].cells[0].Char.UnicodeChar, L' ');
  EXPECT_EQ(console.regions[0].cells[0].Attributes, 0x07);
}

TEST_F(Presenter, CellsKeepThePcAttributeAndShowTheirGlyph) {
  const struct {
    uint8_t ch;
    uint8_t attr;
    wchar_t glyph;
  } cases[] = {
      {'A', 0x1F, L'A'},        // bright white on blue
      {0x01, 0x0B, L'\u263A'},  // the smiling face
      {0x00, 0x07, L' '},       // a NUL shows blank
      {0xDB, 0x4E, L'\u2588'},  // the full block, yellow on red
      {0xCD, 0x70, L'\u2550'},  // double line, black on grey
      {'!', 0x8C, L'!'},        // blinking light red: a bright background
      {0xFE, 0xFF, L'\u25A0'},
  };
  for (const auto& c : cases) {
    const CHAR_INFO cell = console_view::console_cell(bios::Cell{c.ch, c.attr});
    // The cast to int makes a failure print the character's code; a uint8_t would come out as a
    // raw character, unreadable for 0x00 or 0x01.
    EXPECT_EQ(cell.Char.UnicodeChar, c.glyph) << int(c.ch);
    EXPECT_EQ(cell.Attributes, c.attr) << int(c.ch);
  }
}

TEST_F(Presenter, WritesOnlyTheChangedPartOfARow) {
  console_view::Presenter presenter(console, 25, 80);
  presenter.show(bios::screen());
  console.regions.clear();
  put(3, 5, 'x', 0x0E);
  put(3, 10, 'y', 0x8C);
  presenter.show(bios::screen());
  ASSERT_EQ(console.regions.size(), 1u);
  const Region& region = console.regions[0];
  // Columns 5 to 10 are six cells. The unchanged ones at 6 to 9 are written along with the two
  // changed ones, since a row has one span; 'y' at column 10 is therefore cell 10 - 5 = 5.
  EXPECT_TRUE(has_rect(region, SMALL_RECT{5, 3, 10, 3}));
  ASSERT_EQ(region.cells.size(), 6u);
  EXPECT_EQ(region.cells[0].Char.UnicodeChar, L'x');
  EXPECT_EQ(region.cells[0].Attributes, 0x0E);
  EXPECT_EQ(region.cells[5].Char.UnicodeChar, L'y');
  EXPECT_EQ(region.cells[5].Attributes, 0x8C);
}

TEST_F(Presenter, EachRunOfChangedRowsIsOneRegion) {
  console_view::Presenter presenter(console, 25, 80);
  presenter.show(bios::screen());
  console.regions.clear();
  put(2, 40, 'a', 0x07);
  put(3, 7, 'b', 0x07);
  put(7, 79, 'c', 0x07);
  put(24, 0, 'd', 0x07);
  presenter.show(bios::screen());
  ASSERT_EQ(console.regions.size(), 3u);
  // Rows 2 and 3 touch and so share a region, which takes the leftmost and rightmost change of
  // both: columns 7 to 40, 34 wide and two rows high. Rows 7 and 24 have unchanged neighbours and
  // stand alone.
  EXPECT_TRUE(has_rect(console.regions[0], SMALL_RECT{7, 2, 40, 3}));
  EXPECT_EQ(console.regions[0].cells.size(), 34u * 2u);
  EXPECT_TRUE(has_rect(console.regions[1], SMALL_RECT{79, 7, 79, 7}));
  EXPECT_TRUE(has_rect(console.regions[2], SMALL_RECT{0, 24, 0, 24}));
}

// A batch run's screen in the console's own colours (black on white here):
// all of it written anew, every cell in them, its glyph kept.
TEST_F(Presenter, InTheConsolesOwnColoursEveryCellHasThem) {
  constexpr WORD BLACK_ON_WHITE = 0xF0;
  console_view::Presenter presenter(console, 25, 80);
  put(1, 2, 'Q', 0x0A);
  presenter.show(bios::screen());
  console.regions.clear();
  // No cell and no generation changes between the two shows, so the full region that follows can
  // come from the switch of colours alone.
  presenter.show_in_own_colours(BLACK_ON_WHITE);
  presenter.show(bios::screen());
  ASSERT_EQ(console.regions.size(), 1u);
  EXPECT_TRUE(has_rect(console.regions[0], SMALL_RECT{0, 0, 79, 24}));
  for (const CHAR_INFO& cell : console.regions[0].cells) ASSERT_EQ(cell.Attributes, BLACK_ON_WHITE);
  // Row 1, column 2 of a region 80 cells wide.
  EXPECT_EQ(console.regions[0].cells[80 + 2].Char.UnicodeChar, L'Q');
  console.regions.clear();
  // The cell's own attribute 0x1F must give way too: the switch holds for later changes, not just
  // for the first full write.
  put(3, 4, 'x', 0x1F);
  presenter.show(bios::screen());
  ASSERT_EQ(console.regions.size(), 1u);
  EXPECT_EQ(console.regions[0].cells[0].Char.UnicodeChar, L'x');
  EXPECT_EQ(console.regions[0].cells[0].Attributes, BLACK_ON_WHITE);
}

TEST_F(Presenter, NothingIsWrittenWithoutAChange) {
  console_view::Presenter presenter(console, 25, 80);
  presenter.show(bios::screen());
  console.regions.clear();
  presenter.show(bios::screen());
  EXPECT_TRUE(console.regions.empty());
  // A new generation with the same cells (the cursor moved) writes no cells.
  bios::screen().cursor_col = 12;
  ++bios::screen().generation;
  presenter.show(bios::screen());
  EXPECT_TRUE(console.regions.empty());
  EXPECT_EQ(console.cursor.col, 12);
  // The same cell written again with the same glyph and colour is no change.
  put(0, 0, ' ', 0x07);
  // put raised the generation, so the presenter does look at the screen here; it is the comparison
  // of cells that finds nothing to write.
  presenter.show(bios::screen());
  EXPECT_TRUE(console.regions.empty());
}

TEST_F(Presenter, CursorFollowsTheScreenAndItsShape) {
  console_view::Presenter presenter(console, 25, 80);
  auto& screen = bios::screen();
  screen.cursor_row = 4;
  screen.cursor_col = 9;
  screen.cursor_visible = true;
  // Moving or hiding the cursor needs a new generation as well, or show would return before
  // placing it.
  ++screen.generation;
  presenter.show(screen);
  EXPECT_EQ(console.cursor.row, 4);
  EXPECT_EQ(console.cursor.col, 9);
  EXPECT_TRUE(console.cursor.visible);
  screen.cursor_visible = false;
  ++screen.generation;
  presenter.show(screen);
  EXPECT_FALSE(console.cursor.visible);
}

// The text of the cells of one row of a region.
std::string row_of(const Region& region, int row) {
  // Both edges belong to the region, hence the 1 added.
  const int width = region.rect.Right - region.rect.Left + 1;
  std::string text;
  for (int col = 0; col < width; ++col)
    text += static_cast<char>(
        region.cells[static_cast<std::size_t>(row * width + col)].Char.UnicodeChar);
  return text;
}

// Each case shows the screen at full size, shrinks the console, changes the screen while the
// message stands, then enlarges the console again. The one-line message is 37 characters, so at 30
// columns it breaks into lines of 16 and 20.
TEST_F(Presenter, AConsoleTooSmallShowsOneLineUntilItHoldsTheScreen) {
  const struct {
    int screen_rows;
    int rows;
    int columns;
    std::vector<std::string> message;
  } cases[] = {
      {25, 20, 80, {"kel needs 80x25; this window is 80x20"}},
      {25, 25, 60, {"kel needs 80x25; this window is 60x25"}},
      {50, 25, 80, {"kel needs 80x50; this window is 80x25"}},
      // Wrapped at words, never cut at the edge.
      {25, 10, 30, {"kel needs 80x25;", "this window is 30x10"}},
      {25, 5, 20, {"kel needs 80x25;", "this window is 20x5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.back());
    bios::reset_screen(c.screen_rows);
    put(0, 0, 'A', 0x1F);
    console.regions.clear();
    console_view::Presenter presenter(console, c.screen_rows, 80);
    presenter.show(bios::screen());
    presenter.resize(c.rows, c.columns);
    console.regions.clear();
    // The screen asks for a visible cursor, so the hidden one checked below is the message's
    // doing.
    bios::screen().cursor_visible = true;
    put(1, 1, 'B', 0x1F);
    presenter.show(bios::screen());
    ASSERT_EQ(console.regions.size(), 1u);
    const Region& message = console.regions[0];
    // The message region covers the whole window, 0,0-29,9 for 30 by 10, so its blanks also wipe
    // what the screen had left there.
    EXPECT_TRUE(has_rect(message, SMALL_RECT{0, 0, static_cast<SHORT>(c.columns - 1),
                                             static_cast<SHORT>(c.rows - 1)}));
    for (std::size_t row = 0; row < c.message.size(); ++row) {
      const std::string& expected = c.message[row];
      EXPECT_EQ(row_of(message, static_cast<int>(row)),
                expected + std::string(c.columns - expected.size(), ' '));
    }
    EXPECT_EQ(row_of(message, static_cast<int>(c.message.size())), std::string(c.columns, ' '))
        << "the screen is not shown";
    EXPECT_EQ(message.cells[0].Attributes, 0x07);
    EXPECT_FALSE(console.cursor.visible);
    EXPECT_TRUE(presenter.too_small());
    // Changes to the screen meanwhile write nothing.
    console.regions.clear();
    put(2, 2, 'C', 0x1F);
    presenter.show(bios::screen());
    EXPECT_TRUE(console.regions.empty());
    // Big enough again: the whole screen, and the cursor as the screen has it.
    presenter.resize(c.screen_rows, 80);
    // The generation is the one from the last show, so resize by itself must bring the full write.
    presenter.show(bios::screen());
    EXPECT_FALSE(presenter.too_small());
    ASSERT_EQ(console.regions.size(), 1u);
    EXPECT_TRUE(
        has_rect(console.regions[0], SMALL_RECT{0, 0, 79, static_cast<SHORT>(c.screen_rows - 1)}));
    // 'B' was put at row 1, column 1 while the console was too small; it must not be lost.
    EXPECT_EQ(console.regions[0].cells[80 + 1].Char.UnicodeChar, L'B');
    EXPECT_TRUE(console.cursor.visible);
  }
}

TEST_F(Presenter, ALargerConsoleShowsTheScreenAtItsTop) {
  console_view::Presenter presenter(console, 30, 100);
  presenter.show(bios::screen());
  ASSERT_EQ(console.regions.size(), 1u);
  // The region keeps the screen's size; columns 80 to 99 and rows 25 to 29 of the console get no
  // cells.
  EXPECT_TRUE(has_rect(console.regions[0], SMALL_RECT{0, 0, 79, 24}));
  EXPECT_FALSE(presenter.too_small());
}

TEST_F(Presenter, FiftyRowsAreShownOnAFiftyRowConsole) {
  // Replaces the 25 rows that SetUp gave the screen.
  bios::reset_screen(50);
  console_view::Presenter presenter(console, 50, 80);
  presenter.show(bios::screen());
  ASSERT_EQ(console.regions.size(), 1u);
  EXPECT_TRUE(has_rect(console.regions[0], SMALL_RECT{0, 0, 79, 49}));
}

TEST_F(Presenter, InvalidatedConsoleIsWrittenWhole) {
  console_view::Presenter presenter(console, 25, 80);
  presenter.show(bios::screen());
  console.regions.clear();
  // The screen has not changed since the last show, which would otherwise write nothing.
  presenter.invalidate();
  presenter.show(bios::screen());
  ASSERT_EQ(console.regions.size(), 1u);
  EXPECT_EQ(console.regions[0].cells.size(), 80u * 25u);
}

}  // namespace
