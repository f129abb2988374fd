#pragma once
// kelcheck's command line: every directory given is checked as it stands,
// the way a network's repository keeps its files (no BBS around them, names
// in any case), its findings printed one a line and then its summary, and
// the exit status says whether any of it was an error.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kelcheck {

constexpr int EXIT_CLEAN = 0;  // no error (with --werror: no finding at all)
constexpr int EXIT_FOUND = 1;  // an error, or a directory that cannot be read
constexpr int EXIT_USAGE = 2;  // a wrong command line

extern const char USAGE[];

struct Options {
  bool werror = false;  // a warning fails the check as an error does
  std::vector<std::string> directories;
};

// What the command line asks for. Without options the program is done:
// help or the version was shown (exit_code 0), or the command line was
// wrong and `complaint` holds the text for standard error.
struct CommandLine {
  std::optional<Options> options;
  int exit_code = EXIT_CLEAN;
  std::string complaint;
};
CommandLine parse_command_line(int argc, char** argv);

// One directory's check: what goes to standard output (the findings, then
// the summary) and to standard error (why the directory cannot be read).
struct DirectoryCheck {
  std::string out;
  std::string err;
  bool failed = false;
};
DirectoryCheck check_directory(const std::string& directory, bool werror);

// Checks every directory in turn, printing as it goes; the exit status.
int run(const Options& options, std::FILE* out, std::FILE* err);

}  // namespace kelcheck
