// Curses' own key codes, decoded into DOS keyboard bytes.
#include "platform/posix/curses_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/test_key_bytes.h"

namespace {

using keytest::ext;
using keytest::hex;

// Runs a table of curses codes through decode_curses_key and expects the listed DOS bytes, empty
// for codes that are no key.
TEST(KeyDecode, CursesKeyCodes) {
  const struct {
    int code;
    // An extended key starts with a 0 byte; a C string would end there and look like the empty
    // result for KEY_RESIZE.
    std::string dos;
  } cases[] = {
      {KEY_UP, ext(0x48)},    {KEY_DOWN, ext(0x50)},  {KEY_LEFT, ext(0x4B)},
      {KEY_RIGHT, ext(0x4D)}, {KEY_HOME, ext(0x47)},  {KEY_END, ext(0x4F)},
      {KEY_PPAGE, ext(0x49)}, {KEY_NPAGE, ext(0x51)}, {KEY_IC, ext(0x52)},
      {KEY_DC, ext(0x53)},    {KEY_F(1), ext(0x3B)},  {KEY_F(10), ext(0x44)},
      {KEY_F(11), ext(0x85)}, {KEY_F(12), ext(0x86)}, {KEY_F(13), ext(0x54)},
      {KEY_A1, ext(0x47)},    {KEY_C3, ext(0x51)},    {KEY_BTAB, ext(0x0F)},
      {KEY_BACKSPACE, "\b"},  {KEY_ENTER, "\r"},      {KEY_RESIZE, ""},
      {KEY_MOUSE, ""},
  };
  for (const auto& c : cases) {
    // A mismatch names the code and the remaining rows still run.
    EXPECT_EQ(hex(curses_keys::decode_curses_key(c.code)), hex(c.dos)) << c.code;
  }
}

}  // namespace
