#pragma once
// Host files found without regard to case, and directories listed.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "testing/bbs_fixture.h"

namespace fixture {

// The host file in `dir` whose name matches without regard to case.
inline std::optional<std::string> find_file(const std::string& dir, const std::string& name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string found = entry.path().filename().string();
    if (lower(found) == lower(name)) return entry.path().string();
  }
  return std::nullopt;
}

// The names of the entries of `dir`; none when it cannot be read.
inline std::set<std::string> entry_names(const std::string& dir) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace fixture
