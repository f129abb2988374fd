// The screen files: finding sections by their header lines, and showing a
// section line by line through the terminal, stopped by Space.

#include "resources/screens.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "terminal/terminal.h"
#include "testing/bbs_fixture.h"
#include "testing/test_host.h"
#include "testing/test_screen.h"

namespace resources {

using term::PAUSE_TEXT;
using term::terminal;

namespace {

using namespace std::literals;

// Checks the offsets that index_sections computes and the exact bytes that showing a section sends
// to the display. index_of prefills the table with -1, so an entry that the scan failed to reset
// would show up as a mismatch. The display tests write a real file to a temporary directory, build
// its index and compare display::take_transcript with the expected text. Taking the transcript
// also empties it, so a comparison covers the output since the last take. Keys for the stop and
// pause cases are scripted before the section is shown.
SectionIndex index_of(const std::string& bytes) {
  SectionIndex index;
  index.fill(-1);
  index_sections(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), index);
  return index;
}

struct IndexCase {
  const char* name;
  std::string bytes;
  std::vector<std::pair<int, int32_t>> sections;  // every entry not listed is 0
};

class SectionIndexing : public ::testing::TestWithParam<IndexCase> {};

TEST_P(SectionIndexing, FindsTheTextAfterEachHeaderLine) {
  const SectionIndex index = index_of(GetParam().bytes);
  SectionIndex expected{};
  for (const auto& [number, offset] : GetParam().sections)
    expected[static_cast<std::size_t>(number)] = offset;
  EXPECT_EQ(index, expected);
}

// Offsets follow from counting bytes. In words_after_number the second mark is at 10 and its line
// feed at 21, so section 1 starts at 22. In bare_mark_is_section_0 the mark at 9 has no digits, so
// section 0 moves from 4 to 12. In header_without_line_feed_runs_on the carriage return does not
// end the header; the line feed at 18 does, giving 19. unfinished_header stores nothing because
// the data ends while digits are still being read.
INSTANTIATE_TEST_SUITE_P(
    Screens, SectionIndexing,
    ::testing::Values(
        IndexCase{"words_after_number", "`0\r\nMain\r\n`1 GC menu\r\nGroup\r\n", {{0, 4}, {1, 22}}},
        IndexCase{"bare_mark_is_section_0", "`0\r\nOld\r\n`\r\nNew\r\n", {{0, 12}}},
        IndexCase{"mark_then_letter_is_section_0", "`x\nA", {{0, 3}}},
        IndexCase{"later_header_wins", "`4\r\nFirst\r\n`4\r\nSecond\r\n", {{4, 15}}},
        IndexCase{"out_of_range_ignored", "`30\r\nX\r\n`99\r\nY\r\n`29\r\nZ\r\n", {{29, 21}}},
        IndexCase{"header_after_header", "`1\r\n`2\r\nTwo\r\n", {{1, 4}, {2, 8}}},
        IndexCase{"header_without_line_feed_runs_on", "`3 note\rstill note\nText", {{3, 19}}},
        IndexCase{"header_at_end_of_file", "`5 x", {{5, 4}}},
        IndexCase{"unfinished_header", "`5", {}}, IndexCase{"no_headers", "Just text\r\n", {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A gfiles directory with the screen files, the in-memory screen and the
// transcript of what the screen driver was given.
class ScreenFile : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    prefix = gfiles.path() + "/";
    screens.help_context = 0;
  }

  std::string path(const char* name) const { return gfiles.path() + "/" + name; }

  void write_menus(const std::string& bytes) {
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with what
    // it has.
    ASSERT_TRUE(fixture::write_file(path("MENUS.KEL"), bytes));
    ASSERT_EQ(build_section_index(prefix, "MENUS.KEL", screens.menus), SectionIndexResult::built);
    // Drops whatever was output earlier, so the next take holds only what the test shows.
    display::take_transcript();
  }

  // The transcript of section n of a menu file made of `bytes`.
  std::string shown(const std::string& bytes, int16_t n) {
    write_menus(bytes);
    show_section(path("MENUS.KEL").c_str(), screens.menus, n);
    return display::take_transcript();
  }

  fixture::TempDir gfiles;
  std::string prefix;  // the gfiles directory as a prefix
  ScreenFiles screens;
};

struct ShowCase {
  const char* name;
  std::string bytes;
  int16_t section;
  std::string expected;
};

class SectionShown : public ScreenFile, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(SectionShown, WritesItsCompletedLines) {
  // Starts from another colour, so that the return to colour 0 can be seen.
  terminal.select_color(2);
  EXPECT_EQ(shown(GetParam().bytes, GetParam().section), GetParam().expected);
  EXPECT_EQ(terminal.current_attribute, terminal.color_table[0]) << "back to colour 0";
}

const std::string TWO_MENUS = "`0\r\nMain\r\n`1 GC\r\nGroup\r\n";

// Sections 7 and 30 both resolve to offset 0, where the first byte is a mark, so nothing is shown.
// The empty section 1 starts at 4, which is the mark of section 2. In nul_ends_a_line the s suffix
// keeps the embedded NUL in the string; the NUL ends the line without reaching the display, so
// only the new line follows A. Literals are split after \x03 and \x1A because a hex escape would
// otherwise take in the digit or the C behind it.
INSTANTIATE_TEST_SUITE_P(
    Screens, SectionShown,
    ::testing::Values(ShowCase{"first_section", TWO_MENUS, 0, "Main\r\n"},
                      ShowCase{"header_words_not_shown", TWO_MENUS, 1, "Group\r\n"},
                      ShowCase{"last_line_without_cr_dropped", "`0\r\nOne\r\nTwo`1\r\n", 0,
                               "One\r\n"},
                      ShowCase{"absent_section_shows_nothing", TWO_MENUS, 7, ""},
                      ShowCase{"section_number_out_of_range", TWO_MENUS, 30, ""},
                      ShowCase{"empty_section", "`1\r\n`2\r\nTwo\r\n", 1, ""},
                      ShowCase{"section_after_empty_one", "`1\r\n`2\r\nTwo\r\n", 2, "Two\r\n"},
                      ShowCase{"ctrl_z_ends_section",
                               "`0\r\nA\r\nB\x1A"
                               "C\r\n",
                               0, "A\r\n"},
                      ShowCase{"line_feeds_alone_run_together", "`0\r\nA\nB\nC\r\n", 0, "ABC\r\n"},
                      ShowCase{"cr_alone_ends_a_line", "`0\rx\nA\rB\r", 0, "A\r\nB\r\n"},
                      ShowCase{"nul_ends_a_line", "`0\r\nA\0B\r\n"s, 0, "A\nB\r\n"},
                      ShowCase{"end_of_file_ends_section", "`0\r\nA\r\nB", 0, "A\r\n"},
                      ShowCase{"colour_codes_not_drawn",
                               "`0\r\n\x03"
                               "1Hi\x03"
                               "0\r\n",
                               0, "Hi\r\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ScreenFile, LongLinesAreShownWhole) {
  std::string line;
  // The 400 letters go out as 161, 161 and 78 plus the carriage return; the cycling alphabet would
  // reveal a lost or repeated piece.
  for (int i = 0; i < 400; ++i) line += static_cast<char>('a' + i % 26);
  EXPECT_EQ(shown("`0\r\n" + line + "\r\nNext\r\n", 0), line + "\r\nNext\r\n");
  // A colour code split by the piece boundary still selects its colour.
  start_screen(25);
  // The 160 x's and the \x03 fill the first 161-byte piece, so the digit 2 opens the next one.
  std::string coloured = std::string(160, 'x') +
                         "\x03"
                         "2" +
                         std::string(10, 'y');
  EXPECT_EQ(shown("`0\r\n" + coloured + "\r\n", 0),
            std::string(160, 'x') + std::string(10, 'y') + "\r\n");
  // The x's take two rows of 80 columns, so the first y stands at the start of row 2, counted from
  // 0.
  EXPECT_EQ(cell(2, 0).ch, 'y');
  EXPECT_EQ(cell(2, 0).attr, terminal.color_table[2]) << "the y after the code";
}

TEST_F(ScreenFile, SectionsBeyond64KilobytesAreFound) {
  std::string filler;
  while (filler.size() < 70000) filler += "A line of the first section, to fill the file.\r\n";
  const std::string bytes = "`0\r\nFirst\r\n" + filler + "`5 far\r\nFar away\r\n";
  write_menus(bytes);
  // "Far away" and its line end are the last 10 bytes.
  EXPECT_EQ(screens.menus[5], static_cast<int32_t>(bytes.size() - 10));
  // Such an offset would not fit in 16 bits, and the seek would land in the wrong place.
  EXPECT_GT(screens.menus[5], 65535);
  show_section(path("MENUS.KEL").c_str(), screens.menus, 5);
  EXPECT_EQ(display::take_transcript(), "Far away\r\n");
}

TEST_F(ScreenFile, SpaceStopsTheScreenAfterALineEnd) {
  keyboard::script(" ", true);
  // The stop takes effect after the O, so "ne" and the later lines do not appear. The new line is
  // not from complete_line, which returns before new_lines once stopped.
  EXPECT_EQ(shown("`0\r\nO\x03"
                  "3ne\r\nTwo\r\nThree\r\n",
                  0),
            "O\n");
  EXPECT_EQ(terminal.current_attribute, terminal.color_table[0]);
  EXPECT_EQ(keyboard::script_remaining(), 0u);
}

TEST_F(ScreenFile, OtherKeysAreSwallowedAndTheScreenGoesOn) {
  keyboard::script("x", true);
  EXPECT_EQ(shown("`0\r\nOne\r\nTwo\r\n", 0), "One\r\nTwo\r\n");
  EXPECT_EQ(keyboard::script_remaining(), 0u);
}

TEST_F(ScreenFile, MissingFileShowsNothingAtAll) {
  terminal.select_color(2);
  show_section(path("NONE.KEL").c_str(), screens.menus, 0);
  EXPECT_EQ(display::take_transcript(), "");
  EXPECT_EQ(terminal.current_attribute, terminal.color_table[2]) << "not even the colour code";
}

TEST_F(ScreenFile, IndexOfAMissingFileIsAllZero) {
  // A nonzero filling shows that the index is cleared even when the file cannot be opened.
  screens.menus.fill(7);
  EXPECT_EQ(build_section_index(prefix, "NONE.KEL", screens.menus), SectionIndexResult::not_found);
  EXPECT_EQ(screens.menus, SectionIndex{});
}

TEST_F(ScreenFile, WriteProtectedFileIsIndexed) {
  // With root's rights an open for writing would succeed on the 0444 file too, so the case would
  // prove nothing.
  if (!test_host::unix_permissions_enforced())
    GTEST_SKIP() << "root (or Windows) can write any file; the case needs a normal user";
  ASSERT_TRUE(fixture::write_file(path("HELP.KEL"), "`2\r\nTwo\r\n"));
  ASSERT_EQ(::chmod(path("HELP.KEL").c_str(), 0444), 0);
  EXPECT_EQ(build_section_index(prefix, "HELP.KEL", screens.help), SectionIndexResult::built);
  EXPECT_EQ(screens.help[2], 4);
}

TEST_F(ScreenFile, MenuScreenComesFromTheGfilesDirectory) {
  write_menus(TWO_MENUS);
  show_menu(screens, prefix, 1);
  EXPECT_EQ(display::take_transcript(), "Group\r\n");
}

TEST_F(ScreenFile, ExpertModeWritesABlankLineInsteadOfTheMenu) {
  write_menus(TWO_MENUS);
  show_menu_unless_expert(screens, prefix, false, 0);
  EXPECT_EQ(display::take_transcript(), "Main\r\n");
  show_menu_unless_expert(screens, prefix, true, 0);
  EXPECT_EQ(display::take_transcript(), "\n");
  // show_menu has no expert check of its own; the choice lies in show_menu_unless_expert.
  show_menu(screens, prefix, 0);
  EXPECT_EQ(display::take_transcript(), "Main\r\n");
}

TEST_F(ScreenFile, HelpScreenShowsTheCurrentMenusPageAndPauses) {
  ASSERT_TRUE(fixture::write_file(path("HELP.KEL"), "`0\r\nMain help\r\n`2\r\nNC help\r\n"));
  ASSERT_EQ(build_section_index(prefix, "HELP.KEL", screens.help), SectionIndexResult::built);
  display::take_transcript();
  screens.help_context = 2;
  keyboard::script("k");
  show_help_screen(screens, prefix);
  const std::string transcript = display::take_transcript();
  // One new line before the page, 7 characters of text and 2 of line end make the 10.
  EXPECT_EQ(transcript.substr(0, 10), "\nNC help\r\n");
  EXPECT_NE(transcript.find(PAUSE_TEXT), std::string::npos);
  EXPECT_EQ(transcript.back(), '\n');
  EXPECT_EQ(keyboard::script_remaining(), 0u) << "the pause took the key";
}

TEST_F(ScreenFile, HelpScreenWithoutHelpFileStillPauses) {
  screens.help.fill(0);
  keyboard::script("k");
  show_help_screen(screens, prefix);
  const std::string transcript = display::take_transcript();
  EXPECT_EQ(transcript.front(), '\n');
  EXPECT_NE(transcript.find(PAUSE_TEXT), std::string::npos);
  EXPECT_EQ(keyboard::script_remaining(), 0u);
}

}  // namespace

}  // namespace resources
