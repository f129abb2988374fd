#pragma once
// What tests need to know about the host they run on.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace test_host {

// Sets or, with nullptr, removes an environment variable of this process.
inline void set_environment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value == nullptr ? "" : value);
#else
  if (value == nullptr) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value, 1);
  }
#endif
}

// A symbolic link at `link` to `target`; false where none can be made (wine,
// Windows without the right), so that the case can be skipped.
inline bool make_symbolic_link(const std::string& target, const std::string& link) {
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  return !error;
}

// The id of the process that started this one: a process that is running.
inline int parent_process_id() {
#ifdef _WIN32
  return static_cast<int>(::GetCurrentProcessId());
#else
  return static_cast<int>(::getppid());
#endif
}

// Whether the permission bits of a file or directory stop this process:
// not for root, and not on Windows, where a directory's read-only flag stops
// nothing and wine's root writes any file.
inline bool unix_permissions_enforced() {
#ifdef _WIN32
  return false;
#else
  return ::geteuid() != 0;
#endif
}

}  // namespace test_host
