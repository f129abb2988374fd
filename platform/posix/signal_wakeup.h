#pragma once
// What the keyboard of the Linux build waits on besides its input: the read
// end of a pipe that a signal writes a byte to. posix/signals.cpp keeps it,
// so it shares signals.h's namespace.

namespace signals {

// The descriptor that becomes readable when a signal arrives (for poll());
// -1 before install_signal_exit() or when no pipe could be made.
int signal_wakeup_fd();

}  // namespace signals
