// The message of a window too small for the screen, in windows of every size.
#include "platform/too_small.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

std::string joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
  return text;
}

std::set<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> words;
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

TEST(TooSmall, FitsTheWindowWrappedAtWords) {
  const struct {
    int needed_rows;
    int columns;
    int rows;
    Lines lines;
  } cases[] = {
      {25, 80, 20, {"kel needs 80x25; this window is 80x20"}},
      {50, 80, 25, {"kel needs 80x50; this window is 80x25"}},
      {25, 37, 24, {"kel needs 80x25; this window is 37x24"}},  // just fits
      {25, 36, 24, {"kel needs 80x25;", "this window is 36x24"}},
      {25, 30, 10, {"kel needs 80x25;", "this window is 30x10"}},
      {25, 20, 5, {"kel needs 80x25;", "this window is 20x5"}},
      {25, 15, 5, {"kel needs", "80x25;", "this window is", "15x5"}},
      // Too few rows for the wrapped message: the short wording.
      {25, 30, 1, {"needs 80x25, has 30x1"}},
      {25, 16, 2, {"needs 80x25,", "has 16x2"}},
      {25, 12, 3, {"needs 80x25,", "has 12x3"}},
      // Not even that fits: whole words only, as many rows as there are.
      {25, 5, 1, {"needs"}},
      {25, 5, 3, {"needs", "has", "5x3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    EXPECT_EQ(too_small::message_lines(80, c.needed_rows, c.columns, c.rows), c.lines);
  }
}

// In every window up to 80x25: no line too long, no more lines than rows, no
// word cut; from 20x2 on, the whole message.
TEST(TooSmall, NeverCutsAWordInAnyWindow) {
  for (int columns = 1; columns <= 80; ++columns) {
    for (int rows = 1; rows <= 25; ++rows) {
      SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
      const std::string window = std::to_string(columns) + "x" + std::to_string(rows);
      const std::string full = "kel needs 80x25; this window is " + window;
      std::set<std::string> words = words_of(full);
      words.merge(words_of("needs 80x25, has " + window));
      const Lines lines = too_small::message_lines(80, 25, columns, rows);
      ASSERT_LE(lines.size(), static_cast<std::size_t>(rows));
      for (const std::string& line : lines) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(columns)) << line;
        EXPECT_FALSE(line.empty());
        for (const std::string& word : words_of(line)) EXPECT_EQ(words.count(word), 1u) << line;
      }
      if (columns >= 20 && rows >= 2) {
        EXPECT_EQ(joined(lines), full);
      }
    }
  }
}

}  // namespace
