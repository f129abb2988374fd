// What signals.h promises on every system, run against each system's
// implementation: a request from outside to end the program (a signal on
// Linux, a console control event on Windows) only leaves a note, and the
// program ends at its next check, through its exit handlers, with exit code
// 1; once the program has begun to end, such a request no longer changes
// its exit code. Each case runs in a child (a death test), which the request
// ends. How a key wait is cut short is the key source's (key_source_contract_test).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/signals.h"
#include "platform/test_end_requests.h"

namespace {

void say_handler_ran() {
  std::fputs("exit handler ran\n", stderr);
}

// No request, no end; a request ends nothing until the next check.
void end_at_the_next_check(const endtest::EndRequest& request) {
  signals::install_signal_exit();
  std::atexit(say_handler_ran);
  signals::check_signal_exit();
  std::fputs("checked; ", stderr);
  endtest::request_end(request);
  std::fputs("noted; ", stderr);
  signals::check_signal_exit();
  std::fputs("not ended; ", stderr);
  std::exit(3);
}

TEST(SignalsDeathTest, ARequestEndsTheProgramAtTheNextCheckThroughItsExitHandlers) {
  for (const endtest::EndRequest& request : endtest::end_requests()) {
    EXPECT_EXIT(end_at_the_next_check(request), testing::ExitedWithCode(1),
                "checked; noted; exit handler ran\n")
        << request.name;
  }
}

// A request that comes while the program is already ending (its exit
// handler writes the farewell line) leaves the exit code of that end.
void end_with_request_during_exit(const endtest::EndRequest& request) {
  signals::install_signal_exit();
  static endtest::EndRequest pending;
  pending = request;
  std::atexit([] {
    signals::note_exit_begun();
    endtest::request_end(pending);
    signals::check_signal_exit();
    std::fputs("exit went on", stderr);
  });
  std::exit(0);
}

TEST(SignalsDeathTest, ARequestDuringTheExitKeepsItsExitCode) {
  for (const endtest::EndRequest& request : endtest::end_requests()) {
    EXPECT_EXIT(end_with_request_during_exit(request), testing::ExitedWithCode(0), "exit went on")
        << request.name;
  }
}

}  // namespace
