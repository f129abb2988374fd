#pragma once
// The keys that curses reports by its own codes, as DOS keyboard bytes. Kept
// apart from the pure decoding of terminal bytes, which needs no curses.

#include <string>

namespace curses_keys {

// The DOS bytes for a key code of curses (wget_wch with KEY_CODE_YES), or
// nothing for codes that are no key (KEY_RESIZE, KEY_MOUSE).
std::string decode_curses_key(int code);

}  // namespace curses_keys
