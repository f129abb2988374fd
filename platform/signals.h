#pragma once
// A request from outside to end the program ends it through its normal exit
// path (exit handlers run) with exit code 1: on Linux a hang-up, SIGTERM or
// SIGINT; on Windows Ctrl-Break, Ctrl-C while it is no key, or the console
// window closed. The handler only notes the request; the program ends at the
// next safe point: a key wait or a screen update.

namespace signals {

void install_signal_exit();
// Ends the program with exit code 1 when a signal has arrived.
void check_signal_exit();
// The program has begun to end (its exit handlers run): a signal that arrives
// from now on no longer ends it, so a normal end keeps its exit code.
void note_exit_begun();

}  // namespace signals
