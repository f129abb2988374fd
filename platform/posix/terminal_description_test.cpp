// What kel learns of a terminal before it takes it: whether it can be drawn
// on at all, whether leaving it takes the last screen away, its height and
// its colours, from descriptions found where curses finds them.
#include "platform/posix/terminal_description.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "testing/bbs_fixture.h"
#include "testing/test_host.h"

namespace terminal_description {

void PrintTo(const TerminalDescription& d, std::ostream* os) {
  *os << "{cup " << d.cursor_addressing << ", smcup " << d.alternate_screen << ", rows " << d.rows
      << ", colors " << d.colours << ", pairs " << d.pairs << ", sets " << d.sets_colours
      << ", resets " << d.resets_colours << "}";
}

namespace {

constexpr const char* VARIABLES[] = {"TERM", "HOME", "LINES", "TERMINFO", "TERMINFO_DIRS"};
constexpr const char* CUP = "cup=\\E[%i%p1%d;%p2%dH, ";
constexpr const char* ANSI_COLOURS =
    "colors#256, pairs#65536, setaf=\\E[38;5;%p1%dm, setab=\\E[48;5;%p1%dm, op=\\E[39;49m, ";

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

  // Compiles terminfo source into DIRECTORY; false when tic fails.
  bool compile(const std::string& directory, const std::string& source) {
    const std::string file = home_.path() + "/entry.src";
    std::ofstream(file) << source;
    const auto result =
        fixture::run_program("/usr/bin/tic", {"-x", "-o", directory, file}, home_.path(), "");
    return result.exit_code == 0;
  }

  std::optional<TerminalDescription> read_for(const char* term) {
    test_host::set_environment("TERM", term);
    return read_terminal_description();
  }

  std::string home() const { return home_.path(); }

