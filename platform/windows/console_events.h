#pragma once
// What the keyboard of the Windows build waits on besides its input: the
// event that a console control event (Ctrl-Break, the window closed) sets.
// windows/signals.cpp keeps them, so they share signals.h's namespace.

#include <windows.h>

namespace signals {

// A manual-reset event, set once a control event has arrived; null before
// install_signal_exit().
HANDLE control_event();
// Around a read of redirected input, which no event can interrupt: a control
// event arriving meanwhile cancels the read instead.
void note_blocking_read(bool reading);
// While the console's input is the keyboard's, Ctrl-C is a key; a Ctrl-C
// that still comes as a control event (wine's console on a terminal sends
// one) is taken as that key, counted here, and `ctrl_c_event()` is set.
void set_ctrl_c_is_key(bool is_key);
int take_ctrl_c_keys();
// An auto-reset event, set when such a Ctrl-C arrives.
HANDLE ctrl_c_event();
// What the console's control handler does with an event; tests call it as
// the console would, from a thread of their own.
BOOL deliver_control_event(DWORD type);

}  // namespace signals
