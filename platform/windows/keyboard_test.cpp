// The console's control events that only Windows has, beside the contract
// suites of signals.h and key_source.h: closing the window, and Ctrl-C as a
// key. Each case runs in a child (a death test), as it replaces the standard
// handles.
#include "platform/keyboard.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/display.h"
#include "platform/signals.h"
#include "platform/windows/console_events.h"
#include "testing/test_end_requests.h"

namespace {

// A control event while a key is awaited on a pipe that never brings one:
// the wait is cut short with SIGNALLED, and the program ends through its end.
void wait_for_key_until(DWORD event) {
  endtest::feed_standard_input("", true);
  display::start();
  endtest::install_end();
  std::thread([event] {
    ::Sleep(300);
    signals::deliver_control_event(event);
  }).detach();
  if (keyboard::read_byte() != keyboard::SIGNALLED) std::exit(4);
  signals::check_signal_exit();
  std::exit(3);
}

// Closing the console window: the handler holds the process until the
// settings are saved, as the system ends it once the handler returns.
TEST(KeyboardDeathTest, ClosingTheWindowEndsThroughTheProgramsEnd) {
  EXPECT_EXIT(wait_for_key_until(CTRL_CLOSE_EVENT), testing::ExitedWithCode(1), "the end ran");
}

// While the console gives keys, a Ctrl-C event is the key Ctrl-C; with the
// input redirected it ends the program like Ctrl-Break, through its end.
void ctrl_c_as_key_then_as_event() {
  display::start_memory();
  signals::install_signal_exit();
  endtest::install_end();
  signals::set_ctrl_c_is_key(true);
  signals::deliver_control_event(CTRL_C_EVENT);
  signals::deliver_control_event(CTRL_C_EVENT);
  signals::check_signal_exit();
  const bool keys = signals::take_ctrl_c_keys() == 2 && signals::take_ctrl_c_keys() == 0 &&
                    ::WaitForSingleObject(signals::ctrl_c_event(), 0) == WAIT_OBJECT_0;
  std::fputs(keys ? "two keys; " : "no keys; ", stderr);
  signals::set_ctrl_c_is_key(false);
  signals::deliver_control_event(CTRL_C_EVENT);
  signals::check_signal_exit();
  std::exit(3);
}

TEST(KeyboardDeathTest, CtrlCIsAKeyWhileTheConsoleGivesKeys) {
  EXPECT_EXIT(ctrl_c_as_key_then_as_event(), testing::ExitedWithCode(1), "two keys; the end ran");
}

}  // namespace
