#pragma once
// A request from outside to end the program ends it with exit code 1,
// through its one end: on Linux a hang-up, SIGTERM or SIGINT; on Windows
// Ctrl-Break, Ctrl-C while it is no key, or the console window closed. The
// handler only notes the request; the program ends at the next safe point: a
// key wait returns at once and the program returns to its top, and a screen
// update, which has no way back up, ends the run through the end that the
// program installed (program_end.h).

namespace signals {

void install_signal_exit();
// When a signal has arrived: ends the run with exit code 1 through the end
// that the program installed (program_end.h). For code that cannot return.
void check_signal_exit();
// True when a signal has arrived and the program's end has not begun: a key
// wait returns instead of waiting.
bool end_asked();
// The program has begun to end: a signal that arrives from now on no longer
// ends it, so a normal end keeps its exit code.
void note_exit_begun();

}  // namespace signals
