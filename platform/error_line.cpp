/*
 * Passes error lines straight to standard error or, while holding is on, gathers them in one
 * string that is written and emptied when holding ends.
 */
#include "platform/error_line.h"

#include <string>

#include "platform/host.h"

namespace error_line {
namespace {

bool holding = false;
std::string held;

}  // namespace

void write_error_line(std::string_view line) {
  if (holding) {
    held.append(line);
    return;
  }
  host::write_all(host::Stream::error, line);
}

void hold_error_lines(bool hold) {
  holding = hold;
  if (hold) return;
  host::write_all(host::Stream::error, held);
  held.clear();
}

}  // namespace error_line
