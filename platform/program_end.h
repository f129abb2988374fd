#pragma once
// The end of the program through its normal exit path: the exit handlers run
// (settings saved, terminal restored), then the process ends with the code.
// A test or a fuzz harness that drives code which never returns may put its
// own end in place, one that leaves the code it drove without ending the
// process; such an end must not return.

#include <string_view>

namespace program_end {

// `reason`: the line for standard error that the normal end writes; empty
// for an end that has nothing to say.
using ProgramEndHook = void (*)(int exit_code, std::string_view reason);
// nullptr puts the normal end back.
void set_program_end_hook(ProgramEndHook hook);
[[noreturn]] void end_program(int exit_code, std::string_view reason = {});

}  // namespace program_end
