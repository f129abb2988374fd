#pragma once
// Runs a built program the way the black-box tests need it: input from given
// bytes, output captured (so the program runs in transcript mode).

#include <map>
#include <string>
#include <vector>

namespace fixture {

struct RunResult {
  int exit_code = -1;  // 128 + signal number when killed by a signal
  std::string out;
  std::string err;
  bool timed_out = false;  // the child hung and was killed
};

// Runs `program` with `args` in `cwd`, standard input from `stdin_bytes` (a
// pipe, closed after them), standard output and error captured. The child gets
// this environment without WWIV_NET and the KEL_DRIVE_* variables, plus `env`.
// A child still running after `timeout_seconds` is killed.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::string& stdin_bytes,
                      const std::map<std::string, std::string>& env = {}, int timeout_seconds = 20);

#ifndef _WIN32
// Starts `program` with `args` in `cwd` and returns at once, as a nightly
// script would start it: standard input, output and error /dev/null, no
// WWIV_NET. The child's process id; -1 when it could not be started.
int start_program(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd);
// Waits for a child that start_program started; its wait status.
int wait_for_program(int pid);
#endif

// The directory of the built programs: $KEL_BIN_DIR (set by CTest), else the
// build tree's bin directory.
std::string bin_dir();
// A built program in bin_dir(): its name, with ".exe" on Windows.
std::string program_path(const std::string& name);

}  // namespace fixture
