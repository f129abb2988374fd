#pragma once
// Showing the text screen on a terminal through ncursesw, and taking the
// terminal's keys from it.

#include <string>

#include "platform/key_decode.h"

namespace curses_view {

// Starts curses on the terminal of standard output; false when the terminal
// cannot be used (no TERM, no cursor addressing).
bool start();
// The terminal's height in rows.
int terminal_rows();
// Paints what changed on the text screen and refreshes the terminal.
void show();
// Restores the terminal and leaves the last screen's rows, down to the
// cursor, printed on it.
void stop();
bool active();
// Takes every key curses has ready, without waiting, as DOS bytes into
// `out`; plain bytes go through `decoder` so escape sequences that the
// terminal description does not know still become keys. False when nothing
// was ready.
bool take_keys(keys::RawDecoder& decoder, long now_ms, std::string& out);

}  // namespace curses_view
