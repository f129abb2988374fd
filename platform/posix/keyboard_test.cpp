// The keyboard in memory mode, and on standard input that is not a terminal.
#include "platform/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display.h"
#include "platform/program_end.h"
#include "platform/signals.h"

namespace {

TEST(ScriptedKeys, AreReadInOrderAndThenInputHasEnded) {
  display::start_memory(25);
  keyboard::script(std::string("a\0\x48\r", 4));
  EXPECT_EQ(keyboard::script_remaining(), 4u);
  EXPECT_FALSE(keyboard::key_waiting());
  EXPECT_EQ(keyboard::read_byte(), 'a');
  EXPECT_EQ(keyboard::read_byte(), 0);
  EXPECT_EQ(keyboard::read_byte(), 0x48);
  EXPECT_EQ(keyboard::read_byte(), 0x0D);
  EXPECT_EQ(keyboard::script_remaining(), 0u);
  EXPECT_EQ(keyboard::read_byte(), -1);
  EXPECT_EQ(keyboard::read_byte(), -1);
}

TEST(ScriptedKeys, AreSeenAsWaitingOnlyWhenAskedFor) {
  display::start_memory(25);
  keyboard::script("xy", true);
  EXPECT_TRUE(keyboard::key_waiting());
  keyboard::read_byte();
  keyboard::read_byte();
  EXPECT_FALSE(keyboard::key_waiting());
}

// What the key reader found in place of a key stays noted, the first of
// them, until new keys are scripted.
TEST(ScriptedKeys, TheNotedEndOfTheKeysLastsUntilNewKeys) {
  display::start_memory(25);
  keyboard::script("");
  EXPECT_EQ(keyboard::keys_end(), std::nullopt);
  EXPECT_EQ(keyboard::read_byte(), keyboard::INPUT_ENDED);
  keyboard::note_keys_end(keyboard::KeysEnd::input_ended);
  keyboard::note_keys_end(keyboard::KeysEnd::signal);
  EXPECT_EQ(keyboard::keys_end(), keyboard::KeysEnd::input_ended);
  keyboard::script("k");
  EXPECT_EQ(keyboard::keys_end(), std::nullopt);
}

// Standard input replaced by a pipe holding `bytes` (and then closed), and
// standard output by /dev/null, so the display runs as a transcript.
void feed_standard_input(const std::string& bytes) {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  if (::write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    std::abort();
  ::close(fds[1]);
  ::dup2(fds[0], STDIN_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
}

// The keys of a pipe are read as they stand, none counts as waiting (so a
// screen that looks for a waiting key swallows none), and at the end every
// read says so.
void read_piped_keys() {
  feed_standard_input(std::string("q\0\x3b\x03", 4));
  display::start();
  bool ok = !keyboard::key_waiting();
  ok = ok && keyboard::read_byte() == 'q';
  ok = ok && !keyboard::key_waiting();
  ok = ok && keyboard::read_byte() == 0 && keyboard::read_byte() == 0x3B;
  ok = ok && keyboard::read_byte() == 0x03;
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

// A signal while a key is awaited ends the wait at once, with SIGNALLED for
// the program to return to its top; code that cannot return ends the run
// through the program's end, with exit code 1.
void wait_for_key_after(int signal_number) {
  feed_standard_input("");
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  ::dup2(fds[0], STDIN_FILENO);  // never written to: the wait would last for ever
  display::start();
  program_end::set_end_hook([](int exit_code) {
    say_end_ran();
    std::exit(exit_code);
  });
  std::raise(signal_number);
  if (keyboard::read_byte() != keyboard::SIGNALLED) std::exit(4);
  signals::check_signal_exit();
  std::exit(3);
}

TEST(KeyboardDeathTest, SignalsEndTheWaitThroughTheProgramsEnd) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    EXPECT_EXIT(wait_for_key_after(signal_number), testing::ExitedWithCode(1), "the end ran")
        << signal_number;
  }
}

// A signal that comes while the program is already ending (its exit handler
// writes the farewell line) leaves the exit code of that end.
void end_with_signal_during_exit() {
  display::start_memory();
  signals::install_signal_exit();
  std::atexit([] {
    signals::note_exit_begun();
    std::raise(SIGTERM);
    signals::check_signal_exit();
  });
  std::exit(0);
}

TEST(KeyboardDeathTest, SignalDuringTheExitKeepsItsExitCode) {
  EXPECT_EXIT(end_with_signal_during_exit(), testing::ExitedWithCode(0), "");
}

}  // namespace
