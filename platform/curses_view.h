#pragma once
// Showing the text screen on a terminal through ncursesw.

#include <cstdint>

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

}  // namespace curses_view
