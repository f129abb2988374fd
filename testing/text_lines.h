#pragma once
// Texts whose lines end in CR LF, as kel writes them, and what a test looks
// for in a transcript.

#include <gtest/gtest.h>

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

// The fragments appear in `text` in this order.
inline void expect_in_order(const std::string& text, const std::vector<std::string>& fragments) {
  std::size_t at = 0;
  for (const std::string& fragment : fragments) {
    const auto found = text.find(fragment, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: [" << fragment << "] in\n"
                                        << text;
    at = found + fragment.size();
  }
}

}  // namespace fixture
