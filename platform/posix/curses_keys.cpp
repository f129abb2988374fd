/*
 * Turns a curses key code into DOS keyboard bytes through one switch and one range of function
 * keys, and keeps no state. The scan codes come from key_decode, so a key that curses recognises
 * and one decoded from raw bytes come out alike.
 */
#include "platform/posix/curses_keys.h"

#include <curses.h>

#include "platform/key_decode.h"

namespace curses_keys {

std::string decode_curses_key(int code) {
  switch (code) {
    case KEY_UP:
      return key_decode::extended(key_decode::SCAN_UP);
    case KEY_DOWN:
      return key_decode::extended(key_decode::SCAN_DOWN);
    case KEY_LEFT:
      return key_decode::extended(key_decode::SCAN_LEFT);
    case KEY_RIGHT:
      return key_decode::extended(key_decode::SCAN_RIGHT);
    case KEY_HOME:
    case KEY_A1:
      return key_decode::extended(key_decode::SCAN_HOME);
    case KEY_END:
    case KEY_C1:
      return key_decode::extended(key_decode::SCAN_END);
    case KEY_PPAGE:
    case KEY_A3:
      return key_decode::extended(key_decode::SCAN_PGUP);
    case KEY_NPAGE:
    case KEY_C3:
      return key_decode::extended(key_decode::SCAN_PGDN);
    case KEY_IC:
      return key_decode::extended(key_decode::SCAN_INS);
    case KEY_DC:
      return key_decode::extended(key_decode::SCAN_DEL);
    case KEY_B2:
      return key_decode::extended(key_decode::SCAN_CENTER);
    case KEY_BTAB:
      return key_decode::extended(key_decode::SCAN_BACK_TAB);
    case KEY_BACKSPACE:
      return "\b";
    case KEY_ENTER:
      return "\r";
    default:
      break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(36)) {
    // The KEY_F codes are consecutive, in three groups of twelve: plain, Shift and Ctrl. KEY_F(13)
    // gives n = 13, Shift-F1, 0x54; KEY_F(25) gives Ctrl-F1, 0x5E.
    const int n = code - KEY_F(0);
    const uint8_t scan = n <= 12   ? key_decode::function_key_scan(n)
                         : n <= 24 ? key_decode::shifted_function_key_scan(n - 12)
                                   : key_decode::control_function_key_scan(n - 24);
    return key_decode::extended(scan);
  }
  // Codes that are no key end here with an empty string, which adds nothing to the output.
  return {};
}

}  // namespace curses_keys
