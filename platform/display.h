#pragma once
// How the text screen reaches the person at the machine, and the console
// (the program's standard output).
//
//  - curses: standard output is a terminal; the text screen is shown through
//    ncursesw (on Windows: in a screen buffer of the console), refreshed when
//    a key is awaited, at most every 50 ms while the program writes, and at
//    exit.
//  - transcript: standard output is not a terminal; every byte the screen
//    driver handles and everything written to the console goes to standard
//    output as a plain transcript (no colours), flushed when a key is awaited,
//    at least once a second while the program writes, and at exit.
//  - memory: nothing is shown; console output is kept for tests to read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace display {

enum class Mode { memory, curses, transcript };

// Picks curses or transcript from standard output and TERM and starts it.
// Also installs the signal exit (signals.h). Nothing stops it at exit: the
// program calls stop as the last step of its end, and so must any other
// process that starts it.
void start();
// For tests: memory mode with the console reporting `rows` text rows.
void start_memory(int rows = 25);
// Restores the terminal; in curses mode the last screen's rows down to the
// cursor are printed after it. Safe to call twice.
void stop();
Mode mode();

// The screen driver reports each byte it handles, before acting on it; only
// the transcript uses them. note_text reports a run of bytes at once.
void note_char(uint8_t c);
void note_text(const uint8_t* bytes, std::size_t count);
// `count` cells of the screen changed. Costs a few memory operations: the
// clock is read, and a refresh or flush made when its interval is due, only
// once every CHARS_PER_CHECK characters (and at output_paused). A signal
// that arrived meanwhile ends the program at the same checks.
void note_screen_changed(std::size_t count = 1);
// A write has ended, and output may pause here: read the clock and refresh
// or flush when the interval is due.
void output_paused();
// The program is about to wait for a key: show everything now.
void before_key_wait();

// For a run whose screen is only a log, a batch run: from now on the screen
// is shown in the terminal's own colours, as its last rows are left at exit,
// so that a question it asks does not paint a light terminal black. The
// transcript has no colours anyway.
void show_in_own_colours();

// Characters written between two reads of the clock while output goes on.
// Far fewer than the slowest output draws in 50 ms, so that no gap between
// refreshes exceeds 100 ms.
constexpr std::size_t CHARS_PER_CHECK = 256;

// Standard output of the console, unbuffered: on a terminal it writes to the
// text screen as teletype output (a backspace moves one column left, never
// past column 0).
void console_write(std::string_view text);

// Memory mode: what was written to the console since the last call.
std::string take_console_output();
// Memory mode: the transcript the screen driver's bytes would have made.
std::string take_transcript();

}  // namespace display
