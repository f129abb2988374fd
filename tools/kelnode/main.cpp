// kelnode: adds, changes and removes a node of a network in one step,
// keeping BBSLIST.NET, CONNECT.NET and BINKP.NET consistent.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/help_or_version.h"
#include "tools/kelnode/command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto asked = kelnode::help_or_version_asked(args)) {
    help_or_version::answered({"kelnode", kelnode::USAGE}, asked->c_str());
    return kelnode::EXIT_DONE;
  }
  kelnode::Output output;
  const int status = kelnode::run_command(args, output);
  std::fputs(output.out.c_str(), stdout);
  std::fputs(output.err.c_str(), stderr);
  return status;
}
