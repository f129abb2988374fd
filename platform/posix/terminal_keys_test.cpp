// The keyboard on a real terminal (a pseudo-terminal here): through curses
// when the screen is shown on it, in raw mode when standard output goes
// elsewhere. Each case runs in a child process on its own terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"

namespace {

// One file per test process: ctest runs the tests side by side.
const std::string RESULT_FILE = "/tmp/kel_terminal_keys_" + std::to_string(::getpid()) + ".txt";

void append_result(const std::string& text) {
  std::FILE* out = std::fopen(RESULT_FILE.c_str(), "a");
  std::fputs(text.c_str(), out);
  std::fclose(out);
}

std::string hex(int byte) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X ", byte);
  return text;
}

struct ChildRun {
  const char* term;
  bool screen_on_terminal;      // otherwise standard output is /dev/null
  int keys;                     // bytes the child reads before it ends
  bool wait_for_waiting;        // look for a waiting key before each read
  bool farewell = false;        // the end writes a last line to the console
  int first_read_after_ms = 0;  // keys typed meanwhile are typed ahead
};

bool terminal_is_cooked() {
  termios mode{};
  return ::tcgetattr(STDIN_FILENO, &mode) == 0 && (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
}

void say_farewell() {
  display::console_write("Farewell line\r\n");
}

// As the program ends: its farewell, the terminal's input mode given back,
// the display stopped; then the terminal's mode is looked at. Nothing gives
// the terminal back at exit.
[[noreturn]] void end_child(const ChildRun& run) {
  if (run.farewell) say_farewell();
  keyboard::restore_input_mode();
  display::stop();
  append_result(terminal_is_cooked() ? "|cooked" : "|raw");
  std::exit(0);
}

[[noreturn]] void child(const ChildRun& run) {
  ::setenv("TERM", run.term, 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::unsetenv("ESCDELAY");
  if (!run.screen_on_terminal) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
  }
  display::start();
  std::string got = display::mode() == display::Mode::curses ? "curses:" : "transcript:";
  std::this_thread::sleep_for(std::chrono::milliseconds(run.first_read_after_ms));
  for (int i = 0; i < run.keys; ++i) {
    if (run.wait_for_waiting) {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!keyboard::key_waiting() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    got += hex(keyboard::read_byte());
  }
  append_result(got);
  end_child(run);
}

// Runs the child on a new terminal, types `typed` into it (one string at a
// time, with a pause after each), and gives what the child wrote; with
// `shown`, also what it sent to the terminal.
std::string run_on_terminal(const ChildRun& run, const std::vector<std::string>& typed,
                            std::string* shown = nullptr) {
  std::remove(RESULT_FILE.c_str());
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return "forkpty failed";
  if (pid == 0) child(run);
  std::string output;
  auto drain = [master, &output](int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
      pollfd fd{master, POLLIN, 0};
      if (::poll(&fd, 1, 10) <= 0) continue;
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) return;
      output.append(buffer, static_cast<std::size_t>(n));
    }
  };
  drain(200);  // the child starts up and shows its screen
  for (const auto& keys : typed) {
    if (::write(master, keys.data(), keys.size()) < 0) break;
    drain(100);
  }
  int status = 0;
  for (int i = 0; i < 300 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) drain(10);
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(master);
  if (shown != nullptr) *shown = output;
  std::ifstream in(RESULT_FILE);
  std::string result((std::istreambuf_iterator<char>(in)), {});
  std::remove(RESULT_FILE.c_str());
  return result;
}

const std::vector<std::string> TYPED = {
    "\x1b[A", "\x1bOP", "\x1b[24~", "\x1b[1~", "\x1b[4~", "\r", "\x03", "\x0f", "\x7f", "\x1b", "q",
};
const char EXPECTED[] = "00 48 00 3B 00 86 00 47 00 4F 0D 03 0F 08 1B 71 |cooked";

TEST(TerminalKeys, ThroughCursesWithAMatchingOrAWrongTerm) {
  for (const char* term : {"xterm", "vt100"}) {
    const std::string result = run_on_terminal({term, true, 16, false}, TYPED);
    EXPECT_EQ(result, std::string("curses:") + EXPECTED) << term;
  }
}

TEST(TerminalKeys, InRawModeWhenStandardOutputIsNoTerminal) {
  const std::string result = run_on_terminal({"xterm", false, 16, false}, TYPED);
  EXPECT_EQ(result, std::string("transcript:") + EXPECTED);
}

TEST(TerminalKeys, TypedKeysAreSeenWaitingAndNoneIsLost) {
  for (const bool on_terminal : {true, false}) {
    const std::string result =
        run_on_terminal({"xterm", on_terminal, 4, true}, {"a", "\x1b[B", "\r"});
    EXPECT_EQ(result, std::string(on_terminal ? "curses:" : "transcript:") + "61 00 50 0D |cooked");
  }
}

TEST(TerminalKeys, KeysTypedBeforeTheFirstWaitAreKept) {
  for (const bool on_terminal : {true, false}) {
    ChildRun run{"xterm", on_terminal, 3, false};
    run.first_read_after_ms = 600;
    const std::string result = run_on_terminal(run, {"a", "\x1b[B"});
    EXPECT_EQ(result, std::string(on_terminal ? "curses:" : "transcript:") + "61 00 50 |cooked");
  }
}

TEST(TerminalScreen, TheLastLinesStayOnTheTerminalAfterItIsRestored) {
  std::string shown;
  ChildRun run{"xterm", true, 1, false};
  run.farewell = true;
  EXPECT_EQ(run_on_terminal(run, {"x"}, &shown), "curses:78 |cooked");
  // xterm leaves the alternate screen with CSI ? 1049 l; what follows stays.
  const auto left = shown.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(shown.find("Farewell line", left), std::string::npos);
}

}  // namespace
