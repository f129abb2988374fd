#include "platform/error_line.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace dos {
namespace {

bool holding = false;
std::string held;

void write_to_stderr(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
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
