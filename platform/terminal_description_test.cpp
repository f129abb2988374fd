// The terminal description read directly from its compiled file must say
// what curses' own reader says, or leave the question to curses.
#include "platform/terminal_description.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/bbs_fixture.h"
#include "tools/test_host.h"

#if defined(__SANITIZE_ADDRESS__)
// setupterm leaves the description it read unfreed, out of reach, when it
// refuses a generic or hard-copy terminal: curses' leak, once per refusal.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:_nc_setupterm\n";
}
#endif

namespace curses_view {

void PrintTo(const TerminalDescription& d, std::ostream* os) {
  *os << "{cup " << d.cursor_addressing << ", smcup " << d.alternate_screen << ", rows " << d.rows
      << ", colors " << d.colours << ", pairs " << d.pairs << ", sets " << d.sets_colours
      << ", resets " << d.resets_colours << "}";
}

namespace {

namespace fs = std::filesystem;

constexpr const char* VARIABLES[] = {"TERM", "HOME", "LINES", "TERMINFO", "TERMINFO_DIRS"};
constexpr const char* SYSTEM_DIRECTORIES[] = {"/etc/terminfo", "/lib/terminfo",
                                              "/usr/share/terminfo"};

class TerminalDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : VARIABLES) {
      const char* value = std::getenv(name);
      saved_.push_back(value == nullptr ? std::nullopt : std::optional<std::string>(value));
    }
    // A home of the test's own, so that no ~/.terminfo of the user's counts.
    test_host::set_environment("HOME", home_.path().c_str());
    test_host::set_environment("TERMINFO", nullptr);
    test_host::set_environment("TERMINFO_DIRS", nullptr);
    test_host::set_environment("LINES", "25");
  }

  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      test_host::set_environment(VARIABLES[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
  }

  // Compiles terminfo source into ~/.terminfo; false when tic is missing or fails.
  bool compile(const std::string& source) {
    const std::string file = home_.path() + "/entry.src";
    std::ofstream(file) << source;
    const auto result =
        fixture::run_program("/usr/bin/tic", {"-x", "-o", terminfo_dir(), file}, home_.path(), "");
    return result.exit_code == 0;
  }

  void write_entry(const std::string& name, const std::string& bytes) {
    const fs::path path = fs::path(terminfo_dir()) / name.substr(0, 1) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::string terminfo_dir() const { return home_.path() + "/.terminfo"; }

 private:
  fixture::TempDir home_;
  std::vector<std::optional<std::string>> saved_;
};

std::optional<std::string> installed_entry(const std::string& name) {
  for (const char* directory : SYSTEM_DIRECTORIES) {
    const fs::path path = fs::path(directory) / name.substr(0, 1) / name;
    if (const auto bytes = fixture::read_file(path.string())) return bytes;
  }
  return std::nullopt;
}

// Checks that the direct reader, where it decides, says what curses says, and
// that the reader kel uses says it either way. Returns whether it decided.
bool agrees_with_curses(const std::string& name) {
  test_host::set_environment("TERM", name.c_str());
  const auto compiled = detail::read_compiled_description(name);
  const auto by_curses = detail::read_through_curses();
  if (compiled.decided) {
    EXPECT_TRUE(by_curses.has_value()) << name;
    if (by_curses) {
      EXPECT_EQ(compiled.description, *by_curses) << name;
    }
  }
  EXPECT_EQ(read_terminal_description(), by_curses) << name;
  return compiled.decided;
}

TEST_F(TerminalDescriptionTest, AgreesWithCursesOnEveryInstalledDescription) {
  int compared = 0;
  for (const char* directory : SYSTEM_DIRECTORIES) {
    std::error_code error;
    for (const auto& letter : fs::directory_iterator(directory, error)) {
      for (const auto& file : fs::directory_iterator(letter.path(), error)) {
        agrees_with_curses(file.path().filename().string());
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 10);
  // The descriptions of the terminals a sysop is likely to use are read directly.
  for (const char* common : {"xterm-256color", "xterm", "screen", "screen-256color",
                             "tmux-256color", "linux", "vt100", "dumb"}) {
    if (!installed_entry(common)) continue;
    EXPECT_TRUE(agrees_with_curses(common)) << common << " was left to curses";
  }
}

TEST_F(TerminalDescriptionTest, EntriesOfEveryKindAgreeWithCurses) {
  if (access("/usr/bin/tic", X_OK) != 0) GTEST_SKIP() << "no tic to compile descriptions";
  struct Case {
    const char* name;
    const char* source;
    bool decided;
  };
  const Case cases[] = {
      {"kel-cancelled",
       "kel-cancelled|capabilities taken away,\n"
       "\tcup@, smcup@, setaf@, op@, use=xterm-256color,\n",
       true},
      {"kel-wide",
       "kel-wide|numbers beyond 16 bits,\n"
       "\tcolors#0x1000000, pairs#0x10000, use=xterm-256color,\n",
       true},
      {"kel-bare", "kel-bare|the least,\n\tcols#80, lines#30,\n", true},
      {"kel-old-colours",
       "kel-old-colours|setf and setb only,\n"
       "\tcolors#8, pairs#64, cup=\\E[%i%p1%d;%p2%dH,\n"
       "\tsetf=\\E[3%p1%dm, setb=\\E[4%p1%dm, oc=\\E[m,\n",
       true},
      // Curses refuses these; the direct reader leaves them to it.
      {"kel-generic", "kel-generic|generic,\n\tgn, cup=\\E[%i%p1%d;%p2%dH, clear=\\E[H\\E[J,\n",
       false},
      {"kel-paper", "kel-paper|hard copy,\n\thc, cols#132,\n", false},
      // ~/.terminfo comes before the system's descriptions.
      {"vt100", "vt100|taken over,\n\tsmcup=\\E[?1049h, use=xterm-256color,\n", true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(compile(c.source)) << c.name;
    EXPECT_EQ(agrees_with_curses(c.name), c.decided) << c.name;
  }
  test_host::set_environment("TERM", "vt100");
  const auto taken_over = read_terminal_description();
  ASSERT_TRUE(taken_over.has_value());
  EXPECT_TRUE(taken_over->alternate_screen);
}

TEST_F(TerminalDescriptionTest, FilesItDoesNotUnderstandAreLeftToCurses) {
  const auto xterm = installed_entry("xterm-256color");
  if (!xterm || xterm->size() < 100) GTEST_SKIP() << "no xterm-256color description";
  std::string bad_magic = *xterm;
  bad_magic[0] = 'X';
  std::string offset_outside = *xterm;
  // The offset of cup (string 10) in a 16-bit entry, pointed past the table.
  const auto short_at = [&](std::size_t at) {
    return static_cast<unsigned char>((*xterm)[at]) | static_cast<unsigned char>((*xterm)[at + 1])
                                                          << 8;
  };
  std::size_t numbers = 12 + short_at(2) + short_at(4);
  numbers += numbers % 2;
  const int number_width = short_at(0) == 01036 ? 4 : 2;
  const std::size_t cup = numbers + short_at(6) * number_width + 10 * 2;
  offset_outside[cup] = '\xff';
  offset_outside[cup + 1] = '\x7f';
  const std::pair<const char*, std::string> cases[] = {
      {"kel-cut-short", xterm->substr(0, 40)},
      {"kel-bad-magic", bad_magic},
      {"kel-empty", ""},
      {"kel-offset-outside", offset_outside},
  };
  for (const auto& [name, bytes] : cases) {
    write_entry(name, bytes);
    EXPECT_FALSE(agrees_with_curses(name)) << name << " was read directly";
  }
}

TEST_F(TerminalDescriptionTest, UnusualSearchPathsAndNamesAreLeftToCurses) {
  struct Case {
    const char* term;
    const char* terminfo;
    const char* terminfo_dirs;
  };
  const Case cases[] = {
      {"xterm-256color", "/lib/terminfo", nullptr},
      {"xterm-256color", nullptr, "/usr/share/terminfo:/lib/terminfo"},
      {"../x/xterm-256color", nullptr, nullptr},
      {".hidden", nullptr, nullptr},
      {"no-such-terminal", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    test_host::set_environment("TERMINFO", c.terminfo);
    test_host::set_environment("TERMINFO_DIRS", c.terminfo_dirs);
    EXPECT_FALSE(agrees_with_curses(c.term)) << c.term;
  }
}

TEST_F(TerminalDescriptionTest, RowsAreCountedAsCursesCountsThem) {
  if (!installed_entry("xterm-256color")) GTEST_SKIP() << "no xterm-256color description";
  // Without a usable LINES curses asks standard output's or standard error's
  // terminal for its size; this reader asks only standard output's, the
  // terminal kel runs on.
  const bool without_terminal = isatty(STDOUT_FILENO) == 0 && isatty(STDERR_FILENO) == 0;
  const std::pair<const char*, bool> cases[] = {
      {"40", true},     {"0x20", true}, {"0", false},     {"-3", false},
      {"12abc", false}, {"", false},    {nullptr, false},
  };
  for (const auto& [lines, usable] : cases) {
    if (!usable && !without_terminal) continue;
    test_host::set_environment("LINES", lines);
    EXPECT_TRUE(agrees_with_curses("xterm-256color")) << (lines ? lines : "unset");
  }
}

}  // namespace
}  // namespace curses_view
