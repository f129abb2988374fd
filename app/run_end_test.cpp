// The one end of a run: its exit code and line when the keys have ended, and
// what it does, in its order, also when a signal ends the run from where the
// code cannot return.

#include "app/run_end.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/program.h"
#include "app/settings.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "platform/signals.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"
#include "testing/bbs_fixture.h"
#include "testing/le_bytes.h"
#include "testing/program_in_data_dir.h"

namespace app {

using records::SET_EXPERT;
using records::SETTINGS_FLAGS_OFFSET;
using records::SETTINGS_SIZE;
using records::SETTINGS_STAMP;
using records::SETTINGS_STAMP_OFFSET;
using term::read_keyboard_byte;
using term::terminal;

namespace {

using fixture::u16_at;

// A data directory of a temporary BBS with CONFIG.KEL loaded from it.
class RunEndTest : public fixture::ProgramInDataDir {
 protected:
  void SetUp() override {
    ProgramInDataDir::SetUp();
    ASSERT_TRUE(fixture::write_file(path(), std::string()));
    load_settings(program_.settings_file, program_.settings, prefix());
    program_.settings.flags = SET_EXPERT;
  }
  void TearDown() override {
    program_end::set_end_hook({});
    ProgramInDataDir::TearDown();
  }

  std::string stored() const { return fixture::read_file(path()).value_or(""); }
};

TEST_F(RunEndTest, EndedInputEndsWithCode1AndSaysSo) {
  keyboard::script("");
  EXPECT_EQ(read_keyboard_byte(), std::nullopt);
  const RunEnd end = keys_ended_end();
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(end.reason, "kel: keyboard input ended\n");
}

TEST_F(RunEndTest, SignalledKeysEndWithCode1AndNoLine) {
  keyboard::script("");
  keyboard::note_keys_end(keyboard::KeysEnd::signal);
  const RunEnd end = keys_ended_end();
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(end.reason, "");
}

// The line on standard error first, then the settings stored and the
// farewell, as the run's top ends it. The child looks at the file itself: on
// Windows a death test's child is a new run, with a directory of its own.
void end_after_ended_input(Program& program, const std::string& path) {
  keyboard::script("");
  read_keyboard_byte();
  const RunEnd end = keys_ended_end();
  end_run(program, end);
  const std::string record = fixture::read_file(path).value_or("");
  const bool stored = record.size() == SETTINGS_SIZE &&
                      u16_at(record, SETTINGS_FLAGS_OFFSET) == SET_EXPERT &&
                      u16_at(record, SETTINGS_STAMP_OFFSET) == SETTINGS_STAMP;
  std::fputs(program.settings_file.is_open() ? "still open" : "closed", stderr);
  std::fputs(stored ? ", stored" : ", not stored", stderr);
  std::exit(end.exit_code);
}

TEST_F(RunEndTest, EndStoresTheSettingsAfterTheReasonsLine) {
  EXPECT_EXIT(end_after_ended_input(program_, path()), testing::ExitedWithCode(1),
              "^kel: keyboard input ended\r?\nclosed, stored$");
}

// In a child: the end leaves the signal exit behind it for good.
void end_and_report(Program& program) {
  terminal.select_color(5);
  end_run(program, {0, {}});
  const bool farewell = display::take_transcript().substr(0, 2) == "\n\n";
  const bool colour = terminal.current_attribute == terminal.color_table[0];
  const bool cursor = bios::screen().cursor_visible;
  const bool closed = !program.settings_file.is_open();
  std::fputs(farewell && colour && cursor && closed ? "ended as it should" : "ended wrong", stderr);
  std::exit(0);
}

TEST_F(RunEndTest, EndWritesTheFarewellBlockWithColourAndCursorBack) {
  EXPECT_EXIT(end_and_report(program_), testing::ExitedWithCode(0), "^ended as it should$");
}

#ifndef _WIN32
// A signal noticed in the middle of output: the end installed for it stores
// the settings and ends the process with exit code 1.
void signal_while_writing(Program& program) {
  install_end_where_no_return(program);
  signals::install_signal_exit();
  std::raise(SIGTERM);
  terminal.write_text("output");
  std::exit(3);
}

TEST_F(RunEndTest, SignalInOutputEndsThroughTheRunsEnd) {
  EXPECT_EXIT(signal_while_writing(program_), testing::ExitedWithCode(1), "");
  EXPECT_EQ(stored().size(), SETTINGS_SIZE);
  EXPECT_EQ(u16_at(stored(), SETTINGS_FLAGS_OFFSET), SET_EXPERT);
}
#endif

}  // namespace

}  // namespace app
