// Signals only leave a note; the program ends at its next key wait or screen
// update, through its one end, which saves the settings and restores the
// terminal.
#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "platform/posix/signal_wakeup.h"
#include "platform/program_end.h"

namespace signals {
namespace {

volatile std::sig_atomic_t signal_arrived = 0;
bool exit_begun = false;
int wakeup_pipe[2] = {-1, -1};

extern "C" void note_signal(int) {
  signal_arrived = 1;
  if (wakeup_pipe[1] >= 0) {
    const char byte = 1;
    // The pipe is non-blocking: when it is full a wake-up is pending anyway.
    [[maybe_unused]] const ssize_t n = ::write(wakeup_pipe[1], &byte, 1);
  }
}

bool make_wakeup_pipe() {
  if (wakeup_pipe[0] >= 0) return true;
  if (::pipe2(wakeup_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakeup_pipe[0] = wakeup_pipe[1] = -1;
    return false;
  }
  return true;
}

void catch_signal(int number) {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(number, &action, nullptr);
}

}  // namespace

void install_signal_exit() {
  make_wakeup_pipe();
  catch_signal(SIGHUP);
  catch_signal(SIGTERM);
  catch_signal(SIGINT);
  // A reader that goes away (kel | head) must not kill the program before it
  // has saved its settings; the failed write is simply dropped.
  std::signal(SIGPIPE, SIG_IGN);
}

void check_signal_exit() {
  if (end_asked()) program_end::end_where_no_return(1);
}

bool end_asked() {
  return signal_arrived != 0 && !exit_begun;
}

void note_exit_begun() {
  exit_begun = true;
}

int signal_wakeup_fd() {
  return wakeup_pipe[0];
}

}  // namespace signals
