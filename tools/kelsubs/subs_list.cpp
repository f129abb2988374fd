#include "tools/kelsubs/subs_list.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

namespace subs {
namespace {

constexpr char DOS_END_OF_FILE = '\x1a';
constexpr std::string_view FLAG_LETTERS = "AGNRT";
constexpr std::size_t MAX_FLAGS_LENGTH = 5;
// The BBS takes the word after the host number as flags only when fewer than
// this many blanks stand between them.
constexpr std::size_t FLAGS_BLANK_LIMIT = 4;
// An answer line as the network software writes it begins "%-7s %5u ".
constexpr std::size_t HOST_AT = MAX_SUBTYPE_LENGTH + 1;
constexpr std::size_t HOST_WIDTH = 5;
constexpr std::size_t LINE_HEAD_LENGTH = HOST_AT + HOST_WIDTH + 1;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

// A character that can stand in a subtype: the BBS skips a line that begins
// with a blank, a control character or a byte above 127.
bool is_subtype_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7f;
}

char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower_ascii);
  return out;
}

struct Line {
  std::string_view text;
  std::size_t number = 0;
};

// DOS editors end a text file with Ctrl-Z, and DOS programs that append to
// one may leave it between the parts. It is no part of any line: kept, it
// could come to stand among the lines at the top of the new list and end the
// file there for every DOS program that reads it.
std::string without_end_of_file_marks(std::string_view text) {
  std::string out(text);
  out.erase(std::remove(out.begin(), out.end(), DOS_END_OF_FILE), out.end());
  return out;
}

std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Stray carriage returns before the line end are no part of the line.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line, lines.size() + 1});
    start = end + 1;
  }
  return lines;
}

std::string_view trim_end(std::string_view text) {
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view first_word(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && !is_blank(text[end])) ++end;
  return text.substr(0, end);
}

// A host number of 1 to 65,534 in decimal digits.
std::optional<uint16_t> host_number(std::string_view word) {
  if (word.empty() || word.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (const char c : word) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value < MIN_HOST || value > MAX_HOST) return std::nullopt;
  return static_cast<uint16_t>(value);
}

bool all_digits(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), is_digit);
}

// A subtype filled out with blanks to its field's width.
bool is_left_aligned_subtype(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && is_subtype_char(field[i])) ++i;
  if (i == 0) return false;
  while (i < field.size() && field[i] == ' ') ++i;
  return i == field.size();
}

// A number right-aligned in its field.
bool is_right_aligned_number(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  return i < field.size() && all_digits(field.substr(i));
}

// True when an answer line as the network software writes it begins at `at`.
bool line_head_at(std::string_view text, std::size_t at) {
  if (at + LINE_HEAD_LENGTH > text.size()) return false;
  const std::string_view head = text.substr(at, LINE_HEAD_LENGTH);
  return is_left_aligned_subtype(head.substr(0, MAX_SUBTYPE_LENGTH)) &&
         head[MAX_SUBTYPE_LENGTH] == ' ' &&
         is_right_aligned_number(head.substr(HOST_AT, HOST_WIDTH)) && head.back() == ' ';
}

// Where, behind the category number that starts at `digits`, a next answer
// line begins; the category is at least one digit.
std::optional<std::size_t> glued_line_start(std::string_view text, std::size_t digits) {
  for (std::size_t at = digits + 1; at < text.size() && is_digit(text[at - 1]); ++at) {
    if (line_head_at(text, at)) return at;
  }
  return std::nullopt;
}

struct Segment {
  std::string_view text;
  bool glued = false;  // starts right behind the category of the line before
};

// One line of SUBS.INF, cut where a further answer line was appended to it
// without a line end between them.
std::vector<Segment> split_glued(std::string_view line) {
  std::vector<Segment> segments;
  std::size_t start = 0;
  bool glued = false;
  std::size_t search = 0;
  while (true) {
    const std::size_t tilde = line.find('~', search);
    if (tilde == std::string_view::npos) break;
    search = tilde + 1;
    if (const auto next = glued_line_start(line, tilde + 1)) {
      segments.push_back({line.substr(start, *next - start), glued});
      start = *next;
      search = *next;
      glued = true;
    }
  }
  segments.push_back({line.substr(start), glued});
  return segments;
}

// "~N" at the end: the category. Without it the whole rest is the description.
void split_category(std::string_view rest, Sub& sub) {
  const std::size_t tilde = rest.rfind('~');
  if (tilde != std::string_view::npos) {
    const std::string_view number = rest.substr(tilde + 1);
    if (all_digits(number) && number.size() <= 5) {
      const unsigned long value = std::stoul(std::string(number));
      if (value <= 0xFFFF) {
        sub.category = static_cast<uint16_t>(value);
        rest = rest.substr(0, tilde);
      }
    }
  }
  sub.description = std::string(rest);
}

bool is_flag_word(std::string_view word) {
  return !word.empty() && word.size() <= MAX_FLAGS_LENGTH &&
         std::all_of(word.begin(), word.end(),
                     [](char c) { return FLAG_LETTERS.find(c) != std::string_view::npos; });
}

