// The keyboard on redirected input and the console's control events, on
// Windows. Each case runs in a child (a death test), as it replaces the
// standard handles.
#include "platform/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/display.h"
#include "platform/program_end.h"
#include "platform/signals.h"
#include "platform/windows/console_events.h"

namespace {

// Standard input replaced by a pipe holding `bytes` (closed after them when
// `close_after`), and standard output by NUL, so the display runs as a
// transcript.
void feed_standard_input(const std::string& bytes, bool close_after = true) {
  int fds[2];
  if (::_pipe(fds, 4096, _O_BINARY) != 0) std::abort();
  if (::_write(fds[1], bytes.data(), static_cast<unsigned>(bytes.size())) !=
      static_cast<int>(bytes.size()))
    std::abort();
  if (close_after) ::_close(fds[1]);
  ::_dup2(fds[0], 0);
  const int null = ::_open("NUL", _O_WRONLY);
  ::_dup2(null, 1);
}

// The bytes of a pipe are the keys as they stand: CR LF and Ctrl-Z too, as
// the input is binary. None counts as waiting; at the end every read says so.
void read_piped_keys() {
  feed_standard_input(
      std::string("q\0\x3b\x03\r\n\x1a"
                  "z",
                  8));
  display::start();
  bool ok = !keyboard::key_waiting();
  ok = ok && keyboard::read_byte() == 'q';
  ok = ok && !keyboard::key_waiting();
  ok = ok && keyboard::read_byte() == 0 && keyboard::read_byte() == 0x3B;
  ok = ok && keyboard::read_byte() == 0x03;
  ok = ok && keyboard::read_byte() == '\r' && keyboard::read_byte() == '\n';
  ok = ok && keyboard::read_byte() == 0x1A && keyboard::read_byte() == 'z';
  ok = ok && keyboard::read_byte() == -1 && keyboard::read_byte() == -1;
  std::fputs(ok ? "keys as piped" : "keys wrong", stderr);
  std::exit(ok ? 0 : 2);
}

TEST(KeyboardDeathTest, PipedKeysAreReadAsTheyStand) {
  EXPECT_EXIT(read_piped_keys(), testing::ExitedWithCode(0), "keys as piped");
}

void say_end_ran() {
  std::fputs("the end ran\n", stderr);
}

// The program's end, as code that cannot return takes it.
void end_with_handler(int exit_code) {
  say_end_ran();
  std::exit(exit_code);
}

// A control event while a key is awaited on a pipe that never brings one:
// the wait is cut short with SIGNALLED, and the program ends through its end.
void wait_for_key_until(DWORD event) {
  feed_standard_input("", false);
  display::start();
  program_end::set_end_hook(end_with_handler);
  std::thread([event] {
    ::Sleep(300);
    signals::deliver_control_event(event);
  }).detach();
  if (keyboard::read_byte() != keyboard::SIGNALLED) std::exit(4);
  signals::check_signal_exit();
  std::exit(3);
}

TEST(KeyboardDeathTest, CtrlBreakEndsTheWaitThroughTheProgramsEnd) {
  EXPECT_EXIT(wait_for_key_until(CTRL_BREAK_EVENT), testing::ExitedWithCode(1), "the end ran");
}

// Closing the console window: the handler holds the process until the
// settings are saved, as the system ends it once the handler returns.
TEST(KeyboardDeathTest, ClosingTheWindowEndsThroughTheProgramsEnd) {
  EXPECT_EXIT(wait_for_key_until(CTRL_CLOSE_EVENT), testing::ExitedWithCode(1), "the end ran");
}

// While the console gives keys, a Ctrl-C event is the key Ctrl-C; with the
// input redirected it ends the program like Ctrl-Break.
void ctrl_c_as_key_then_as_event() {
  display::start_memory();
  signals::install_signal_exit();
  program_end::set_end_hook(end_with_handler);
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

// An event that comes while the program is already ending leaves the exit
// code of that end.
void end_with_event_during_exit() {
  display::start_memory();
  signals::install_signal_exit();
  std::atexit([] {
    signals::note_exit_begun();
    signals::deliver_control_event(CTRL_BREAK_EVENT);
    signals::check_signal_exit();
  });
  std::exit(0);
}

TEST(KeyboardDeathTest, EventDuringTheExitKeepsItsExitCode) {
  EXPECT_EXIT(end_with_event_during_exit(), testing::ExitedWithCode(0), "");
}

}  // namespace
