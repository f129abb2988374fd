#pragma once
// What the benchmarks that start programs share: one run of a program, timed
// by the wall clock, and the median of such times.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct TimedRun {
  TimedRun(std::vector<std::string> program_args, std::map<std::string, std::string> extra_env = {},
           std::string standard_output = "/dev/null")
      : args(std::move(program_args)), env(std::move(extra_env)), out(std::move(standard_output)) {}
  std::vector<std::string> args;           // the program first
  std::map<std::string, std::string> env;  // added to this process's environment
  std::string out;                         // standard output
  std::string dir;                         // the working directory; empty: this one's
};

// Runs the program with standard input on /dev/null; its wall time in ms, -1
// when it cannot be started or does not end with exit code 0.
inline double timed_run(const TimedRun& run) {
  std::vector<char*> argv;
  for (const std::string& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
  for (const auto& [name, value] : run.env) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, run.out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!run.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.dir.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  const bool ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const auto end = std::chrono::steady_clock::now();
  if (!ok) return -1;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace bench
