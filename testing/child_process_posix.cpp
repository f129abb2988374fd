// The fixture builder's temporary directories and program runs on POSIX: a
// directory made with mkdtemp, and the program started with fork and exec,
// its standard input, output and error three pipes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace fixture {

// An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X in the string itself, so
// the pattern is the finished path afterwards, and it creates the directory for its owner alone.
// An empty result means failure.
std::string make_temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kel-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// The empty path is what make_temp_dir returns on failure. Errors go into the error code and are
// dropped, so a file that cannot be deleted does not throw.
void remove_tree(const std::string& path) {
  if (path.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path, error);
}

namespace {

std::vector<std::string> child_environment(const std::map<std::string, std::string>& env) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // rfind with position 0 tests for a prefix. Names that the caller sets are skipped here so
    // that each appears once: an inherited X=1 with X given as y leaves only X=y.
    if (name == "WWIV_NET" || name.rfind("KEL_DRIVE_", 0) == 0 || env.count(name)) continue;
    result.push_back(text);
  }
  for (const auto& [name, value] : env) result.push_back(name + "=" + value);
  return result;
}

// The pointers lead into the strings given, so those must outlive the result and stay unchanged.
// The null at the end is how the exec calls find the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Runs in the forked child and does not return. It leaves through _exit, so the parent's exit
// handlers and buffered output are not run a second time. Exit code 126 means the directory could
// not be entered, 127 that the program could not be started.
[[noreturn]] void exec_child(const std::string& program, std::vector<std::string> argv,
                             std::vector<std::string> envp, const std::string& cwd, int in, int out,
                             int err) {
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  // The fork also copied the parent's pipe ends. If the child kept the write end of its own input,
  // it would never see the end of that input.
  for (int fd = 3; fd < 256; ++fd) close(fd);
  if (chdir(cwd.c_str()) != 0) _exit(126);
  auto args = pointers(argv);
  auto vars = pointers(envp);
  execve(program.c_str(), args.data(), vars.data());
  _exit(127);
}

// An end of -1 is not open. There is no destructor, so the ends are closed explicitly.
struct Pipe {
  int read = -1;
  int write = -1;
  bool open() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
};

void set_nonblocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Feeds the child's input and collects its output until both output pipes
// close or the time is up. False on a timeout.
bool pump(int& in, int& out, int& err, const std::string& input, RunResult& result,
          int timeout_seconds) {
  // One deadline covers the whole exchange, so a child that keeps printing cannot extend its time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  std::size_t written = 0;
  if (input.empty()) {
    close(in);
    in = -1;
  }
  while (out >= 0 || err >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // poll skips entries with a negative descriptor, so ends already closed can keep their places
    // in the array.
    pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {in, POLLOUT, 0}};
    if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    char buffer[4096];
    int* ends[2] = {&out, &err};
    std::string* sinks[2] = {&result.out, &result.err};
    for (int i = 0; i < 2; ++i) {
      // A closed pipe may report only POLLHUP. It must still be read, because the read that
      // returns 0 is what closes our end and lets the loop finish.
      if (*ends[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(*ends[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EAGAIN) {
        close(*ends[i]);
        *ends[i] = -1;
      }
    }
    if (in >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(in, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // The child has stopped reading, so the rest of the input counts as written and the pipe is
      // closed below.
      if (n < 0 && errno != EAGAIN) written = input.size();
      if (written == input.size()) {
        close(in);
        in = -1;
      }
    }
  }
  return true;
}

// Setting each end to -1 makes a second call harmless. run_program relies on this, because pump
// has usually closed some of the ends already.
void close_all(std::initializer_list<int*> fds) {
  for (int* fd : fds) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

// Exit code 3 stays 3, and a child killed by SIGKILL, signal 9, gives 137.
int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::string& stdin_bytes,
                      const std::map<std::string, std::string>& env, int timeout_seconds) {
  RunResult result;
  Pipe in, out, err;
  if (!in.open() || !out.open() || !err.open()) return result;
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  auto envp = child_environment(env);
  signal(SIGPIPE, SIG_IGN);  // a child that stops reading its input must not kill us
  const pid_t pid = fork();
  if (pid == 0) exec_child(program, argv, envp, cwd, in.read, out.write, err.write);
  // The parent must give up the child's ends. While it held a write end of the output pipes,
  // reading them would never reach the end.
  close_all({&in.read, &out.write, &err.write});
  if (pid < 0) {
    close_all({&in.write, &out.read, &err.read});
    return result;
  }
  set_nonblocking(in.write);
  set_nonblocking(out.read);
  set_nonblocking(err.read);
  // After a timeout the output collected so far stays in the result, and the wait below still
  // collects the killed child.
  if (!pump(in.write, out.read, err.read, stdin_bytes, result, timeout_seconds)) {
    result.timed_out = true;
    kill(pid, SIGKILL);
  }
  close_all({&in.write, &out.read, &err.read});
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_code = exit_code_of(status);
  return result;
}

int start_program(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  // Built before the fork; the child has its own copy of this memory, so the pointers hold there
  // too.
  std::vector<char*> arguments = pointers(argv);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    // Changes only the child's copy of the environment, which execv then passes on.
    unsetenv("WWIV_NET");
    execv(arguments[0], arguments.data());
    _exit(127);
  }
  // A directory or program that fails in the child does not show here, but later as exit code 127
  // in the wait status.
  return pid;
}

// Returns the raw status, to be taken apart with WIFEXITED and its companions. A wait interrupted
// by a signal is simply repeated.
int wait_for_program(int pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace fixture
