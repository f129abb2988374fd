// What the key source promises on every system for a standard input that is
// redirected, run against each system's implementation: it is told from
// keys, its bytes are read as they stand up to its end and then the end for
// ever, and a request from outside to end the program while a byte is
// awaited ends the wait at once, for the program to return to its top; code
// that cannot return ends the run through the program's one end. The
// keyboard above it (scripted keys, piped keys, the end of input and what it
// notes of it) is the same on both systems and is tested here too. The keys of a terminal or a
// console are each system's own (posix/, windows/). Each case that replaces standard input runs in
// a child (a death test).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/display.h"
#include "platform/key_source.h"
#include "platform/keyboard.h"
#include "platform/signals.h"
#include "testing/bbs_fixture.h"
#include "testing/temp_dir.h"
#include "testing/test_end_requests.h"

namespace {

// Every byte value once, CR LF and Ctrl-Z among them: no translation of any.
std::string every_byte() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes + "\r\n\x1a" + std::string(1, '\0');
}

// The child's end: its exit code says what was read, its line what went wrong.
[[noreturn]] void end_child(bool ok, const char* what) {
  std::fputs(ok ? what : "wrong bytes", stderr);
  std::exit(ok ? 0 : 2);
}

void tell_a_pipe_from_keys() {
  endtest::feed_standard_input("x");
  end_child(key_source::input_is_redirected(), "a pipe is redirected input");
}

void tell_a_file_from_keys(const std::string& path) {
  endtest::read_standard_input_from(path);
  end_child(key_source::input_is_redirected(), "a file is redirected input");
}

TEST(KeySourceDeathTest, APipeOrAFileOnStandardInputIsRedirectedInput) {
  fixture::TempDir dir;
  const std::string path = dir.path() + "/keys";
  ASSERT_TRUE(fixture::write_file(path, std::string("x")));
  EXPECT_EXIT(tell_a_pipe_from_keys(), testing::ExitedWithCode(0), "a pipe is redirected input");
  EXPECT_EXIT(tell_a_file_from_keys(path), testing::ExitedWithCode(0),
              "a file is redirected input");
}

void read_every_byte() {
  const std::string bytes = every_byte();
  bool ok = true;
  for (const char c : bytes) ok = ok && key_source::read_plain_byte() == static_cast<uint8_t>(c);
  ok = ok && key_source::read_plain_byte() == -1 && key_source::read_plain_byte() == -1;
  end_child(ok, "every byte as it stands, then the end");
}

void read_every_byte_of_a_pipe() {
  endtest::feed_standard_input(every_byte());
  read_every_byte();
}

void read_every_byte_of_a_file(const std::string& path) {
  endtest::read_standard_input_from(path);
  read_every_byte();
}

TEST(KeySourceDeathTest, RedirectedBytesAreReadAsTheyStandAndThenTheEndForEver) {
  fixture::TempDir dir;
  const std::string path = dir.path() + "/keys";
  ASSERT_TRUE(fixture::write_file(path, every_byte()));
  EXPECT_EXIT(read_every_byte_of_a_pipe(), testing::ExitedWithCode(0),
              "every byte as it stands, then the end");
  EXPECT_EXIT(read_every_byte_of_a_file(path), testing::ExitedWithCode(0),
              "every byte as it stands, then the end");
}

// Through the keyboard: none counts as waiting (so a screen that looks for a
// waiting key swallows none), and at the end every read says so.
void read_piped_keys() {
  endtest::feed_standard_input(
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
  end_child(ok, "keys as piped");
}

TEST(KeyboardDeathTest, PipedKeysAreReadAsTheyStand) {
  EXPECT_EXIT(read_piped_keys(), testing::ExitedWithCode(0), "keys as piped");
}

// A wait that is not cut short ends the child with its own code, so that a
// fault shows as a failure rather than a test that never ends.
void give_up_waiting_after_seconds(int seconds) {
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::fputs("the wait was not cut short", stderr);
    std::_Exit(4);
  }).detach();
}

// A request while a key is awaited on a pipe that never brings one, made
// before the wait begins or from another thread while it lasts: the wait
// ends with SIGNALLED, and so does every wait after it; the program, back
// at its top or at a check where it cannot return, ends through its end.
void wait_for_key_after(const endtest::EndRequest& request, bool during) {
  endtest::feed_standard_input("", true);
  display::start();
  endtest::install_end();
  give_up_waiting_after_seconds(20);
  static endtest::EndRequest pending;
  pending = request;
  if (during) {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      endtest::request_end(pending);
    }).detach();
  } else {
    endtest::request_end(request);
  }
  const bool cut_short = keyboard::read_byte() == keyboard::SIGNALLED;
  if (!cut_short || keyboard::read_byte() != keyboard::SIGNALLED) {
    std::fputs("no SIGNALLED", stderr);
    std::exit(2);
  }
  signals::check_signal_exit();
  std::exit(3);
}

TEST(KeyboardDeathTest, ARequestToEndCutsTheWaitShortAndEndsThroughTheProgramsEnd) {
  for (const endtest::EndRequest& request : endtest::end_requests()) {
    for (const bool during : {false, true}) {
      EXPECT_EXIT(wait_for_key_after(request, during), testing::ExitedWithCode(1), "the end ran")
          << request.name << (during ? " during the wait" : " before the wait");
    }
  }
}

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
// them, until new keys are scripted; the program's top ends the run with it
// (exit code 1, and "kel: keyboard input ended" when the input ended).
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

}  // namespace