struct Parsed {
  std::optional<Sub> sub;
  std::string problem;  // why there is no sub, or what was mended in it
};

Parsed parse_answer_line(std::string_view text) {
  text = trim_end(text);
  if (text.empty() || !is_subtype_char(text.front()))
    return {std::nullopt, "does not begin with a subtype"};
  if (std::any_of(text.begin(), text.end(), [](char c) { return c != '\t' && is_control(c); }))
    return {std::nullopt, "holds a control character"};
  Sub sub;
  const std::string_view subtype = first_word(text);
  if (!std::all_of(subtype.begin(), subtype.end(), is_subtype_char))
    return {std::nullopt, "has a subtype with characters other than printable ASCII"};
  if (subtype.size() > MAX_SUBTYPE_LENGTH)
    return {std::nullopt, "has the subtype " + std::string(subtype) + ", over 7 characters"};
  sub.subtype = std::string(subtype);

  std::string_view rest = skip_blanks(text.substr(subtype.size()));
  const std::string_view host_word = first_word(rest);
  if (!all_digits(host_word)) return {std::nullopt, "has no host number"};
  const auto host = host_number(host_word);
  if (!host)
    return {std::nullopt, "has the host " + std::string(host_word) + ", outside 1..65,534"};
  sub.host = *host;
  rest = rest.substr(host_word.size());

  const std::string_view after_blanks = skip_blanks(rest);
  const std::string_view word = first_word(after_blanks);
  if (rest.size() - after_blanks.size() < FLAGS_BLANK_LIMIT && is_flag_word(word)) {
    sub.flags = std::string(word);
    rest = skip_blanks(after_blanks.substr(word.size()));
  } else {
    rest = after_blanks;
  }
  split_category(rest, sub);
  std::string mended;
  if (sub.description.size() > MAX_DESCRIPTION_LENGTH) {
    sub.description.resize(MAX_DESCRIPTION_LENGTH);
    mended = "has a description over 60 characters; cut to 60";
  }
  return {std::move(sub), mended};
}

// `listed`: the lower-case subtypes of the answer being read.
bool starts_new_answer(const AnswerFile& file, const std::set<std::string>& listed, const Sub& sub,
                       bool glued) {
  if (file.answers.empty() || glued) return true;
  return file.answers.back().host != sub.host || listed.count(lower(sub.subtype)) != 0;
}

using Key = std::pair<std::string, uint16_t>;  // lower-case subtype, host

Key key_of(const std::string& subtype, uint16_t host) {
  return {lower(subtype), host};
}

bool is_listed_sub_line(std::string_view line) {
  return !line.empty() && is_subtype_char(line.front());
}

// LF alone only when no line ends in CR LF: a list from DOS that an editor
// on Linux has touched keeps its CR LF.
std::string line_end_of(std::string_view text) {
  const std::size_t newline = text.find('\n');
  if (newline != std::string_view::npos && text.find("\r\n") == std::string_view::npos) return "\n";
  return "\r\n";
}

struct Entry {
  std::string subtype;
  uint16_t host = 0;
  std::string text;
};

int compare_ignoring_case(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(lower_ascii(a[i]));
    const auto y = static_cast<unsigned char>(lower_ascii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// By subtype without regard to case, then by host; subtypes that differ only
// in case in the order of their bytes, so the order never depends on the input's.
bool sorted_before(const std::string& a_subtype, uint16_t a_host, const std::string& b_subtype,
                   uint16_t b_host) {
  if (const int order = compare_ignoring_case(a_subtype, b_subtype)) return order < 0;
  if (a_host != b_host) return a_host < b_host;
  return a_subtype < b_subtype;
}

void sort_refs(std::vector<SubRef>& refs) {
  std::sort(refs.begin(), refs.end(), [](const SubRef& a, const SubRef& b) {
    return sorted_before(a.subtype, a.host, b.subtype, b.host);
  });
}

void append_refs(std::string& out, const char* title, const std::vector<SubRef>& refs) {
  char line[96];
  std::snprintf(line, sizeof line, "%s: %zu\n", title, refs.size());
  out += line;
  for (const SubRef& ref : refs) {
    std::snprintf(line, sizeof line, "  %-7s @%u\n", ref.subtype.c_str(), ref.host);
    out += line;
  }
}

void append_hosts(std::string& out, const std::vector<uint16_t>& hosts) {
  constexpr std::size_t WIDTH = 76;
  std::string line = "Hosts that answered: " + std::to_string(hosts.size());
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    const std::string item = std::string(i == 0 ? " (" : " ") + std::to_string(hosts[i]) +
                             (i + 1 == hosts.size() ? ")" : ",");
    if (line.size() + item.size() > WIDTH) {
      out += line + "\n";
      line = " ";
    }
    line += item;
  }
  out += line + "\n";
}

}  // namespace

std::string format_sub_line(const Sub& sub) {
  char head[32];
  std::snprintf(head, sizeof head, "%-7s %5u %-5s ", sub.subtype.c_str(), sub.host,
                sub.flags.c_str());
  std::string line = head + sub.description;
  if (sub.category) line += "~" + std::to_string(*sub.category);
  return line;
}

