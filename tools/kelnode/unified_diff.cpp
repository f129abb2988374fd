#include "tools/kelnode/unified_diff.h"

#include <algorithm>

namespace kelnode {

namespace {

bool is_change(const DiffLine& line) {
  return line.kind != DiffLine::Kind::same;
}

// "start,count", or "start" alone for one line; an empty range starts at
// the line before it.
std::string range(std::size_t first, std::size_t count) {
  if (count == 1) return std::to_string(first);
  return std::to_string(count == 0 ? first - 1 : first) + "," + std::to_string(count);
}

void append_line(std::string& out, char mark, const std::string& text) {
  out += mark;
  out += text;
  if (text.empty() || text.back() != '\n') out += "\n\\ No newline at end of file\n";
}

// The lines from `begin` to `end` of the script as one hunk; `old_line` and
// `new_line` are the numbers of the first line in each text.
void append_hunk(std::string& out, const std::vector<DiffLine>& script, std::size_t begin,
                 std::size_t end, std::size_t old_line, std::size_t new_line) {
  std::size_t old_count = 0;
  std::size_t new_count = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (script[i].kind != DiffLine::Kind::added) ++old_count;
    if (script[i].kind != DiffLine::Kind::removed) ++new_count;
  }
  out += "@@ -" + range(old_line, old_count) + " +" + range(new_line, new_count) + " @@\n";
  for (std::size_t i = begin; i < end; ++i) {
    const char mark = script[i].kind == DiffLine::Kind::same      ? ' '
                      : script[i].kind == DiffLine::Kind::removed ? '-'
                                                                  : '+';
    append_line(out, mark, script[i].text);
  }
}

}  // namespace

std::string unified_diff(const std::string& old_label, const std::string& new_label,
                         const std::vector<DiffLine>& script, std::size_t context) {
  if (std::none_of(script.begin(), script.end(), is_change)) return "";
  std::string out = "--- " + old_label + "\n+++ " + new_label + "\n";
  // The line numbers in both texts before each line of the script.
  std::vector<std::size_t> old_before(script.size() + 1, 0);
  std::vector<std::size_t> new_before(script.size() + 1, 0);
  for (std::size_t i = 0; i < script.size(); ++i) {
    old_before[i + 1] = old_before[i] + (script[i].kind != DiffLine::Kind::added ? 1 : 0);
    new_before[i + 1] = new_before[i] + (script[i].kind != DiffLine::Kind::removed ? 1 : 0);
  }
  std::size_t at = 0;
  while (at < script.size()) {
    const auto first =
        std::find_if(script.begin() + static_cast<std::ptrdiff_t>(at), script.end(), is_change);
    if (first == script.end()) break;
    const std::size_t first_change = static_cast<std::size_t>(first - script.begin());
    // A hunk runs on while the next change is within twice the context.
    std::size_t last_change = first_change;
    for (std::size_t i = first_change + 1; i < script.size() && i <= last_change + 2 * context + 1;
         ++i) {
      if (is_change(script[i])) last_change = i;
    }
    const std::size_t begin = first_change > context ? first_change - context : 0;
    const std::size_t end = std::min(script.size(), last_change + context + 1);
    append_hunk(out, script, begin, end, old_before[begin] + 1, new_before[begin] + 1);
    at = end;
  }
  return out;
}

}  // namespace kelnode
