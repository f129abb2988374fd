#pragma once
// How the BBS reads a line of SUBS.LST, for the tests and the fuzzer to hold
// kelsubs' lines against: a line whose first byte is a blank, a control
// character or above 127 is skipped; otherwise it gives the subtype, the
// host number and, when fewer than 4 blanks follow the number, a word of flag
// letters; the rest of the line is the description.

#include <cstddef>
#include <optional>
#include <string>

namespace subs_test {

struct BbsView {
  std::string subtype;
  std::string host;  // the word after the subtype, as it stands
  std::string flags;
  std::string description;
};

inline bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Nothing for a line the BBS skips.
inline std::optional<BbsView> bbs_reads(const std::string& line) {
  if (line.empty() || static_cast<signed char>(line[0]) <= ' ') return std::nullopt;
  BbsView view;
  std::size_t at = 0;
  while (at < line.size() && !is_blank(line[at])) view.subtype += line[at++];
  while (at < line.size() && is_blank(line[at])) ++at;
  while (at < line.size() && !is_blank(line[at])) view.host += line[at++];
  std::size_t blanks = 0;
  while (at < line.size() && is_blank(line[at])) ++at, ++blanks;
  if (blanks < 4) {
    while (at < line.size() && !is_blank(line[at])) view.flags += line[at++];
    while (at < line.size() && is_blank(line[at])) ++at;
  }
  view.description = line.substr(at);
  return view;
}

// What keeps the BBS from carrying the line as a sub; empty when nothing does.
inline std::string sub_line_fault(const std::string& line) {
  // The BBS reads a line into a buffer of 160 bytes.
  if (line.size() >= 160) return "too long for the BBS's line buffer";
  const auto view = bbs_reads(line);
  if (!view) return "skipped by the BBS";
  if (view->subtype.size() > 7) return "subtype over 7 characters";
  if (view->host.empty() || view->host.size() > 5 ||
      view->host.find_first_not_of("0123456789") != std::string::npos)
    return "no host number";
  const long host = std::stol(view->host);
  if (host < 1 || host > 65534) return "host outside 1..65534";
  if (view->flags.find_first_not_of("AGNRT") != std::string::npos) return "flags other than AGNRT";
  return "";
}

}  // namespace subs_test
