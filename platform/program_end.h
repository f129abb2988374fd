#pragma once
// The end of a run found where the code cannot return to the top of the
// program: a signal noticed while output is being written, or at a pause
// prompt, both deep inside the writes of a screen. The program installs the
// one end that such places take, with its own state bound in; it ends the
// process and does not return. Everywhere else an end is returned upwards.

#include <functional>

namespace program_end {

using EndHook = std::function<void(int exit_code)>;
// An empty hook takes the installed one away.
void set_end_hook(EndHook hook);
// Runs the installed end; returns only when there is none (a test of the
// layers below the program), leaving the cause to the next key wait.
void end_where_no_return(int exit_code);

}  // namespace program_end
