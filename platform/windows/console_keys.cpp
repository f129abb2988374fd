/*
 * Turns one Windows key event into the bytes a DOS program reads. A press is tried first as an
 * extended key, then as Alt with a letter or digit, and last as the character the console
 * supplies; the first that fits wins. Scan codes and character bytes come from key_decode, so this
 * code only sorts events by virtual key and modifiers. It keeps no state between events.
 */
#include "platform/windows/console_keys.h"

#include "platform/key_decode.h"

namespace console_keys {
namespace {

constexpr DWORD ALT = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD CTRL = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

// Ctrl is tested first, so Ctrl with Shift gives the Ctrl code. `n` runs from 1 to 12.
uint8_t function_scan(int n, DWORD modifiers) {
  if (modifiers & CTRL) return key_decode::control_function_key_scan(n);
  if (modifiers & SHIFT_PRESSED) return key_decode::shifted_function_key_scan(n);
  return key_decode::function_key_scan(n);
}

// The extended keys, known by their virtual key whatever character the
// console puts beside them.
uint8_t extended_scan(WORD virtual_key, DWORD modifiers) {
  switch (virtual_key) {
    case VK_UP:
      return key_decode::SCAN_UP;
    case VK_DOWN:
      return key_decode::SCAN_DOWN;
    case VK_LEFT:
      return key_decode::SCAN_LEFT;
    case VK_RIGHT:
      return key_decode::SCAN_RIGHT;
    case VK_HOME:
      return key_decode::SCAN_HOME;
    case VK_END:
      return key_decode::SCAN_END;
    case VK_PRIOR:
      return key_decode::SCAN_PGUP;
    case VK_NEXT:
      return key_decode::SCAN_PGDN;
    case VK_INSERT:
      return key_decode::SCAN_INS;
    case VK_DELETE:
      return key_decode::SCAN_DEL;
    case VK_CLEAR:
      return key_decode::SCAN_CENTER;
    case VK_TAB:
      // Plain Tab returns 0, "not extended", and so goes on to be read as its character.
      return (modifiers & SHIFT_PRESSED) ? key_decode::SCAN_BACK_TAB : 0;
    default:
      break;
  }
  if (virtual_key >= VK_F1 && virtual_key <= VK_F12)
    return function_scan(virtual_key - VK_F1 + 1, modifiers);
  return 0;
}

// Alt with a letter or digit, as the PC keyboard reports it. Right Alt with
// Ctrl is AltGr, which types a character of its own.
std::string alt_key(WORD virtual_key, DWORD modifiers) {
  if (!(modifiers & ALT) || (modifiers & CTRL)) return {};
  const bool letter = virtual_key >= 'A' && virtual_key <= 'Z';
  const bool digit = virtual_key >= '0' && virtual_key <= '9';
  if (!letter && !digit) return {};
  // Letter virtual keys are upper-case ASCII, so 'X' becomes 'x' whatever Shift or the console's
  // character says.
  const char c = static_cast<char>(letter ? virtual_key - 'A' + 'a' : virtual_key);
  return key_decode::decode_sequence(std::string("\x1b") + c);
}

std::string one_key(const KEY_EVENT_RECORD& key) {
  const DWORD modifiers = key.dwControlKeyState;
  // This goes before the character: Del may come with 0x7F, which would otherwise be taken as the
  // key.
  if (const uint8_t scan = extended_scan(key.wVirtualKeyCode, modifiers); scan != 0)
    return key_decode::extended(scan);
  if (auto alt = alt_key(key.wVirtualKeyCode, modifiers); !alt.empty()) return alt;
  const wchar_t ch = key.uChar.UnicodeChar;
  if (ch == 0) return {};
  const int byte = key_decode::byte_for_unicode(static_cast<char32_t>(ch));
  // Negative means the PC character set lacks the character, as with the euro sign; the key is
  // dropped.
  if (byte < 0) return {};
  return std::string(1, static_cast<char>(byte));
}

}  // namespace

std::string decode_console_key(const KEY_EVENT_RECORD& key) {
  if (!key.bKeyDown) return {};
  const std::string bytes = one_key(key);
  std::string out;
  // A repeat count of 0 still counts as one press.
  for (WORD n = 0; n < (key.wRepeatCount > 0 ? key.wRepeatCount : 1); ++n) out += bytes;
  return out;
}

}  // namespace console_keys
