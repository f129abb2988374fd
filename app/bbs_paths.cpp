/*
 * Joins a directory prefix and a file name, refusing an over-long path before any open is tried.
 */
#include "app/bbs_paths.h"

#include <cstring>

bool fits_path(const std::string& prefix, const char* name) {
  return prefix.size() + std::strlen(name) <= MAX_BBS_PATH;
}

bool open_bbs_file(dos::File& file, const std::string& prefix, const char* name,
                   dos::OpenMode mode) {
  return fits_path(prefix, name) && file.open(prefix + name, mode);
}
