// The host services on a POSIX system: the terminal through curses.
#include "platform/host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/posix/curses_view.h"

namespace host {
namespace {

constexpr std::size_t STDOUT_BUFFER_SIZE = 16 * 1024;

int descriptor(Stream stream) {
  return stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

void keep_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the missing one.
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd < 0) return;
    if (null_fd > STDERR_FILENO) ::close(null_fd);
  }
}

long now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void write_all(Stream stream, std::string_view bytes) {
  const int fd = descriptor(stream);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void output_as_bytes() {}

bool start_screen() {
  if (::isatty(STDOUT_FILENO) == 0) return false;
  // The last screen is printed again through the standard output stream
  // when curses ends; line-buffered on a terminal, that took a write per row.
  std::setvbuf(stdout, nullptr, _IOFBF, STDOUT_BUFFER_SIZE);
  return curses_view::start();
}

int screen_rows() {
  return curses_view::terminal_rows();
}

void show_screen() {
  curses_view::show();
}

void show_in_own_colours() {
  curses_view::show_in_own_colours();
}

void stop_screen() {
  curses_view::stop();
}

}  // namespace host
