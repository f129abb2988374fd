#pragma once
// Paths of the BBS's files: a directory prefix as the BBS's files hold it,
// joined to the file name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace records {

// The longest path kel builds; a longer one counts as a file that is not there.
constexpr std::size_t MAX_BBS_PATH = 255;

// prefix + name, with a backslash between them when the prefix is not empty
// and does not end in a separator ('\', '/' or a drive's ':'), as WWIV 5
// stores its directories ("data", "gfiles"); an empty prefix is the current
// directory. Nothing when the path would be longer than MAX_BBS_PATH.
std::optional<std::string> bbs_path(std::string_view prefix, std::string_view name);

// A fixed-width text field as a string, read within its width whether or not
// a NUL ends it.
std::string field_text(const char* field, std::size_t width);
template <std::size_t N>
std::string field_text(const char (&field)[N]) {
  return field_text(field, N);
}

}  // namespace records
