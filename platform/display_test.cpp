// Memory mode of the display: console teletype output and the transcript.
#include "platform/display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/video_bios.h"

namespace {

std::string row_text(int row, int to = bios::SCREEN_COLUMNS) {
  std::string text;
  for (int col = 0; col < to; ++col) text += static_cast<char>(bios::screen().at(row, col).ch);
  return text;
}

class Console : public ::testing::Test {
 protected:
  void SetUp() override { display::start_memory(25); }
};

TEST_F(Console, TextIsKeptAndDrawnAtTheCursor) {
  display::console_write("Hello\r\nworld\n");
  EXPECT_EQ(display::take_console_output(), "Hello\r\nworld\n");
  EXPECT_EQ(display::take_console_output(), "");
  EXPECT_EQ(row_text(0, 6), "Hello ");
  EXPECT_EQ(row_text(1, 6), "world ");
  EXPECT_EQ(bios::screen().cursor_row, 2);
  EXPECT_EQ(bios::screen().cursor_col, 0);
}

TEST_F(Console, BackspaceMovesLeftButNeverPastColumnZero) {
  const struct {
    const char* text;
    int col;
  } cases[] = {{"abc\b", 2}, {"ab\b\b\b\b", 0}, {"\b", 0}, {"[PAUSE]\b\b\b\b\b\b\b\b", 0}};
  for (const auto& c : cases) {
    display::start_memory(25);
    display::console_write(c.text);
    EXPECT_EQ(bios::screen().cursor_col, c.col) << c.text;
    EXPECT_EQ(bios::screen().cursor_row, 0) << c.text;
  }
  // Backspaces erase nothing.
  EXPECT_EQ(row_text(0, 7), "[PAUSE]");
}

TEST_F(Console, DrawsInTheAttributeAlreadyOnTheCell) {
  bios::screen().cells[0][0].attr = 0x1E;
  display::console_write("x");
  EXPECT_EQ(bios::screen().at(0, 0).ch, 'x');
  EXPECT_EQ(bios::screen().at(0, 0).attr, 0x1E);
}

TEST_F(Console, WrapsAtColumnEightyAndScrollsAtTheBottom) {
  display::console_write(std::string(85, 'a'));
  EXPECT_EQ(bios::screen().cursor_row, 1);
  EXPECT_EQ(bios::screen().cursor_col, 5);
  display::start_memory(25);
  display::console_write("first\n");
  for (int i = 0; i < 24; ++i) display::console_write("line\n");
  EXPECT_EQ(row_text(0, 5), "line ");
  EXPECT_EQ(bios::screen().cursor_row, 24);
  EXPECT_EQ(row_text(24), std::string(80, ' '));
}

TEST_F(Console, TabAdvancesToTheNextMultipleOfEight) {
  display::console_write("ab\tc");
  EXPECT_EQ(bios::screen().at(0, 8).ch, 'c');
  EXPECT_EQ(bios::screen().cursor_col, 9);
}

TEST(Transcript, TranslatesEveryDrawnByte) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"Plain text ~", "Plain text ~"},
      {std::string(1, '\0'), " "},
      {"\r\n\b\f", "\r\n\b\f"},
      {"\x01", "\u263A"},
      {"\x07\x09\x1B", "\u2022\u25CB\u2190"},
      {"\x7F", "\u2302"},
      {"\xB0\xB3\xC4\xDB", "\u2591\u2502\u2500\u2588"},
      {"\x80\xE1\xFA\xFF", "\u00C7\u00DF\u00B7\u00A0"},
  };
  for (const auto& c : cases) {
    display::start_memory(25);
    for (const char ch : c.bytes) display::note_char(static_cast<uint8_t>(ch));
    EXPECT_EQ(display::take_transcript(), c.text);
  }
}

TEST(Transcript, StartingMemoryModeAnewDropsWhatWasKept) {
  display::start_memory(25);
  display::note_char('a');
  display::console_write("b");
  display::start_memory(43);
  EXPECT_EQ(display::take_transcript(), "");
  EXPECT_EQ(display::take_console_output(), "");
  EXPECT_EQ(bios::screen().rows, 43);
}

#ifndef _WIN32
// Taken before any death test forks, so that parent and child name one file.
const std::string PARENT_PID = std::to_string(::getpid());
#endif

// A file of each test's own, since the tests run side by side.
std::string transcript_file() {
  const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
#ifdef _WIN32
  // The child of a death test is a new run of this program, with a process id
  // of its own: the name must not depend on it.
  return "kel_display_transcript_" + test + ".txt";
#else
  return "/tmp/kel_display_transcript_" + test + "_" + PARENT_PID + ".txt";
#endif
}

void say_farewell() {
  display::console_write("Farewell\r\n");
}

// With standard output a file, the display is a transcript: drawn bytes and
// console text in the order they came, written out when the display stops;
// what is written after that (an exit handler's line) still goes out.
void write_a_transcript() {
  const int fd = ::open(transcript_file().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, STDOUT_FILENO);
  display::start();
  std::atexit(say_farewell);
  display::console_write("Starting\r\n");
  for (const char c : std::string("\x0c\x01 dots\x03..\n", 11)) {
    display::note_char(static_cast<uint8_t>(c));
    display::note_screen_changed();
  }
  const bool transcript = display::mode() == display::Mode::transcript;
  display::stop();
  std::exit(transcript ? 0 : 2);
}

TEST(TranscriptDeathTest, GoesToStandardOutputAndIsCompleteAtExit) {
  EXPECT_EXIT(write_a_transcript(), testing::ExitedWithCode(0), "");
  std::ifstream in(transcript_file(), std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  in.close();  // Windows removes no file that is still open
  EXPECT_EQ(text, "Starting\r\n\f\u263A dots\u2665..\nFarewell\r\n");
  std::remove(transcript_file().c_str());
}

// The clock is read only every so many characters; a transcript that has
// grown past its flush size still goes out while the program writes on.
void write_a_long_transcript() {
  const int fd = ::open(transcript_file().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, STDOUT_FILENO);
  display::start();
  const std::string row(80, '.');
  for (int i = 0; i < 1000; ++i) {
    display::note_text(reinterpret_cast<const uint8_t*>(row.data()), row.size());
    display::note_screen_changed(row.size());
  }
  struct stat info {};
  const bool written = ::fstat(fd, &info) == 0 && info.st_size >= 64 * 1024;
  display::stop();
  std::exit(written ? 0 : 3);
}

TEST(TranscriptDeathTest, GoesOutWhileTheProgramWritesOn) {
  EXPECT_EXIT(write_a_long_transcript(), testing::ExitedWithCode(0), "");
  std::ifstream in(transcript_file(), std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  in.close();  // Windows removes no file that is still open
  EXPECT_EQ(text, std::string(80000, '.'));
  std::remove(transcript_file().c_str());
}

}  // namespace