AnswerFile read_answers(std::string_view text) {
  AnswerFile file;
  std::set<std::string> listed;
  const std::string clean = without_end_of_file_marks(text);
  for (const Line& line : split_lines(clean)) {
    if (trim_end(line.text).empty()) continue;
    for (const Segment& segment : split_glued(line.text)) {
      Parsed parsed = parse_answer_line(segment.text);
      if (!parsed.problem.empty()) file.problems.push_back({line.number, parsed.problem});
      if (!parsed.sub) {
        ++file.skipped;
        continue;
      }
      if (starts_new_answer(file, listed, *parsed.sub, segment.glued)) {
        file.answers.push_back({parsed.sub->host, {}});
        listed.clear();
      }
      listed.insert(lower(parsed.sub->subtype));
      file.answers.back().subs.push_back(std::move(*parsed.sub));
    }
  }
  return file;
}

CurrentList read_current_list(std::string_view text) {
  CurrentList list;
  const std::string clean = without_end_of_file_marks(text);
  list.line_end = line_end_of(clean);
  std::vector<Line> lines = split_lines(clean);
  // Blank lines behind the last line separate nothing; at the top they would only push it down.
  while (!lines.empty() && trim_end(lines.back().text).empty()) lines.pop_back();
  std::set<Key> seen;
  for (const Line& line : lines) {
    if (!is_listed_sub_line(line.text)) {
      list.kept_lines.emplace_back(line.text);
      continue;
    }
    const std::string_view subtype = first_word(line.text);
    const auto host = host_number(first_word(skip_blanks(line.text.substr(subtype.size()))));
    if (!host) {
      list.kept_lines.emplace_back(line.text);
      list.problems.push_back(
          {line.number, "is no sub line (no host number of 1..65,534); kept at the top"});
      continue;
    }
    if (!seen.insert(key_of(std::string(subtype), *host)).second) {
      list.problems.push_back({line.number, "lists " + std::string(subtype) + " @" +
                                                std::to_string(*host) + " again; left out"});
      continue;
    }
    list.subs.push_back({std::string(subtype), *host, std::string(line.text)});
  }
  return list;
}

Compiled compile(const AnswerFile& answers, const CurrentList& current, bool drop_silent) {
  Compiled out;
  out.answers = answers.answers.size();
  out.skipped = answers.skipped;
  // SUBS.INF grows in the order the answers arrived: a later answer of a host is its newer one.
  std::map<uint16_t, const Answer*> newest;
  for (const Answer& answer : answers.answers) newest[answer.host] = &answer;
  std::map<Key, Entry> answered;
  for (const auto& [host, answer] : newest) {
    out.hosts.push_back(host);
    for (const Sub& sub : answer->subs)
      answered[key_of(sub.subtype, host)] = {sub.subtype, host, format_sub_line(sub)};
  }

  std::vector<Entry> entries;
  std::set<Key> listed;
  for (const ListedSub& old : current.subs) {
    const Key key = key_of(old.subtype, old.host);
    listed.insert(key);
    const SubRef ref{old.subtype, old.host};
    if (newest.count(old.host) == 0) {
      if (drop_silent) {
        out.dropped_silent.push_back(ref);
      } else {
        out.kept_silent.push_back(ref);
        entries.push_back({old.subtype, old.host, old.text});
      }
      continue;
    }
    const auto found = answered.find(key);
    if (found == answered.end()) {
      out.dropped.push_back(ref);
    } else if (found->second.text != old.text) {
      out.changed.push_back({found->second.subtype, found->second.host});
    }
  }
  for (const auto& [key, entry] : answered) {
    if (listed.count(key) == 0) out.added.push_back({entry.subtype, entry.host});
    entries.push_back(entry);
  }

  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return sorted_before(a.subtype, a.host, b.subtype, b.host);
  });
  std::vector<std::string> kept_lines = current.kept_lines;
  // Nor does the new list end in blank lines when no sub line follows them.
  while (entries.empty() && !kept_lines.empty() && trim_end(kept_lines.back()).empty())
    kept_lines.pop_back();
  for (const std::string& line : kept_lines) out.text += line + current.line_end;
  for (const Entry& entry : entries) out.text += entry.text + current.line_end;
  out.subs = entries.size();
  for (auto* refs : {&out.added, &out.changed, &out.dropped, &out.kept_silent, &out.dropped_silent})
    sort_refs(*refs);
  return out;
}

std::string format_summary(const Compiled& compiled) {
  std::string out = "Answers read: " + std::to_string(compiled.answers) + "\n";
  if (compiled.skipped > 0)
    out += "Answer lines skipped: " + std::to_string(compiled.skipped) + "\n";
  append_hosts(out, compiled.hosts);
  append_refs(out, "Added", compiled.added);
  append_refs(out, "Changed", compiled.changed);
  append_refs(out, "Dropped, no longer offered by their host", compiled.dropped);
  append_refs(out, "Kept from silent hosts", compiled.kept_silent);
  append_refs(out, "Dropped from silent hosts", compiled.dropped_silent);
  out += "Subs in the new SUBS.LST: " + std::to_string(compiled.subs) + "\n";
  return out;
}

}  // namespace subs
