#pragma once
// Paths of the BBS's files: a directory prefix as the BBS's files hold it,
// followed directly by the file name.

#include <string>

#include "platform/dos_file.h"

// The longest path kel builds; a longer one counts as a file that is not there.
constexpr std::size_t MAX_BBS_PATH = 255;

bool fits_path(const std::string& prefix, const char* name);
// Opens prefix + name; false when it cannot be opened or the path is too long.
bool open_bbs_file(dos::File& file, const std::string& prefix, const char* name,
                   dos::OpenMode mode);
