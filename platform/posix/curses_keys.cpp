#include "platform/posix/curses_keys.h"

#include <curses.h>

#include "platform/key_decode.h"

namespace keys {

std::string decode_curses_key(int code) {
  switch (code) {
    case KEY_UP:
      return extended(SCAN_UP);
    case KEY_DOWN:
      return extended(SCAN_DOWN);
    case KEY_LEFT:
      return extended(SCAN_LEFT);
    case KEY_RIGHT:
      return extended(SCAN_RIGHT);
    case KEY_HOME:
    case KEY_A1:
      return extended(SCAN_HOME);
    case KEY_END:
    case KEY_C1:
      return extended(SCAN_END);
    case KEY_PPAGE:
    case KEY_A3:
      return extended(SCAN_PGUP);
    case KEY_NPAGE:
    case KEY_C3:
      return extended(SCAN_PGDN);
    case KEY_IC:
      return extended(SCAN_INS);
    case KEY_DC:
      return extended(SCAN_DEL);
    case KEY_B2:
      return extended(SCAN_CENTER);
    case KEY_BTAB:
      return extended(SCAN_BACK_TAB);
    case KEY_BACKSPACE:
      return "\b";
    case KEY_ENTER:
      return "\r";
    default:
      break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(36)) {
    const int n = code - KEY_F(0);
    const uint8_t scan = n <= 12   ? function_key_scan(n)
                         : n <= 24 ? shifted_function_key_scan(n - 12)
                                   : control_function_key_scan(n - 24);
    return extended(scan);
  }
  return {};
}

}  // namespace keys
