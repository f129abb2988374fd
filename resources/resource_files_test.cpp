// The resource files as the build makes them: every text that the program
// asks for is there and takes its arguments, and the menu and help screens
// offer the keys of their menus and fit an 80x25 screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "resources/screens.h"
#include "resources/string_file.h"
#include "resources/text_format.h"
#include "testing/bbs_fixture.h"

namespace resources {

namespace {

constexpr int16_t SLOT = 3;
constexpr char COLOR_CODE = '\003';
// Lengths without the closing NUL: format_text is given one more than this, and the result may
// have at most this many characters.
constexpr std::size_t PROMPT_MAX = 199;
constexpr std::size_t NOTICE_MAX = 99;
// A menu or help page with the prompt or pause below it fits 25 rows.
constexpr std::size_t PAGE_LINES = 22;

const std::string RESOURCE_DIR = KEL_BUILT_RESOURCE_DIR;
// The longest values a prompt can get: a 16-character network name and the
// highest node number.
const char LONGEST_NAME[] = "ABCDEFGHIJKLMNOP";
constexpr unsigned HIGHEST_NODE = 65535;

// Columns that the text takes on the screen. A colour code is two bytes and takes none, nor do
// line ends and form feeds: Ctrl-C, "2Hi" and CR LF give a width of 2.
std::size_t visible_width(const std::string& text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == COLOR_CODE) {
      ++i;
    } else if (text[i] != '\r' && text[i] != '\n' && text[i] != '\f') {
      ++width;
    }
  }
  return width;
}

// Colour codes that the terminal acts on: Ctrl-C and a digit 0-7.
bool colour_codes_usable(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != COLOR_CODE) continue;
    // A Ctrl-C as the last byte has no digit behind it, so it fails before the next byte is looked
    // at.
    if (i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '7') return false;
  }
  return true;
}

// A text with no conversion in it: every percent sign is doubled.
bool has_no_conversion(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 >= text.size() || text[i + 1] != '%') return false;
    // Steps over the second sign of a pair, so that it is not taken as the start of another. "%%d"
    // passes, while in "%%%" the third sign stands alone and fails.
    ++i;
  }
  return true;
}

class BuiltStringFile : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests never read texts from
  // a file that did not open.
  void SetUp() override { ASSERT_TRUE(file.open(SLOT, RESOURCE_DIR.c_str(), "KEL.STR")); }
  std::string text(int n) { return file.text(static_cast<int16_t>(n)); }

  StringFile file;
};

// Together with NOT_REQUESTED this covers 1 to 45 without overlap. A text that comes into use, or
// goes out of it, has to move between the two lists.
const std::vector<int> TEXTS_IN_USE = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                       16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29, 30, 32,
                                       33, 34, 35, 37, 38, 39, 40, 41, 42, 43, 44, 45};
const std::vector<int> NOT_REQUESTED = {1, 22, 23, 31, 36};

TEST_F(BuiltStringFile, HoldsEveryTextInUseInItsPlace) {
  for (const int n : TEXTS_IN_USE) {
    SCOPED_TRACE("text " + std::to_string(n));
    const std::string t = text(n);
    EXPECT_FALSE(t.empty());
    EXPECT_TRUE(colour_codes_usable(t));
    // One column less than the screen has, since a character in the last column can make a
    // terminal wrap.
    EXPECT_LE(visible_width(t), 79u);
  }
  // The unused numbers must read back empty, so a text entered under a wrong number shows up here.
  for (const int n : NOT_REQUESTED) EXPECT_EQ(text(n), "") << "text " << n;
}

TEST_F(BuiltStringFile, NodeAndNetworkPromptsTakeTheirArguments) {
  for (const int n : {2, 7, 19, 20}) {
    SCOPED_TRACE("text " + std::to_string(n));
    // Filled with the longest values, so a prompt that fits here fits with shorter ones too.
    const std::string prompt =
        format_text(text(n).c_str(), {HIGHEST_NODE, LONGEST_NAME}, PROMPT_MAX + 1);
    EXPECT_LE(prompt.size(), PROMPT_MAX);
    EXPECT_LE(visible_width(prompt), 79u);
    // Neither argument holds a percent sign, so one that is left comes from the text itself.
    EXPECT_EQ(prompt.find('%'), std::string::npos) << "a conversion was left: " << prompt;
    const auto node = prompt.find("65535");
    ASSERT_NE(node, std::string::npos);
    EXPECT_GT(prompt.find(LONGEST_NAME), node) << "node number first, then the name";
  }
  const std::string other = format_text(text(45).c_str(), {LONGEST_NAME}, PROMPT_MAX + 1);
  EXPECT_NE(other.find(LONGEST_NAME), std::string::npos);
  EXPECT_EQ(other.find('%'), std::string::npos) << other;
}

