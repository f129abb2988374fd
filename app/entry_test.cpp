/*
 * Tests switch recognition on made-up argument lists and the fixed layout of the build stamp; no
 * Program is needed for either.
 */
#include "app/entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace app {

namespace {

// Puts a program name in front because scan_switch starts at index 1; the list is taken by value,
// so the caller's stays unchanged.
bool scan(std::vector<const char*> args, char letter) {
  args.insert(args.begin(), "kel");
  return scan_switch(static_cast<int>(args.size()), args.data(), letter);
}

TEST(ScanSwitch, MatchesASwitchCharacterAndTheLetterInEitherCase) {
  struct Case {
    std::vector<const char*> args;
    char letter;
    bool found;
  };
  // "/BF" fails for F because only the character after the switch sign counts. "/" with '\0' must
  // not match the string's own terminator.
  const Case cases[] = {
      {{"/F"}, 'F', true},   {{"\\f"}, 'F', true},      {{"+F"}, 'F', true},
      {{"-f"}, 'F', true},   {{"#F"}, 'F', true},       {{"/fooBAR"}, 'F', true},
      {{"*F"}, 'F', false},  {{"F"}, 'F', false},       {{"/"}, 'F', false},
      {{""}, 'F', false},    {{"/S", "/P"}, 'P', true}, {{"/S", "/P"}, 'F', false},
      {{"/?"}, '?', true},   {{"?"}, '?', false},       {{".1", "-s", "/f"}, 'S', true},
      {{"/BF"}, 'F', false}, {{"/"}, '\0', false},      {{}, 'F', false},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets keep an empty argument visible in a failure message.
    for (const char* a : c.args) shown += std::string("[") + a + "]";
    EXPECT_EQ(scan(c.args, c.letter), c.found) << shown << " letter " << c.letter;
  }
}

TEST(ScanSwitch, ProgramNameIsNoSwitch) {
  const char* args[] = {"/F"};
  EXPECT_FALSE(scan_switch(1, args, 'F'));
}

TEST(BuildStamp, HasMonthTwoDigitDayYearAndTime) {
  const std::string stamp = BUILD_STAMP;
  // 11 characters of date, 2 of separator and 8 of time; stops here on a mismatch, before the
  // fixed positions below are read.
  ASSERT_EQ(stamp.size(), 21u) << stamp;
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(stamp[0])));
  // A digit even on days 1 to 9, whose blank becomes '0'.
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[4])));
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[5])));
  EXPECT_EQ(stamp.substr(11, 2), ", ");
  EXPECT_EQ(stamp[15], ':');
  EXPECT_EQ(stamp[18], ':');
}

}  // namespace

}  // namespace app
