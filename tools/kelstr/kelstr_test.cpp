// kelstr's reading of its sources: the escapes and UTF-8 characters of a text
// turned into the bytes kel shows, and the texts and screen lines it refuses.
// The files it writes are checked through the built program in
// resources/kelstr_test.cpp.

#include "tools/kelstr/kelstr.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace {

using namespace std::literals;

// Runs unescape over the whole text. The NUL given as stop character lets it go on to the end,
// because none of these texts holds a raw NUL; one that is written as an escape, as in "\0", does
// not stop it.
std::optional<std::string> unescaped(const std::string& text) {
  std::size_t at = 0;
  return kelstr::unescape({"test", 1}, text, at, '\0');
}

TEST(KelstrEscapes, EachEscapeStandsForItsByte) {
  // Where a digit follows byte 3, the expected literal is split in two: a C++ hex escape takes in
  // every hex digit after it, so "\x031" would be read as one character. The s suffix keeps the
  // lone NUL as a string of length 1, where a plain literal would give an empty one.
  const struct {
    std::string text;
    std::string bytes;
  } cases[] = {
      {"plain text", "plain text"},
      {"\\c1",
       "\x03"
       "1"},
      {"\\e[0m", "\x1B[0m"},
      {"\\f\\n\\r\\t", "\f\n\r\t"},
      {"\\\\ \\\" \\#", "\\ \" #"},
      {"\\101", "A"},
      {"\\0", "\0"s},
      {"\\377", "\xFF"},
      {"\\1234", "S4"},  // three octal digits at most
      {"\\x41", "A"},
      {"\\x4", "\x04"},
      {"\\x41B", "AB"},  // two hex digits at most
      {"\\xfF", "\xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto bytes = unescaped(c.text);
    // Ends the test before an empty optional could be dereferenced below.
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, c.bytes);
  }
}

// A refusal gives no bytes at all, not even those before the bad escape. "\400" is octal for 256,
// one more than a byte can hold; 9 is no octal digit; and a backslash at the end has nothing left
// to escape.
TEST(KelstrEscapes, UnknownOrCutShortEscapesAreRefused) {
  for (const std::string text : {"\\z", "\\400", "\\x", "\\xG1", "\\9", "at the end \\"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(unescaped(text).has_value());
  }
}

// The two escaped quotes become part of the text. The third, at index 10, is bare and ends it, so
// `at` must stand on that quote and not behind it, and " and more" stays unread.
TEST(KelstrEscapes, UnescapingStopsOnAnUnescapedStopCharacter) {
  const std::string text = "say \\\"hi\\\"\" and more";
  std::size_t at = 0;
  const auto bytes = kelstr::unescape({"test", 1}, text, at, '"');
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, "say \"hi\"");
  EXPECT_EQ(at, text.find("\" and"));
}

TEST(KelstrUtf8, CharactersBecomeThePcCharacterWithTheirGlyph) {
  // The bytes are those of code page 437: e acute, U+00E9, is two bytes in UTF-8 but the single
  // byte 0x82 there. The last case mixes an escape with a UTF-8 character in one text.
  const struct {
    std::string text;
    std::string bytes;
  } cases[] = {
      {"\xE2\x95\x90", "\xCD"},                  // double horizontal line
      {"\xC3\xA9t\xC3\xA9", "\x82t\x82"},        // e acute
      {"\xE2\x96\x91\xE2\x96\x88", "\xB0\xDB"},  // light shade, full block
      {"\\c1\xE2\x94\x80",
       "\x03"
       "1\xC4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto bytes = unescaped(c.text);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, c.bytes);
  }
}

TEST(KelstrUtf8, BrokenUtf8OrCharactersWithoutAPcGlyphAreRefused) {
  // 0xC3 opens a two-byte character, so a continuation byte from 0x80 to 0xBF has to follow it;
  // 0x29 is outside that range.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"euro sign, not on the PC", "\xE2\x82\xAC"},
      {"cut short at the end", "ab\xE2\x95"},
      {"a lone continuation byte", "\x80"},
      {"a continuation that is not one", "\xC3\x29"},
      {"four bytes, beyond the PC", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_FALSE(unescaped(c.text).has_value()) << c.name;
}

TEST(KelstrSource, TextsAreReadByNumberPastCommentsAndBlankLines) {
  // Carriage returns, leading blanks, a tab after the number, blanks behind the closing quote and
  // a last line without a line feed must all pass.
  const auto texts = kelstr::texts_from_source("kel_str.txt",
                                               "# the texts\r\n"
                                               "\r\n"
                                               "1 \"first\"\r\n"
                                               "  3\t\"\\c2third\\c0\"  \n"
                                               "32767 \"last\"");
  ASSERT_TRUE(texts.has_value());
  const std::map<int, std::string> expected = {{1, "first"},
                                               {3,
                                                "\x03"
                                                "2third\x03"
                                                "0"},
                                               {32767, "last"}};
  EXPECT_EQ(*texts, expected);
}

// One fault anywhere gives no map at all, so texts read before it are lost too. 32767 is the
// highest number taken, as the test above shows. The NUL is refused although its escape is valid,
// since a NUL ends a text in its record.
TEST(KelstrSource, FaultyTextLinesRefuseTheWholeSource) {
  const struct {
    const char* name;
    std::string source;
  } cases[] = {
      {"no number", "\"text\"\n"},
      {"number 0", "0 \"text\"\n"},
      {"number past 32767", "32768 \"text\"\n"},
      {"no quotes", "1 text\n"},
      {"no closing quote", "1 \"text\n"},
      {"something after the quote", "1 \"text\" more\n"},
      {"a NUL", "1 \"a\\0b\"\n"},
      {"the same number twice", "1 \"a\"\n1 \"b\"\n"},
      {"a bad line after good ones", "1 \"a\"\n2 \"\\q\"\n"},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(kelstr::texts_from_source("kel_str.txt", c.source).has_value()) << c.name;
}

TEST(KelstrSource, ScreenLinesEndInCrLfAndSectionHeadersStandAsWritten) {
  // The header line keeps its \c1 as four characters of plain source, while the same escape in the
  // line below becomes byte 3. The line that already ends in CR LF must not gain a second CR, and
  // the blank line stays as a line of its own.
  const auto bytes = kelstr::screen_file_from_source("menus.txt",
                                                     "# comment\n"
                                                     "`0 Main \\c1\n"
                                                     "\\c1Menu\xE2\x95\x90\r\n"
                                                     "\n");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes,
            "`0 Main \\c1\r\n\x03"
            "1Menu\xCD\r\n\r\n");
  // A backquote is taken at the start of a line; one further in refuses the source.
  EXPECT_FALSE(kelstr::screen_file_from_source("menus.txt", "`0\nsee `1\n").has_value());
}

}  // namespace