TEST_F(BuiltStringFile, NoticeNamesNetworkThenFileWithin99Characters) {
  // The arguments take 16 + 12 = 28 characters, the second being as long as a DOS name of 8 and 3
  // can be. That leaves 71 for the fixed words, with colour codes counted in.
  const std::string notice =
      format_text(text(32).c_str(), {LONGEST_NAME, "FBACKHDR.NET"}, NOTICE_MAX + 1);
  EXPECT_LE(notice.size(), NOTICE_MAX);
  EXPECT_EQ(notice.find('%'), std::string::npos) << notice;
  const auto name = notice.find(LONGEST_NAME);
  ASSERT_NE(name, std::string::npos);
  EXPECT_GT(notice.find("FBACKHDR.NET"), name);
}

TEST_F(BuiltStringFile, TextsShownAsTheyStandHoldNoConversion) {
  // Labels are formatted without arguments; 21 and 33 are not formatted at all.
  for (const int n : {4, 5, 6, 37, 38, 39, 40, 41, 42, 43, 44, 21, 33}) {
    EXPECT_TRUE(has_no_conversion(text(n))) << "text " << n << ": " << text(n);
  }
  // Formatting turns a doubled percent sign into one, but these two are shown without it and both
  // signs would appear. They may hold none at all.
  for (const int n : {21, 33}) EXPECT_EQ(text(n).find('%'), std::string::npos);
}

TEST_F(BuiltStringFile, InformationLabelsLineUpWithTheNetworkTypeLabel) {
  // The label the others have to match is 15 columns wide, counting the two blanks before its
  // colon.
  const std::size_t width = visible_width("Network Type  :");
  for (const int n : {4, 5, 6, 37, 38, 39, 40, 41, 42, 43, 44}) {
    // Measured after formatting, because a doubled percent sign takes two characters in the file
    // but one column on the screen.
    EXPECT_EQ(visible_width(format_text(text(n).c_str(), {})), width) << "text " << n;
  }
}

TEST_F(BuiltStringFile, BannerLinesShareOneWidth) {
  const std::size_t width = visible_width(text(8));
  for (int n = 9; n <= 18; ++n) EXPECT_EQ(visible_width(text(n)), width) << "text " << n;
  // The loop has tied the other banner lines to the width of text 8, so one check of the limit
  // does for them too.
  EXPECT_LE(width, 79u);
}

// ---- MENUS.KEL and HELP.KEL ----

struct ScreenFileContent {
  std::string bytes;
  SectionIndex index{};
};

ScreenFileContent load_screen_file(const char* name) {
  ScreenFileContent content;
  const auto bytes = fixture::read_file(RESOURCE_DIR + "/" + name);
  // A missing file leaves the bytes empty, and the caller has to check for that.
  if (bytes) content.bytes = *bytes;
  index_sections(reinterpret_cast<const uint8_t*>(content.bytes.data()), content.bytes.size(),
                 content.index);
  return content;
}

// The lines of section n, without their line ends.
std::vector<std::string> section_lines(const ScreenFileContent& file, int n) {
  const auto start = static_cast<std::size_t>(file.index[static_cast<std::size_t>(n)]);
  // A section ends at the next backquote or at Ctrl-Z. When neither follows, the search gives
  // npos, which std::min brings down to the end of the file.
  const std::size_t end = std::min(file.bytes.find_first_of("`\x1A", start), file.bytes.size());
  std::vector<std::string> lines;
  std::size_t at = start;
  while (at < end) {
    const std::size_t cr = file.bytes.find('\r', at);
    // Bytes after the last carriage return of the section are not a complete line and are left
    // out.
    if (cr == std::string::npos || cr >= end) break;
    lines.push_back(file.bytes.substr(at, cr - at));
    // Steps over CR and LF together, taking for granted that they come as a pair; the screen file
    // test checks that pairing over the file. A line feed without its CR stays inside a line,
    // where the same test looks for it.
    at = cr + 2;
  }
  return lines;
}

class BuiltScreenFile : public ::testing::TestWithParam<const char*> {};

TEST_P(BuiltScreenFile, HasSixSectionsOfCrLfLinesThatFitTheScreen) {
  const ScreenFileContent file = load_screen_file(GetParam());
  ASSERT_FALSE(file.bytes.empty());
  std::set<int32_t> offsets;
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE("section " + std::to_string(n));
    EXPECT_GT(file.index[static_cast<std::size_t>(n)], 0);
    offsets.insert(file.index[static_cast<std::size_t>(n)]);
    const auto lines = section_lines(file, n);
    EXPECT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), PAGE_LINES);
    for (const std::string& line : lines) {
      EXPECT_LE(visible_width(line), 79u) << line;
      EXPECT_TRUE(colour_codes_usable(line)) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << "a line feed without its carriage return";
    }
  }
  // A set drops repeats, so six entries mean that no two sections start at the same place.
  EXPECT_EQ(offsets.size(), 6u);
  // Written as i + 1 < size so that the byte after i can be read, and so that a size of 0 does not
  // wrap around as size - 1 would.
  for (std::size_t i = 0; i + 1 < file.bytes.size(); ++i) {
    if (file.bytes[i] == '\r') {
      ASSERT_EQ(file.bytes[i + 1], '\n') << "at byte " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Resources, BuiltScreenFile, ::testing::Values("MENUS.KEL", "HELP.KEL"),
                         [](const auto& param_info) {
                           // GoogleTest does not take a dot in a test name, so the names are cut
                           // to "MENU" and "HELP".
                           return std::string(param_info.param).substr(0, 4);
                         });

// The keys shown as "[K]" in a menu screen ("[Esc]" for Escape).
std::set<char> offered_keys(const std::vector<std::string>& lines) {
  std::set<char> keys;
  for (const std::string& line : lines) {
    // The line without its colour codes. A key is often coloured apart from its brackets, and
    // "[K]" could not be found with a code between them.
    std::string plain;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == COLOR_CODE) {
        ++i;
      } else {
        plain += line[i];
      }
    }
    for (std::size_t at = plain.find('['); at != std::string::npos; at = plain.find('[', at + 1)) {
      // Escape needs its own check: in "[Esc]" the third character is "s" and not a bracket, so
      // the test for a single key below passes it by.
      if (plain.compare(at, 5, "[Esc]") == 0) keys.insert('\033');
      if (at + 2 < plain.size() && plain[at + 2] == ']') keys.insert(plain[at + 1]);
    }
  }
  return keys;
}

