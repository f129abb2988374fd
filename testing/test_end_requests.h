#pragma once
// Shared by the contract tests of signals.h and key_source.h: the requests
// from outside to end the program that each system has, made as the system
// makes them, a standard input replaced by a pipe or a file, and an end of
// the program such as the program installs for code that cannot return.
// Only the requests and the handles differ between the systems; the promises
// tested with them are the same.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/windows/console_events.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#endif

#include "platform/program_end.h"

namespace endtest {

struct EndRequest {
  const char* name;
  int code;  // the signal, or the console control event
};

#ifdef _WIN32

// Closing the window is the Windows keyboard test's own: the handler holds
// the process for seconds before it may end.
inline std::vector<EndRequest> end_requests() {
  return {{"Ctrl-Break", CTRL_BREAK_EVENT}, {"Ctrl-C of redirected input", CTRL_C_EVENT}};
}

// As the console's control handler thread does it.
inline void request_end(const EndRequest& request) {
  signals::deliver_control_event(static_cast<DWORD>(request.code));
}

inline bool make_pipe(int fds[2]) {
  return ::_pipe(fds, 4096, _O_BINARY) == 0;
}
inline bool write_all(int fd, const std::string& bytes) {
  return ::_write(fd, bytes.data(), static_cast<unsigned>(bytes.size())) ==
         static_cast<int>(bytes.size());
}
inline void close_fd(int fd) {
  ::_close(fd);
}
inline int open_to_read(const std::string& path) {
  return ::_open(path.c_str(), _O_RDONLY | _O_BINARY);
}
inline int open_null_output() {
  return ::_open("NUL", _O_WRONLY);
}
inline void use_as(int fd, int standard_fd) {
  ::_dup2(fd, standard_fd);
}

#else

inline std::vector<EndRequest> end_requests() {
  return {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
}

// Sent to the process, from whichever thread asks.
inline void request_end(const EndRequest& request) {
  ::kill(::getpid(), request.code);
}

inline bool make_pipe(int fds[2]) {
  return ::pipe(fds) == 0;
}
inline bool write_all(int fd, const std::string& bytes) {
  return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}
inline void close_fd(int fd) {
  ::close(fd);
}
inline int open_to_read(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY);
}
inline int open_null_output() {
  return ::open("/dev/null", O_WRONLY);
}
inline void use_as(int fd, int standard_fd) {
  ::dup2(fd, standard_fd);
}

#endif

// In place of the one end that the program installs, its state bound in:
// says "the end ran" on standard error and ends the process with the code.
// For a child of a death test only.
inline void install_end() {
  program_end::set_end_hook([](int exit_code) {
    std::fputs("the end ran\n", stderr);
    std::exit(exit_code);
  });
}

// Standard input replaced by a pipe holding `bytes`, closed after them unless
// `keep_open` (then a read waits for ever), and standard output by the null
// device, so that the display runs as a transcript. For a child of a death
// test only: the process keeps the new handles.
inline void feed_standard_input(const std::string& bytes, bool keep_open = false) {
  int fds[2];
  if (!make_pipe(fds) || !write_all(fds[1], bytes)) std::abort();
  if (!keep_open) close_fd(fds[1]);
  use_as(fds[0], 0);
  use_as(open_null_output(), 1);
}

// Standard input replaced by the file at `path`.
inline void read_standard_input_from(const std::string& path) {
  const int fd = open_to_read(path);
  if (fd < 0) std::abort();
  use_as(fd, 0);
  use_as(open_null_output(), 1);
}

}  // namespace endtest
