// Console key events as DOS keyboard bytes.
#include "platform/windows/console_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_key_bytes.h"

namespace {

using keytest::ext;

// Builds a key press as the console would report it. The scan code stays 0, so the expected bytes
// must follow from the virtual key, the character, the modifiers and the repeat count.
KEY_EVENT_RECORD key(WORD virtual_key, wchar_t ch, DWORD modifiers = 0, WORD repeat = 1) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = TRUE;
  event.wRepeatCount = repeat;
  event.wVirtualKeyCode = virtual_key;
  event.uChar.UnicodeChar = ch;
  event.dwControlKeyState = modifiers;
  return event;
}

// Several rows differ in one input to pin down which one decides. Tab carries the same character
// with and without Shift, yet Shift makes it an extended key. Alt-X carries an 'x' that must not
// be typed, while right Alt together with left Ctrl is AltGr and types its '@'. Del is extended in
// spite of its character 0x7F.
TEST(ConsoleKeys, EveryKindOfKeyBecomesItsDosBytes) {
  const struct {
    const char* what;
    KEY_EVENT_RECORD event;
    // A std::string rather than a C string, because an extended key begins with a 0 byte that
    // would end the latter. Up with a repeat count of 3 is therefore six bytes, all of them
    // compared.
    std::string bytes;
  } cases[] = {
      {"letter", key('A', L'a'), "a"},
      {"upper-case letter", key('A', L'A', SHIFT_PRESSED), "A"},
      {"Enter", key(VK_RETURN, L'\r'), "\r"},
      {"Backspace", key(VK_BACK, L'\b'), "\b"},
      {"Escape at once", key(VK_ESCAPE, 0x1B), "\x1b"},
      {"Tab", key(VK_TAB, L'\t'), "\t"},
      {"Ctrl-C is a key", key('C', 0x03, LEFT_CTRL_PRESSED), "\x03"},
      {"Ctrl-O", key('O', 0x0F, RIGHT_CTRL_PRESSED), "\x0f"},
      {"Up", key(VK_UP, 0), ext(0x48)},
      {"Down", key(VK_DOWN, 0), ext(0x50)},
      {"Left", key(VK_LEFT, 0), ext(0x4B)},
      {"Right", key(VK_RIGHT, 0), ext(0x4D)},
      {"Home", key(VK_HOME, 0), ext(0x47)},
      {"End", key(VK_END, 0), ext(0x4F)},
      {"PgUp", key(VK_PRIOR, 0), ext(0x49)},
      {"PgDn", key(VK_NEXT, 0), ext(0x51)},
      {"Ins", key(VK_INSERT, 0), ext(0x52)},
      {"Del, whatever character comes with it", key(VK_DELETE, 0x7F), ext(0x53)},
      {"keypad 5 without NumLock", key(VK_CLEAR, 0), ext(0x4C)},
      {"Shift-Tab", key(VK_TAB, L'\t', SHIFT_PRESSED), ext(0x0F)},
      {"F1", key(VK_F1, 0), ext(0x3B)},
      {"F10", key(VK_F10, 0), ext(0x44)},
      {"F11", key(VK_F11, 0), ext(0x85)},
      {"F12", key(VK_F12, 0), ext(0x86)},
      {"Shift-F1", key(VK_F1, 0, SHIFT_PRESSED), ext(0x54)},
      {"Ctrl-F12", key(VK_F12, 0, LEFT_CTRL_PRESSED), ext(0x8A)},
      {"Alt-X", key('X', L'x', LEFT_ALT_PRESSED), ext(0x2D)},
      {"Alt-1 without a character", key('1', 0, RIGHT_ALT_PRESSED), ext(0x78)},
      {"AltGr types its character", key('Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), "@"},
      {"a character of code page 437", key(0, L'\u00E9'), "\x82"},
      {"a box-drawing character", key(0, L'\u2554'), "\xC9"},
      {"a character the PC has not", key(0, L'\u20AC'), ""},
      {"Shift alone", key(VK_SHIFT, 0, SHIFT_PRESSED), ""},
      {"Ctrl alone", key(VK_CONTROL, 0, LEFT_CTRL_PRESSED), ""},
      {"Up held down", key(VK_UP, 0, 0, 3), ext(0x48) + ext(0x48) + ext(0x48)},
      {"letter held down", key('K', L'k', 0, 2), "kk"},
  };
  for (const auto& c : cases) {
    // The row's description is printed on failure, and the remaining rows still run.
    EXPECT_EQ(console_keys::decode_console_key(c.event), c.bytes) << c.what;
  }
}

// The console reports a release as an event of its own with the same key, so decoding it too would
// double every keystroke. The repeat count stays 1 here, which leaves bKeyDown as the only reason
// for an empty result.
TEST(ConsoleKeys, AReleasedKeyIsNoKey) {
  KEY_EVENT_RECORD event = key('A', L'a');
  event.bKeyDown = FALSE;
  EXPECT_EQ(console_keys::decode_console_key(event), "");
  // The same for a key without a character, which is recognised by its virtual key.
  event = key(VK_UP, 0);
  event.bKeyDown = FALSE;
  EXPECT_EQ(console_keys::decode_console_key(event), "");
}

}  // namespace
