#pragma once
// The services of the operating system that the display, the keyboard and the
// error lines share: a clock that never goes back, whole writes to the
// standard streams, and the interactive screen (curses on a terminal, the
// console screen buffer on Windows).
#include <string_view>

namespace host {

// Opens the null device for each standard stream that the program was started
// without (a script's `<&-`), so that no file the program opens later takes its
// place: the transcript or a report would go into that file, the wait for keys
// would wait on it. The first thing kel does.
void keep_standard_streams();

// Milliseconds of a monotonic clock.
long now_ms();

enum class Stream { output, error };

// Writes all of `bytes`. On a closed pipe or a full disk they are lost, and
// the program goes on.
void write_all(Stream stream, std::string_view bytes);

// Standard output carries the transcript's bytes as they are.
void output_as_bytes();

// Takes the terminal or console of standard output for the screen; false when
// standard output is none, or one that cannot show it.
bool start_screen();

// The height of that terminal or console window, in rows.
int screen_rows();

// Paints what changed on the text screen.
void show_screen();

// From now on the screen is painted in the terminal's or console's own
// colours, every cell alike, as its last rows are left at the end.
void show_in_own_colours();

// Gives the terminal or console back as it was, with the last screen's rows
// down to the cursor left on it.
void stop_screen();

}  // namespace host
