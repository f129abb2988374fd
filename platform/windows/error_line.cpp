// Error lines on Windows: the same holding as on Linux, written to the C
// runtime's standard error (binary mode, no CR added).
#include "platform/error_line.h"

#include <io.h>

#include <string>

namespace dos {
namespace {

bool holding = false;
std::string held;

void write_to_stderr(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const int n = ::_write(2, text.data() + done, static_cast<unsigned>(text.size() - done));
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void write_error_line(std::string_view line) {
  if (holding) {
    held.append(line);
    return;
  }
  write_to_stderr(line);
}

void hold_error_lines(bool hold) {
  holding = hold;
  if (hold) return;
  write_to_stderr(held);
  held.clear();
}

}  // namespace dos
