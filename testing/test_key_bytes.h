#pragma once
// Shared by the key tests: the bytes of an extended key, and bytes shown in
// hex so that a failed comparison reads.

#include <cstdio>
#include <string>

namespace keytest {

inline std::string ext(int scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

inline std::string hex(const std::string& bytes) {
  std::string out;
  char part[4];
  for (const char c : bytes) {
    std::snprintf(part, sizeof part, "%02X ", static_cast<unsigned char>(c));
    out += part;
  }
  return out;
}

}  // namespace keytest
