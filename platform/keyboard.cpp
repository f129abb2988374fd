// The DOS keyboard: scripted keys for tests, the bytes of standard input when
// it is not a terminal, and the terminal's keys otherwise.
#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/display.h"
#include "platform/signals.h"

namespace keyboard {
namespace {

std::deque<uint8_t> scripted;
bool scripted_waiting_visible = false;
bool input_has_ended = false;

// Waits until standard input can be read or a signal arrives; a signal ends
// the program here.
bool wait_for_input() {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {dos::signal_wakeup_fd(), POLLIN, 0}};
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  for (;;) {
    dos::check_signal_exit();
    const int n = ::poll(fds, count, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (count == 2 && (fds[1].revents & POLLIN)) dos::check_signal_exit();
    if (fds[0].revents != 0) return true;
  }
}

int read_plain_byte() {
  if (input_has_ended) return -1;
  if (!wait_for_input()) {
    input_has_ended = true;
    return -1;
  }
  for (;;) {
    uint8_t byte = 0;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) {
      dos::check_signal_exit();
      continue;
    }
    if (n < 0 && errno == EAGAIN) {
      if (wait_for_input()) continue;
    }
    input_has_ended = true;
    return -1;
  }
}

int read_scripted_byte() {
  if (scripted.empty()) return -1;
  const uint8_t byte = scripted.front();
  scripted.pop_front();
  return byte;
}

}  // namespace

bool key_waiting() {
  if (display::mode() == display::Mode::memory) {
    return scripted_waiting_visible && !scripted.empty();
  }
  return false;
}

int read_byte() {
  display::before_key_wait();
  if (display::mode() == display::Mode::memory) return read_scripted_byte();
  return read_plain_byte();
}

void input_ended() {
  std::fputs("kel: keyboard input ended\n", stderr);
  std::exit(1);
}

void script(std::string_view bytes, bool waiting_visible) {
  scripted.assign(bytes.begin(), bytes.end());
  scripted_waiting_visible = waiting_visible;
}

std::size_t script_remaining() {
  return scripted.size();
}

}  // namespace keyboard
