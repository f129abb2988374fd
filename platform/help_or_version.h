#pragma once
// -h, --help and --version, answered alike by every program: the usage text
// or "<name> <version>" on standard output. Each program says where on its
// command line they count.

#include <cstdio>
#include <cstring>

namespace help_or_version {

struct Program {
  const char* name;
  const char* usage;
};

// True when `argument` asks for help or the version, which is then shown.
inline bool answered(const Program& program, const char* argument) {
  if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
    std::fputs(program.usage, stdout);
    return true;
  }
  if (std::strcmp(argument, "--version") == 0) {
    std::printf("%s %s\n", program.name, KEL_VERSION);
    return true;
  }
  return false;
}

// The same for the first argument that asks.
inline bool answered_any(const Program& program, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (answered(program, argv[i])) return true;
  }
  return false;
}

}  // namespace help_or_version
