// kelstr, the maker of the resource files: the bytes it writes from a source,
// and the sources it refuses rather than write a file the program would
// misread.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "resources/string_file.h"
#include "testing/bbs_fixture.h"

namespace resources {

namespace {

using namespace std::literals;

// Runs the built kelstr as a separate program in a temporary directory, so the tests see what a
// build would see: an exit code, the error output and the file written.
class Kelstr : public ::testing::Test {
 protected:
  // Runs kelstr on `source`; the output file's bytes, or nothing when it failed.
  std::optional<std::string> run(const std::string& mode, const std::string& source,
                                 std::vector<std::string> options = {}) {
    const std::string input = dir.path() + "/source.txt";
    const std::string output = dir.path() + "/OUT.BIN";
    // A test may call run several times with the same two paths. Without this, a run that wrote
    // nothing could hand back the bytes of the run before it.
    std::remove(output.c_str());
    EXPECT_TRUE(fixture::write_file(input, source));
    std::vector<std::string> args = {mode, input, output};
    args.insert(args.end(), options.begin(), options.end());
    last = fixture::run_program(fixture::bin_dir() + "/kelstr", args, dir.path(), "");
    if (last.exit_code != 0) return std::nullopt;
    return fixture::read_file(output);
  }

  fixture::TempDir dir;
  // The latest run, kept after run returns so that a test can look at the exit code or show the
  // error output.
  fixture::RunResult last;
};

TEST_F(Kelstr, WritesAPlainStringFileWithEmptyRecordsForMissingNumbers) {
  const auto bytes = run("strings",
                         "# a comment\n"
                         "2 \"A\\c1B\"\n"
                         "\n"
                         "   4\t\"\\\\ \\\" \\101\\x42 \xE2\x95\x90\"  \n");
  ASSERT_TRUE(bytes) << last.err;
  // Text 4 with its escapes resolved: a backslash, a quote, octal 101 as "A", hex 42 as "B", and
  // the UTF-8 double line as the single PC byte CD. That makes 8 characters.
  const std::string text4 = "\\ \" AB \xCD";
  // With no --record-length given, the record fits the longest text and its NUL: 8 + 1 = 9 bytes.
  const int record = static_cast<int>(text4.size()) + 1;
  std::string expected = "\xFF\xFF"s + static_cast<char>(record);
  // The source has no number 1, but text n is found by its position, so an empty record has to
  // hold the place.
  expected += std::string(static_cast<std::size_t>(record), '\0');
  // The escape \c1 becomes Ctrl-C and the digit 1. The literal is split there because C++ would
  // otherwise read the digits that follow as part of the hex escape. The text takes 4 bytes and 5
  // NULs fill the record.
  expected +=
      "A\x03"
      "1B" +
      std::string(static_cast<std::size_t>(record) - 4, '\0');
  expected += std::string(static_cast<std::size_t>(record), '\0');
  expected += text4 + '\0';
  EXPECT_EQ(*bytes, expected);
}

TEST_F(Kelstr, ScrambledFileReadsBackThroughTheStringFile) {
  const auto bytes = run("strings", "1 \"One\"\n3 \"\\c2Three\"\n",
                         {"--record-length", "20", "--scramble", "0x7F"});
  ASSERT_TRUE(bytes) << last.err;
  // The highest number used is 3, so there are three records, with number 2 among them though the
  // source leaves it out: 7 + 60 = 67 bytes.
  ASSERT_EQ(bytes->size(), 7u + 3u * 20u);
  // 0x14 is the record length of 20 and 0x7F the key. The s suffix keeps the length of the
  // literal, which begins with a NUL and would otherwise be taken as empty.
  EXPECT_EQ(bytes->substr(0, 7), "\x00\xFF\xFF\x00\x14\x7F\x00"s);
  EXPECT_EQ(bytes->at(7), static_cast<char>('O' ^ 0x7F));
  StringFile file;
  ASSERT_TRUE(file.open(2, dir.path().c_str(), "OUT.BIN"));
  EXPECT_EQ(file.text(1), "One");
  EXPECT_EQ(file.text(2), "");
  EXPECT_EQ(file.text(3),
            "\003"
            "2Three");
}

TEST_F(Kelstr, RefusesSourcesThatWouldMakeABadStringFile) {
  // Key 66 is the letter B, which would scramble to NUL and end "ABC" after its first letter when
  // read back. 32768 is one more than a signed 16-bit text number can hold. The broken UTF-8 case
  // has two bytes of a three-byte character.
  const struct {
    const char* name;
    std::string source;
    std::vector<std::string> options;
  } cases[] = {
      {"unknown escape", "1 \"\\q\"\n", {}},
      {"number twice", "1 \"a\"\n1 \"b\"\n", {}},
      {"number 0", "0 \"a\"\n", {}},
      {"number too high", "32768 \"a\"\n", {}},
      {"no quotes", "1 text\n", {}},
      {"unclosed quote", "1 \"text\n", {}},
      {"words after the text", "1 \"a\" b\n", {}},
      {"NUL in a text", "1 \"a\\0b\"\n", {}},
      {"longer than the record", "1 \"abc\"\n", {"--record-length", "2"}},
      {"longer than 127", "1 \"" + std::string(128, 'x') + "\"\n", {}},
      {"key byte in a text", "1 \"ABC\"\n", {"--scramble", "66"}},
      {"no PC character", "1 \"\xE2\x82\xAC\"\n", {}},
      {"broken UTF-8", "1 \"\xE2\x95\"\n", {}},
      {"record length 128", "1 \"a\"\n", {"--record-length", "128"}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(run("strings", c.source, c.options)) << c.name;
    // Missing bytes alone could also mean a run that ended well but left no file, so the exit code
    // is checked by itself.
    EXPECT_NE(last.exit_code, 0) << c.name;
  }
}

TEST_F(Kelstr, ScreenLinesEndInCrLfAndCommentsAreLeftOut) {
  // 80 columns is the widest line accepted. The two colour codes add 4 bytes to the output but no
  // columns.
  const std::string wide = "\\c1" + std::string(80, 'w') + "\\c0";
  // Only an unescaped # at the start of a line makes a comment. The line that already ends in CR
  // LF must not get a second CR, and the last line gets its line end though the source has none.
  const auto bytes = run("screens",
                         "# about this file\n"
                         "`0 Main\n"
                         "\\fTitle \\c2\xE2\x95\x90\\c0\n"
                         "\n"
                         "\\# not a comment\r\n" +
                             wide + "\n" + "`1\n" + "last");
  ASSERT_TRUE(bytes) << last.err;
  EXPECT_EQ(*bytes,
            "`0 Main\r\n\fTitle \x03"
            "2\xCD\x03"
            "0\r\n\r\n# not a comment\r\n\x03"
            "1" +
                std::string(80, 'w') +
                "\x03"
                "0\r\n`1\r\nlast\r\n");
}

TEST_F(Kelstr, RefusesScreenLinesThatWouldBreakTheSections) {
  // A backquote starts a section and Ctrl-Z ends the text, so either one inside a line would cut
  // its section short. \x60 is a backquote too, which shows that the escaped form is refused like
  // the plain one. 81 columns is one more than the widest line accepted.
  const struct {
    const char* name;
    std::string source;
  } cases[] = {
      {"backquote in a line", "`0\nsee `1 here\n"},
      {"escaped backquote", "`0\n\\x60\n"},
      {"ctrl-z", "`0\nend\\x1Ahere\n"},
      {"carriage return", "`0\nA\\rB\n"},
      {"81 columns", "`0\n" + std::string(81, 'x') + "\n"},
      {"unknown escape", "`0\n\\z\n"},
  };
  for (const auto& c : cases) EXPECT_FALSE(run("screens", c.source)) << c.name;
}

}  // namespace

}  // namespace resources
