#pragma once
// Texts whose lines end in CR LF, as kel writes them.

#include <cstddef>
#include <string>
#include <vector>

namespace fixture {

// The lines of a text whose lines end in CR LF (the last one may not).
inline std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

}  // namespace fixture
