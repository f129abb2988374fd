// The formatter of the string file's texts: printf results for the
// conversions it accepts, literal text for everything it must not act on, and
// results that never pass the length they are cut to.

#include "resources/text_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace resources {

namespace {

struct FormatCase {
  const char* name;
  const char* format;
  std::vector<FormatArg> args;
  std::string expected;
};

std::string format_case(const FormatCase& c, std::size_t max_length = 255) {
  return format_text(c.format, c.args.data(), c.args.size(), max_length);
}

class Formatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatting, GivesTheExpectedText) {
  EXPECT_EQ(format_case(GetParam()), GetParam().expected);
}

// What the texts of KEL.STR hold and what printf makes of it.
INSTANTIATE_TEST_SUITE_P(
    Conversions, Formatting,
    ::testing::Values(
        FormatCase{"prompt", "@%u %s Main", {1u, "WWIVnet"}, "@1 WWIVnet Main"},
        FormatCase{"signed_node", "%d/%i", {-3, 12}, "-3/12"},
        FormatCase{"widths", "%5d|%-5d|%05d", {42, 42, 42}, "   42|42   |00042"},
        FormatCase{"signs", "%+d % d %+d", {5, 5, -5}, "+5  5 -5"},
        FormatCase{"bases", "%x %X %#x %o %#o", {255, 255, 255, 8, 8}, "ff FF 0xff 10 010"},
        FormatCase{"precision", "%.3d|%.0d|%8.3d", {7, 0, -7}, "007||    -007"},
        FormatCase{"short", "%hd %hu", {70000, -1}, "4464 65535"},
        FormatCase{"long", "%ld %lu", {-5L, 5L}, "-5 5"},
        FormatCase{"character", "[%c][%3c]", {65, 66}, "[A][  B]"},
        FormatCase{"text_precision", "%.2s|%5.1s|%-4s|", {"abc", "xyz", "ab"}, "ab|    x|ab  |"},
        FormatCase{"percent", "100%% %%d", {1}, "100% %d"},
        FormatCase{"star_width", "%*d|%-*d|", {4, 7, 3, 8}, "   7|8  |"},
        FormatCase{"octal_zero", "%#o %#x", {0, 0}, "0 0"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Texts come from a file: nothing in them may reach past the arguments passed.
INSTANTIATE_TEST_SUITE_P(
    Hostile, Formatting,
    ::testing::Values(FormatCase{"count_store", "%s%s%n", {"a"}, "a%s%n"},
                      FormatCase{"count_store_alone", "%n%d", {9}, "%n9"},
                      FormatCase{"no_arguments", "%d and %s", {}, "%d and %s"},
                      FormatCase{"text_for_number", "%d|%c", {"x", "y"}, "%d|%c"},
                      FormatCase{"number_for_text", "%s", {5}, "%s"},
                      // Each conversion keeps its own argument, as in printf.
                      FormatCase{"wrong_kind_keeps_places", "%s %d", {"net", "x"}, "net %d"},
                      FormatCase{"unknown_conversion", "%f %p %d", {3}, "%f %p 3"},
                      FormatCase{"star_without_argument", "%*d", {}, "%*d"},
                      FormatCase{"star_of_text", "%*d", {"x", 1}, "%*d"},
                      FormatCase{"trailing_percent", "abc%", {1}, "abc%"},
                      FormatCase{"unfinished", "%-0", {1}, "%-0"},
                      FormatCase{"length_without_type", "%l", {1}, "%l"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(FormatLimits, HugeWidthsAndPrecisionsStopAtTheLimit) {
  const std::string blanks(99, ' ');
  const FormatCase cases[] = {
      {"width", "%999999999d", {1}, blanks},
      {"left_width", "%-999999999d", {1}, "1" + std::string(98, ' ')},
      {"precision", "%.999999999d", {1}, std::string(99, '0')},
      {"width_beyond_int", "%2147483648d", {1}, blanks},
      {"text_width", "%999999999s", {"x"}, blanks},
      {"star_width", "%*d", {INT_MAX, 1}, blanks},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_case(c, 99), c.expected) << c.name;
  }
}

TEST(FormatLimits, ResultsAreCutAtTheMaximumLength) {
  const std::string name(40, 'N');
  EXPECT_EQ(format_text("abcdef", {}, 3), "abc");
  EXPECT_EQ(format_text("%s!", {name.c_str()}, 10), std::string(10, 'N'));
  EXPECT_EQ(format_text("%5d", {1}, 2), "  ");
  EXPECT_EQ(format_text("abc", {}, 0), "");
  EXPECT_EQ(format_text("%s %s", {name.c_str(), name.c_str()}, 99).size(), 81u);
  EXPECT_EQ(format_text(nullptr, {1}), "");
}

// The integer conversions agree with the C library's printf for values at the
// edges of each length.
TEST(FormatAgainstPrintf, IntegerConversionsMatch) {
  const char* formats[] = {"%d",  "%5d", "%-5d|", "%05d", "%+d",   "% d",     "%x",
                           "%#X", "%o",  "%#o",   "%.3d", "%8.3d", "%-8.3x|", "%u",
                           "%hd", "%hu", "%hx",   "%i",   "%+.0d", "%#.0o"};
  const int values[] = {0, 1, -1, 42, 65535, -32768, 70000, INT_MAX, INT_MIN};
  for (const char* format : formats) {
    for (const int value : values) {
#ifdef _WIN32
      // The C library of Windows leaves out the 0 that the # flag demands.
      if (std::string_view(format) == "%#.0o" && value == 0) continue;
#endif
      char expected[64];
      std::snprintf(expected, sizeof expected, format, value);
      EXPECT_EQ(format_text(format, {value}), expected) << format << " of " << value;
    }
  }
  const long long_values[] = {0L, -1L, LONG_MAX, LONG_MIN};
  for (const char* format : {"%ld", "%lu", "%lx", "%15lo"}) {
    for (const long value : long_values) {
      char expected[64];
      std::snprintf(expected, sizeof expected, format, value);
      EXPECT_EQ(format_text(format, {value}), expected) << format << " of " << value;
    }
  }
}

}  // namespace

}  // namespace resources
