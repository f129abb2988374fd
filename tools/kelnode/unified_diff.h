#pragma once
// A change of one file as a unified diff, as `diff -u` and `patch` have it.

#include <cstddef>
#include <string>
#include <vector>

#include "tools/kelnode/text_edit.h"

namespace kelnode {

// "--- OLD", "+++ NEW" and the hunks of `script` with `context` lines around
// each change; empty when nothing changed. A line without a line end is
// followed by "\ No newline at end of file".
std::string unified_diff(const std::string& old_label, const std::string& new_label,
                         const std::vector<DiffLine>& script, std::size_t context = 3);

}  // namespace kelnode
