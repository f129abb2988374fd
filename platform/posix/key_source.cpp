// Keys on a POSIX system: the bytes of standard input when it is not a
// terminal, and the terminal's keys otherwise (through curses when it shows
// the screen, from the terminal in raw mode when it does not).
#include "platform/key_source.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/display.h"
#include "platform/host.h"
#include "platform/key_decode.h"
#include "platform/keyboard.h"
#include "platform/posix/curses_view.h"
#include "platform/posix/signal_wakeup.h"
#include "platform/signals.h"

namespace key_source {
namespace {

enum class Source { curses, raw_terminal };

bool input_has_ended = false;
std::string decoded;  // DOS key bytes taken from the terminal, not read yet
std::optional<key_decode::RawDecoder> decoder;
std::optional<termios> saved_terminal;

Source current_source() {
  if (display::mode() == display::Mode::curses && curses_view::active()) return Source::curses;
  return Source::raw_terminal;
}

long escape_delay_ms() {
  if (const char* value = std::getenv("ESCDELAY"); value != nullptr && *value != '\0') {
    const long ms = std::strtol(value, nullptr, 10);
    if (ms > 0 && ms < 10000) return ms;
  }
  return key_decode::DEFAULT_ESCAPE_DELAY_MS;
}

key_decode::RawDecoder& terminal_decoder() {
  if (!decoder) {
    // The terminal's character set is the locale's; curses sets it up when it
    // takes the terminal, raw mode needs it here.
    std::setlocale(LC_CTYPE, "");
    decoder.emplace(escape_delay_ms(), curses_view::locale_is_utf8());
  }
  return *decoder;
}

void restore_terminal() {
  if (saved_terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &*saved_terminal);
  saved_terminal.reset();
}

// What wait_for_input gives when a signal asks the program to end; poll's
// result bits are never negative.
constexpr short ASKED_TO_END = -1;

// Keys without echo, every control key a byte (Ctrl-C too), Enter as 0x0D.
// Output processing stays on for anything written to the terminal meanwhile.
void enter_raw_mode() {
  if (saved_terminal) return;
  termios mode{};
  if (::tcgetattr(STDIN_FILENO, &mode) != 0) return;
  saved_terminal = mode;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: keys typed before the first wait are kept.
  ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

// Waits until standard input can be read, a signal arrives (ASKED_TO_END)
// or `timeout_ms` passes (-1: no limit). The poll result bits of standard
// input, 0 on a timeout.
short wait_for_input(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals::signal_wakeup_fd(), POLLIN, 0}};
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  for (;;) {
    if (signals::end_asked()) return ASKED_TO_END;
    const int n = ::poll(fds, count, timeout_ms);
    // Another signal (a window resize): the caller looks at its keys again.
    if (n < 0 && errno == EINTR) return 0;
    if (n < 0) return POLLERR;
    if (count == 2 && (fds[1].revents & POLLIN) && signals::end_asked()) return ASKED_TO_END;
    if (n == 0 || fds[0].revents != 0) return fds[0].revents;
  }
}

bool bytes_buffered_on_input() {
  int count = 0;
  return ::ioctl(STDIN_FILENO, FIONREAD, &count) == 0 && count > 0;
}

// Takes what the terminal has ready, without waiting; false once it has ended.
bool take_terminal_input(Source source, short ready) {
  auto& keys_decoder = terminal_decoder();
  if (source == Source::curses) {
    if (curses_view::take_keys(keys_decoder, host::now_ms(), decoded)) return true;
    // Readable, yet nothing there: the terminal has hung up.
    return !((ready & (POLLHUP | POLLERR)) || ((ready & POLLIN) && !bytes_buffered_on_input()));
  }
  enter_raw_mode();
  uint8_t buffer[64];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  const long now = host::now_ms();
  for (ssize_t i = 0; i < n; ++i) keys_decoder.feed(buffer[i], now, decoded);
  return true;
}

// Keys without echo, one at a time: curses takes the terminal when it shows
// the screen, raw mode otherwise.
void take_terminal(Source source) {
  if (source == Source::curses) {
    curses_view::open();
  } else {
    enter_raw_mode();
  }
}

int next_decoded_byte() {
  const uint8_t byte = static_cast<uint8_t>(decoded.front());
  decoded.erase(0, 1);
  return byte;
}

int read_terminal_byte(Source source) {
  take_terminal(source);
  auto& keys_decoder = terminal_decoder();
  while (decoded.empty()) {
    if (input_has_ended) return keyboard::INPUT_ENDED;
    int timeout = -1;
    if (keys_decoder.pending())
      timeout = static_cast<int>(std::max(0L, keys_decoder.deadline_ms() - host::now_ms()));
    const short ready = wait_for_input(timeout);
    if (ready == ASKED_TO_END) return keyboard::SIGNALLED;
    if (ready == 0) {
      // A resize comes to curses as a key; nothing is waited for here.
      if (source == Source::curses) curses_view::take_keys(keys_decoder, host::now_ms(), decoded);
      keys_decoder.expire(host::now_ms(), decoded);
      continue;
    }
    if (!take_terminal_input(source, ready)) {
      keys_decoder.flush(decoded);
      input_has_ended = true;
    }
  }
  return next_decoded_byte();
}

bool terminal_key_waiting(Source source) {
  if (!decoded.empty()) return true;
  if (input_has_ended) return false;
  auto& keys_decoder = terminal_decoder();
  take_terminal(source);
  const short ready = wait_for_input(0);
  // Asked while output is written, which cannot return: the end is here.
  if (ready == ASKED_TO_END) {
    signals::check_signal_exit();
    return false;
  }
  if (ready != 0 && !take_terminal_input(source, ready)) {
    keys_decoder.flush(decoded);
    input_has_ended = true;
  }
  keys_decoder.expire(host::now_ms(), decoded);
  return !decoded.empty();
}

}  // namespace

bool input_is_redirected() {
  return ::isatty(STDIN_FILENO) == 0;
}

int read_plain_byte() {
  if (input_has_ended) return keyboard::INPUT_ENDED;
  for (;;) {
    const short ready = wait_for_input(-1);
    if (ready == ASKED_TO_END) return keyboard::SIGNALLED;
    if (ready == 0) continue;
    uint8_t byte = 0;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    input_has_ended = true;
    return keyboard::INPUT_ENDED;
  }
}

int read_key_byte() {
  return read_terminal_byte(current_source());
}

bool key_waiting() {
  return terminal_key_waiting(current_source());
}

void restore_input_mode() {
  restore_terminal();
}

}  // namespace key_source
