// What only Linux's signals have, beside the contract suite: the pipe that a
// signal wakes a key wait's poll() through, and a reader that goes away
// (kel | head), which must not kill the program. Each case runs in a child
// (a death test), as a signal that arrives stays noted for the process.
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/posix/signal_wakeup.h"

namespace {

bool readable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

void wake_up_on_a_signal() {
  signals::install_signal_exit();
  const int fd = signals::signal_wakeup_fd();
  const bool quiet = fd >= 0 && !readable(fd);
  std::raise(SIGHUP);
  const bool woken = readable(fd);
  std::fprintf(stderr, "%s%s", quiet ? "quiet; " : "", woken ? "woken" : "");
  std::_Exit(0);
}

TEST(PosixSignalsDeathTest, ASignalMakesTheWakeUpPipeReadable) {
  EXPECT_EXIT(wake_up_on_a_signal(), testing::ExitedWithCode(0), "^quiet; woken$");
}

void write_to_a_closed_pipe() {
  signals::install_signal_exit();
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  ::close(fds[0]);
  const bool refused = ::write(fds[1], "x", 1) == -1 && errno == EPIPE;
  std::fputs(refused ? "write refused, program alive" : "write went through", stderr);
  std::exit(0);
}

TEST(PosixSignalsDeathTest, AReaderThatWentAwayDoesNotEndTheProgram) {
  EXPECT_EXIT(write_to_a_closed_pipe(), testing::ExitedWithCode(0), "write refused, program alive");
}

}  // namespace
