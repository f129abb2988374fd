#pragma once
// What tests need to know about the host they run on.

#ifndef _WIN32
#include <unistd.h>
#endif

namespace test_host {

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
