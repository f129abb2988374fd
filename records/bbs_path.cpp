/*
 * Joins a directory prefix and a file name after checking the length of the result, and turns
 * fixed-width fields into strings.
 */
#include "records/bbs_path.h"

#include <cstring>

namespace records {

namespace {

bool needs_separator(std::string_view prefix) {
  if (prefix.empty()) return false;
  const char last = prefix.back();
  return last != '\\' && last != '/' && last != ':';
}

}  // namespace

std::optional<std::string> bbs_path(std::string_view prefix, std::string_view name) {
  const std::size_t separator = needs_separator(prefix) ? 1 : 0;
  // The added backslash counts too: exactly 255 characters pass, 256 give nothing.
  if (prefix.size() + separator + name.size() > MAX_BBS_PATH) return std::nullopt;
  std::string path;
  path.reserve(prefix.size() + separator + name.size());
  path.append(prefix);
  if (separator) path.push_back('\\');
  path.append(name);
  return path;
}

// strnlen stops at the width, so a full field needs no NUL.
std::string field_text(const char* field, std::size_t width) {
  return std::string(field, strnlen(field, width));
}

}  // namespace records
