#include "platform/program_end.h"

#include <cstdlib>

namespace dos {
namespace {

ProgramEndHook end_hook = nullptr;

}  // namespace

void set_program_end_hook(ProgramEndHook hook) {
  end_hook = hook;
}

void end_program(int exit_code) {
  if (end_hook != nullptr) end_hook(exit_code);
  std::exit(exit_code);
}

}  // namespace dos
