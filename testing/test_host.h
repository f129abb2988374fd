#pragma once
// What tests need to know about the host they run on.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>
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

// The id of a process other than this one that is running: on POSIX the one
// that started this one; on Windows, where a program started from a Unix
// shell under wine may have no parent, the first other process listed.
inline int other_running_process_id() {
#ifdef _WIN32
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int found = 0;
  for (bool more = ::Process32First(snapshot, &entry); more && found == 0;
       more = ::Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID != 0 && entry.th32ProcessID != ::GetCurrentProcessId())
      found = static_cast<int>(entry.th32ProcessID);
  }
  ::CloseHandle(snapshot);
  return found;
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
