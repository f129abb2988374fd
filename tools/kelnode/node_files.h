#pragma once
// The network directory kelnode works on: its files read whole, names
// matched without regard to case, and the changed ones put in place all
// together or not at all.

#include <optional>
#include <string>
#include <vector>

#include "netcheck/network_check.h"

namespace kelnode {

struct Directory {
  std::string path;  // host path
  netcheck::NetworkFiles files;
  // A BBSDATA.NET beside the files: a BBS's network directory, whose
  // compiled node list the sends go to.
  bool has_compiled_list = false;
};

// False, with `error` saying why, when the directory or a file cannot be read.
bool read_directory(const std::string& path, Directory& directory, std::string& error);

// The host path of a file of the directory.
std::string path_in(const Directory& directory, const std::string& name);

struct Replacement {
  std::string path;                     // host path
  std::optional<std::string> old_text;  // none for a file that is made
  std::string text;
};

// Every file replaced by its new text, or none. Each new text, and each old
// text to go back to, is written whole and synced under a temporary name
// beside its file first; then the files are renamed over one by one. When a
// rename fails, the files replaced before it get their old text back (a file
// that is made is removed again). False, with `error` saying what failed and
// what could not be put back, when the files could not all be replaced.
bool replace_all(const std::vector<Replacement>& files, std::string& error);

}  // namespace kelnode
