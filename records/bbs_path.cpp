#include "records/bbs_path.h"

#include <cstring>

std::optional<std::string> bbs_path(std::string_view prefix, std::string_view name) {
  if (prefix.size() + name.size() > MAX_BBS_PATH) return std::nullopt;
  std::string path;
  path.reserve(prefix.size() + name.size());
  path.append(prefix).append(name);
  return path;
}

std::string field_text(const char* field, std::size_t width) {
  return std::string(field, strnlen(field, width));
}