TEST(BuiltMenus, EachMenuScreenOffersTheKeysOfItsMenu) {
  // The comparison works both ways: a key that the menu takes must be on the screen, and the
  // screen may show no other. Idle keys are taken out first, so menu 1 has to show just ?, Q, +, -
  // and Esc, and showing G there would fail.
  const struct {
    int section;
    std::string keys;
    std::string idle;  // accepted, but doing nothing yet
  } menus[] = {{0, "?QAGNSROIP+-\033", "A"}, {1, "?QPGNS+-\033", "PGNS"}, {2, "?QFS+-\033", ""},
               {3, "?QSP+-\033", ""},        {4, "?QV\033", ""},          {5, "?QOC\033", ""}};
  const ScreenFileContent file = load_screen_file("MENUS.KEL");
  for (const auto& menu : menus) {
    std::set<char> expected(menu.keys.begin(), menu.keys.end());
    for (const char idle : menu.idle) expected.erase(idle);
    EXPECT_EQ(offered_keys(section_lines(file, menu.section)), expected) << "menu " << menu.section;
  }
}

// The columns a screen line covers on the screen: from its first to its last
// character that shows, where a blank shows in every colour but slot 0 (a
// colour may have a background).
struct Columns {
  // Columns count from 0, and -1 means that nothing on the line shows.
  int first = -1;
  int last = -1;
  bool rule = false;  // nothing shows but the double line of a rule
};

// For example, two blanks in colour 1, then a blank and an "A" in colour 0, give first 0 and last
// 3: the coloured blanks count, while the one in column 2 does not.
Columns covered_columns(const std::string& line) {
  // The cast matters where char is signed: the byte CD is then negative and would never equal the
  // plain number 0xCD.
  constexpr char DOUBLE_LINE = static_cast<char>(0xCD);
  Columns columns;
  bool rule_only = true;
  // A line is taken to start in colour 0; a colour set on the line before does not carry over.
  char slot = '0';
  int column = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == COLOR_CODE) {
      // Takes the digit as the new colour and moves past it, so it does not count as a column.
      if (i + 1 < line.size()) slot = line[++i];
      continue;
    }
    if (line[i] == '\f') continue;
    if (line[i] != ' ' || slot != '0') {
      if (columns.first < 0) columns.first = column;
      columns.last = column;
      if (line[i] != DOUBLE_LINE) rule_only = false;
    }
    ++column;
  }
  // A line with nothing on it leaves rule_only true, so it also needs a column that shows before
  // it counts as a rule.
  columns.rule = rule_only && columns.first >= 0;
  return columns;
}

TEST(BuiltMenus, EveryLineOfAMenuStaysWithinItsRules) {
  const ScreenFileContent file = load_screen_file("MENUS.KEL");
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE("menu " + std::to_string(n));
    const auto lines = section_lines(file, n);
    Columns rules;
    // The first pass finds the rules and compares each with the one before it, so by the end the
    // last one stands for them all. The second pass can then hold the other lines to its edges.
    for (const std::string& line : lines) {
      const Columns columns = covered_columns(line);
      if (!columns.rule) continue;
      if (rules.rule) {
        EXPECT_EQ(columns.first, rules.first) << "the rules of a menu line up";
        EXPECT_EQ(columns.last, rules.last) << "the rules of a menu line up";
      }
      rules = columns;
    }
    // Without a rule both edges would still be -1 and the second pass would measure against
    // nothing, so the test stops here.
    ASSERT_TRUE(rules.rule) << "a menu screen has its rules";
    for (const std::string& line : lines) {
      const Columns columns = covered_columns(line);
      // An empty line has -1 as its first column and would fail the left edge, though it covers
      // nothing.
      if (columns.first < 0) continue;
      EXPECT_GE(columns.first, rules.first) << line;
      EXPECT_LE(columns.last, rules.last) << line;
    }
  }
}

}  // namespace

}  // namespace resources
