// What signals.h promises on every system, run against each system's
// implementation: a request from outside to end the program (a signal on
// Linux, a console control event on Windows) only leaves a note, and the
// program ends at its next check, through the one end that it installed
// (program_end.h), with exit code 1; once the program has begun to end, such
// a request no longer changes its exit code. Each case runs in a child (a
// death test), which the request ends. How a key wait is cut short is the
// key source's (key_source_contract_test).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/signals.h"
#include "testing/test_end_requests.h"

namespace {

// No request, no end; a request ends nothing until the next check, and is
// seen as asked for meanwhile.
void end_at_the_next_check(const endtest::EndRequest& request) {
  signals::install_signal_exit();
  endtest::install_end();
  signals::check_signal_exit();
  std::fputs(signals::end_asked() ? "asked early; " : "checked; ", stderr);
  endtest::request_end(request);
  std::fputs(signals::end_asked() ? "noted; " : "not noted; ", stderr);
  signals::check_signal_exit();
  std::fputs("not ended; ", stderr);
  std::exit(3);
}

TEST(SignalsDeathTest, ARequestEndsTheProgramAtTheNextCheckThroughItsEnd) {
  for (const endtest::EndRequest& request : endtest::end_requests()) {
    EXPECT_EXIT(end_at_the_next_check(request), testing::ExitedWithCode(1),
                "checked; noted; the end ran\n")
        << request.name;
  }
}

// Without an end installed (the layers below the program, on their own) the
// check returns, and the request stays noted for the next key wait.
void check_without_an_end(const endtest::EndRequest& request) {
  signals::install_signal_exit();
  endtest::request_end(request);
  signals::check_signal_exit();
  std::fputs(signals::end_asked() ? "returned, still asked" : "forgotten", stderr);
  std::exit(0);
}

TEST(SignalsDeathTest, WithoutAnEndTheCheckReturnsAndTheRequestStays) {
  for (const endtest::EndRequest& request : endtest::end_requests()) {
    EXPECT_EXIT(check_without_an_end(request), testing::ExitedWithCode(0), "returned, still asked")
        << request.name;
  }
}

// A request that comes while the program is already ending (its end notes
// that first, then writes the farewell line, where requests are looked for)
// leaves the exit code of that end.
void end_with_request_during_exit(const endtest::EndRequest& request) {
  signals::install_signal_exit();
  endtest::install_end();
  signals::note_exit_begun();
  endtest::request_end(request);
  signals::check_signal_exit();
  std::fputs(signals::end_asked() ? "asked during the end" : "exit went on", stderr);
  std::exit(0);
}

TEST(SignalsDeathTest, ARequestDuringTheExitKeepsItsExitCode) {
  for (const endtest::EndRequest& request : endtest::end_requests()) {
    EXPECT_EXIT(end_with_request_during_exit(request), testing::ExitedWithCode(0), "exit went on")
        << request.name;
  }
}

}  // namespace
