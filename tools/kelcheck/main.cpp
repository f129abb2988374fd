// kelcheck: checks a network's files as its nodes read them.
#include <cstdio>

#include "tools/kelcheck/kelcheck.h"

int main(int argc, char** argv) {
  const kelcheck::CommandLine command_line = kelcheck::parse_command_line(argc, argv);
  if (!command_line.options) {
    std::fputs(command_line.complaint.c_str(), stderr);
    return command_line.exit_code;
  }
  return kelcheck::run(*command_line.options, stdout, stderr);
}
