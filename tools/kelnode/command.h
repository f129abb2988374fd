#pragma once
// kelnode's command line: what each command takes, and the run of one
// command on a network directory, with what it prints.

#include <optional>
#include <string>
#include <vector>

namespace kelnode {

extern const char* const USAGE;

constexpr int EXIT_DONE = 0;
constexpr int EXIT_REFUSED = 1;  // refused, or a file could not be read or written
constexpr int EXIT_USAGE = 2;

// The argument that asks for the help or the version ("--help", "-h",
// "--version"), where it stands as an option; nothing when none does.
std::optional<std::string> help_or_version_asked(const std::vector<std::string>& args);

struct Output {
  std::string out;  // for standard output
  std::string err;  // for standard error
};

// Runs the command that `args` (the arguments after the program's name)
// give; the exit status.
int run_command(const std::vector<std::string>& args, Output& output);

}  // namespace kelnode
