#pragma once
// A hang-up, SIGTERM and SIGINT end the program through its normal exit path
// (exit handlers run) with exit code 1. The handler only notes the signal;
// the program ends at the next safe point: a key wait or a screen update.

namespace signals {

void install_signal_exit();
// Ends the program with exit code 1 when a signal has arrived.
void check_signal_exit();
// The program has begun to end (its exit handlers run): a signal that arrives
// from now on no longer ends it, so a normal end keeps its exit code.
void note_exit_begun();
// The descriptor that becomes readable when a signal arrives (for poll()).
int signal_wakeup_fd();

}  // namespace signals
