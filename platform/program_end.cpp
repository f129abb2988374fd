/*
 * Keeps one replaceable process-wide hook and runs it on request.
 */
#include "platform/program_end.h"

#include <utility>

namespace program_end {
namespace {

EndHook end_hook;

}  // namespace

void set_end_hook(EndHook hook) {
  end_hook = std::move(hook);
}

void end_where_no_return(int exit_code) {
  // Calling an empty std::function would throw.
  if (end_hook) end_hook(exit_code);
}

}  // namespace program_end
