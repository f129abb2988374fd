/*
 * Ends the process, giving an installed hook the first chance to leave by its own way.
 */
#include "platform/program_end.h"

#include <cstdlib>

#include "platform/error_line.h"

namespace program_end {
namespace {

ProgramEndHook end_hook = nullptr;

}  // namespace

void set_program_end_hook(ProgramEndHook hook) {
  end_hook = hook;
}

void end_program(int exit_code, std::string_view reason) {
  if (end_hook != nullptr) end_hook(exit_code, reason);
  if (!reason.empty()) error_line::write_error_line(reason);
  // Locals of the callers are not destroyed, since std::exit does not unwind the stack.
  std::exit(exit_code);
}

}  // namespace program_end