 private:
  fixture::TempDir home_;
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(TerminalDescriptionTest, TellsWhatEachKindOfTerminalOffers) {
  if (access("/usr/bin/tic", X_OK) != 0) GTEST_SKIP() << "no tic to compile descriptions";
  struct Case {
    const char* name;
    std::string source;
    std::optional<TerminalDescription> expected;
  };
  const std::string full = std::string("kel-full|all kel uses,\n\tlines#30, ") + CUP +
                           "smcup=\\E[?1049h, rmcup=\\E[?1049l, " + ANSI_COLOURS + "\n";
  const Case cases[] = {
      {"kel-full", full, TerminalDescription{true, true, 25, 256, 65536, true, true}},
      // Without cursor addressing kel cannot draw its screen on the terminal.
      {"kel-bare", "kel-bare|the least,\n\tcols#80, lines#30,\n",
       TerminalDescription{false, false, 25, -1, -1, false, false}},
      {"kel-cancelled", "kel-cancelled|taken away,\n\tcup@, smcup@, setaf@, op@, use=kel-full,\n",
       TerminalDescription{false, false, 25, 256, 65536, false, false}},
      {"kel-wide", "kel-wide|numbers beyond 16 bits,\n\tcolors#0x1000000, use=kel-full,\n",
       TerminalDescription{true, true, 25, 0x1000000, 65536, true, true}},
      {"kel-old-colours",
       std::string("kel-old-colours|setf and setb only,\n\tcolors#8, pairs#64, ") + CUP +
           "setf=\\E[3%p1%dm, setb=\\E[4%p1%dm, oc=\\E]R,\n",
       TerminalDescription{true, false, 25, 8, 64, true, true}},
      {"kel-half-colours",
       std::string("kel-half-colours|a foreground only,\n\tcolors#8, pairs#64, ") + CUP +
           "setaf=\\E[3%p1%dm,\n",
       TerminalDescription{true, false, 25, 8, 64, false, false}},
      // Curses refuses generic and hard-copy terminals, whatever else they hold.
      {"kel-generic",
       std::string("kel-generic|generic with addressing,\n\tgn, ") + CUP + "clear=\\E[H\\E[J,\n",
       std::nullopt},
      {"kel-generic-bare", "kel-generic-bare|generic,\n\tgn, cols#80,\n", std::nullopt},
      {"kel-paper", "kel-paper|hard copy,\n\thc, cols#132,\n", std::nullopt},
  };
  const std::string terminfo = home() + "/.terminfo";
  for (const Case& c : cases) {
    ASSERT_TRUE(compile(terminfo, c.source)) << c.name;
    EXPECT_EQ(read_for(c.name), c.expected) << c.name;
  }
}

TEST_F(TerminalDescriptionTest, FindsDescriptionsWhereCursesFindsThem) {
  if (access("/usr/bin/tic", X_OK) != 0) GTEST_SKIP() << "no tic to compile descriptions";
  const std::string one = home() + "/one", two = home() + "/two";
  ASSERT_TRUE(compile(one, std::string("kel-in-one|TERMINFO's,\n\t") + CUP + "\n"));
  ASSERT_TRUE(compile(two, "kel-in-two|TERMINFO_DIRS' second,\n\tsmcup=\\E[?1049h,\n"));
  // Curses looks for the directories of descriptions once for each value of
  // HOME, TERMINFO and TERMINFO_DIRS, so ~/.terminfo is made before its first look.
  ASSERT_TRUE(compile(home() + "/.terminfo",
                      "vt100|taken over,\n\tsmcup=\\E[?1049h, use=xterm-256color,\n"));
  struct Case {
    const char* term;
    const char* terminfo;
    const char* terminfo_dirs;
    bool found;
  };
  const std::string dirs = one + ":" + two;
  const Case cases[] = {
      {"kel-in-one", one.c_str(), nullptr, true},
      {"kel-in-two", nullptr, dirs.c_str(), true},
      {"kel-in-two", one.c_str(), nullptr, false},
      {"kel-in-one", nullptr, nullptr, false},
      {"no-such-terminal", nullptr, nullptr, false},
      {"", nullptr, nullptr, false},
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    test_host::set_environment("TERMINFO", c.terminfo);
    test_host::set_environment("TERMINFO_DIRS", c.terminfo_dirs);
    EXPECT_EQ(read_for(c.term).has_value(), c.found)
        << (c.term ? c.term : "TERM unset") << " TERMINFO " << (c.terminfo ? c.terminfo : "unset")
        << " TERMINFO_DIRS " << (c.terminfo_dirs ? c.terminfo_dirs : "unset");
  }
  // The user's own ~/.terminfo comes before the system's descriptions.
  test_host::set_environment("TERMINFO_DIRS", nullptr);
  test_host::set_environment("TERMINFO", nullptr);
  const auto taken_over = read_for("vt100");
  ASSERT_TRUE(taken_over.has_value());
  EXPECT_TRUE(taken_over->alternate_screen);
  test_host::set_environment("HOME", one.c_str());
  const auto system_vt100 = read_for("vt100");
  if (!system_vt100) GTEST_SKIP() << "no vt100 description installed";
  EXPECT_FALSE(system_vt100->alternate_screen);
}

TEST_F(TerminalDescriptionTest, RowsComeFromLinesThenTheWindowThenTheDescription) {
  if (access("/usr/bin/tic", X_OK) != 0) GTEST_SKIP() << "no tic to compile descriptions";
  ASSERT_TRUE(compile(home() + "/.terminfo",
                      std::string("kel-30|thirty rows,\n\tlines#30, ") + CUP + "\n"));
  // Without a usable LINES curses asks standard output's or standard error's
  // terminal for its size; only without either is the description's height left.
  const bool without_terminal = isatty(STDOUT_FILENO) == 0 && isatty(STDERR_FILENO) == 0;
  const std::pair<const char*, int> cases[] = {
      {"40", 40}, {"0x20", 32}, {"0", 30}, {"-3", 30}, {"12abc", 30}, {"", 30}, {nullptr, 30},
  };
  for (const auto& [lines, rows] : cases) {
    if (rows == 30 && !without_terminal) continue;
    test_host::set_environment("LINES", lines);
    const auto description = read_for("kel-30");
    ASSERT_TRUE(description.has_value());
    EXPECT_EQ(description->rows, rows) << "LINES " << (lines ? lines : "unset");
  }
}

}  // namespace
}  // namespace terminal_description
