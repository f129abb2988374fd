#pragma once
// Showing the text screen on a terminal through ncursesw, and taking the
// terminal's keys from it.

#include <string>

#include "platform/key_decode.h"

namespace curses_view {

// Whether the character set of the locale now set for LC_CTYPE is UTF-8: the
// terminal's, once that is set from the environment.
bool locale_is_utf8();

// Checks that the terminal of standard output can show the screen; false
// when it cannot (no TERM, no terminal description, no cursor addressing).
// Curses itself takes the terminal at the first paint or key (open), so that
// a run that ends before either, a batch send, costs only the terminal
// description and leaves nothing on the terminal but its last rows.
bool start();
// Takes the terminal through curses now, if start() found it usable.
void open();
// The terminal's height in rows.
int terminal_rows();
// Paints what changed on the text screen and refreshes the terminal.
void show();
// From now on every cell is painted in the terminal's own colours, without
// attributes, as the rows left at exit are printed.
void show_in_own_colours();
// Restores the terminal and leaves the last screen's rows, down to the
// cursor, printed on it.
void stop();
// Between a successful start() and stop(): the keys come through curses.
bool active();
// Takes every key curses has ready, without waiting, as DOS bytes into
// `out`; plain bytes go through `decoder` so escape sequences that the
// terminal description does not know still become keys. False when nothing
// was ready.
bool take_keys(key_decode::RawDecoder& decoder, long now_ms, std::string& out);

}  // namespace curses_view
