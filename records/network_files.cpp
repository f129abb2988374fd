#include "records/network_files.h"

#include <algorithm>
#include <cctype>

namespace records {

namespace {

constexpr unsigned NUMBER_CAP = 65535;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The digits at `at`, as the nodes turn them into a 16-bit number: capped at
// 65535; 0 for no digits.
unsigned take_digits(std::string_view text, std::size_t& at) {
  unsigned value = 0;
  while (at < text.size() && is_digit(text[at])) {
    value = std::min(NUMBER_CAP, value * 10 + static_cast<unsigned>(text[at] - '0'));
    ++at;
  }
  return value;
}

// A number read as the C library reads one from the start of a text: blanks
// skipped, a sign, digits; a negative number wraps far above 65535.
unsigned read_number_like_strtoul(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && is_blank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const unsigned value = take_digits(text, at);
  return negative && value != 0 ? NUMBER_CAP : value;
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

std::vector<TextLine> split_lines(std::string_view text) {
  std::vector<TextLine> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    TextLine line;
    line.number = lines.size() + 1;
    line.offset = start;
    if (feed == std::string_view::npos) {
      line.text = text.substr(start);
      start = text.size();
    } else {
      const bool cr = feed > start && text[feed - 1] == '\r';
      line.text = text.substr(start, feed - start - (cr ? 1 : 0));
      line.end = text.substr(feed - (cr ? 1 : 0), cr ? 2 : 1);
      start = feed + 1;
    }
    lines.push_back(line);
  }
  return lines;
}

std::string_view trim_blanks(std::string_view line) {
  std::size_t first = 0;
  while (first < line.size() && is_blank(line[first])) ++first;
  std::size_t last = line.size();
  while (last > first && is_blank(line[last - 1])) --last;
  return line.substr(first, last - first);
}

// --- BBSLIST.NET -------------------------------------------------------------

bool is_node_flag(char c) {
  return std::string_view("&%^~$\\|<>!/?_+=").find(c) != std::string_view::npos;
}

bool has_flag(const BbsListNode& node, char flag) {
  return node.flags.find(flag) != std::string::npos;
}

namespace {

// One node line, scanned as the nodes scan it: character by character, each
// marker reading what follows it. The '@' and '#' numbers are read from the
// rest of the line; the nodes then go on one character past the marker's
// first digit, which changes nothing, as digits mean nothing by themselves.
BbsListNode read_bbslist_line(std::string_view line, std::size_t number) {
  BbsListNode node;
  node.line = number;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '@' || c == '#') {
      if (at + 1 == line.size()) node.overrun = std::string("'") + c + "' ends the line";
      if (c == '@') node.number = read_number_like_strtoul(line.substr(at + 1));
      ++at;
    } else if (c == '*') {
      const std::size_t start = ++at;
      while (at < line.size() && !is_blank(line[at])) ++at;
      node.phone = std::string(line.substr(start, at - start));
      node.has_phone = true;
      if (at == line.size()) node.overrun = "the phone after '*' ends the line";
    } else if (c == '"' || c == '[') {
      const char close = c == '"' ? '"' : ']';
      const std::size_t start = ++at;
      while (at < line.size() && line[at] != close) ++at;
      const std::string_view inside = line.substr(start, at - start);
      if (c == '"') {
        node.name = std::string(trim_blanks(inside));
        node.has_name = true;
      } else {
        node.registration = std::string(inside);
      }
      if (at == line.size()) node.overrun = std::string("'") + c + "' is not closed";
    } else if (is_node_flag(c)) {
      node.flags += c;
    }
  }
  return node;
}

}  // namespace

std::vector<BbsListNode> read_bbslist(std::string_view text) {
  std::vector<BbsListNode> nodes;
  for (const TextLine& line : split_lines(text)) {
    const std::string_view trimmed = trim_blanks(line.text);
    if (!trimmed.empty() && trimmed[0] == '@')
      nodes.push_back(read_bbslist_line(trimmed, line.number));
  }
  return nodes;
}

// --- CONNECT.NET -------------------------------------------------------------

namespace {

void skip_blanks(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_blank(text[at])) ++at;
}

// One "node=cost" entry from `at`; false when the nodes drop the line there.
bool read_connect_entry(std::string_view line, std::size_t& at, ConnectLine& out) {
  const std::size_t start = at;
  ConnectLink link;
  const std::size_t digits_start = at;
  link.node = take_digits(line, at);
  const bool has_node = at > digits_start;
  if (at == line.size() || line[at] != '=') {
    std::size_t word_end = start;
    while (word_end < line.size() && !is_blank(line[word_end])) ++word_end;
    const std::string_view word = line.substr(start, word_end - start);
    out.dropped = at == line.size() ? "entry " + quoted(word) + " has no '=COST'"
                                    : "entry " + quoted(word) + " is not NODE=COST";
    return false;
  }
  ++at;
  const std::size_t cost_start = at;
  while (at < line.size() && (is_digit(line[at]) || line[at] == '.')) ++at;
  const std::string_view cost = line.substr(cost_start, at - cost_start);
  // The nodes read the cost as a whole number: what stands before a '.'.
  link.cost = static_cast<float>(read_number_like_strtoul(cost));
  link.text = line.substr(start, at - start);
  if (!has_node) {
    link.misread = "entry " + quoted(link.text) + " has no node number and is read as @0";
  } else if (link.node > MAX_NODE_NUMBER) {
    link.misread = "entry " + quoted(link.text) + " names a node above 32767";
  } else if (std::none_of(cost.begin(), cost.end(), is_digit)) {
    link.misread = "entry " + quoted(link.text) + " has no cost and is read as cost 0";
  }
  skip_blanks(line, at);
  out.links.push_back(link);
  return true;
}

ConnectLine read_connect_line(std::string_view line, std::size_t number) {
  ConnectLine out;
  out.line = number;
  out.text = line;
  std::size_t at = 1;
  out.node = take_digits(line, at);
  skip_blanks(line, at);
  while (at < line.size()) {
    if (!read_connect_entry(line, at, out)) {
      out.links.clear();
      break;
    }
  }
  return out;
}

}  // namespace

std::vector<ConnectLine> read_connect(std::string_view text) {
  std::vector<ConnectLine> lines;
  for (const TextLine& line : split_lines(text)) {
    const std::string_view trimmed = trim_blanks(line.text);
    if (!trimmed.empty() && trimmed[0] == '@')
      lines.push_back(read_connect_line(trimmed, line.number));
  }
  return lines;
}

// --- BINKP.NET ---------------------------------------------------------------

namespace {

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (true) {
    skip_blanks(line, at);
    if (at == line.size()) break;
    const std::size_t start = at;
    while (at < line.size() && !is_blank(line[at])) ++at;
    words.push_back(line.substr(start, at - start));
  }
  return words;
}

// A node number as the nodes write one: 1 to 32767 in decimal, without a
// leading zero. A larger number names no node they could look up.
std::optional<unsigned> canonical_number(std::string_view text) {
  if (text.empty() || text.size() > 5 || (text[0] == '0') ||
      !std::all_of(text.begin(), text.end(), is_digit))
    return std::nullopt;
  std::size_t at = 0;
  const unsigned number = take_digits(text, at);
  if (number > MAX_NODE_NUMBER) return std::nullopt;
  return number;
}

// A phone number as BBSLIST.NET writes one: digits and dashes, a dash among them.
bool looks_like_phone(std::string_view host) {
  return host.find('-') != std::string_view::npos &&
         std::all_of(host.begin(), host.end(), [](char c) { return is_digit(c) || c == '-'; });
}

std::string host_fault(std::string_view host) {
  if (host.empty()) return "gives no host";
  if (host[0] == '*' || looks_like_phone(host)) return "gives a phone number as the host";
  if (std::all_of(host.begin(), host.end(), [](char c) { return is_node_flag(c) || c == '"'; }))
    return "gives BBSLIST.NET text (" + quoted(host) + ") as the host";
  if (host[0] == '"' || host[0] == '#' || host[0] == '[')
    return "gives BBSLIST.NET text (" + quoted(host) + ") as the host";
  return "";
}

void read_host_and_port(std::string_view address, BinkpEntry& entry) {
  const std::size_t colon = address.find(':');
  entry.host = std::string(address.substr(0, colon));
  if (colon == std::string_view::npos) return;
  const std::string_view port = address.substr(colon + 1);
  std::size_t at = 0;
  const unsigned value = take_digits(port, at);
  entry.port = value;
  if (port.find(':') != std::string_view::npos) {
    entry.fault = "has more than one ':' in " + quoted(address);
  } else if (port.empty()) {
    entry.fault = "has no port after the ':'";
  } else if (at != port.size() || port.size() > 5 || value < 1 || value > 65535) {
    entry.fault = "has port " + quoted(port) + ", not a number from 1 to 65535";
  } else if (colon == 0) {
    entry.fault = "gives no host before the ':'";
  }
}

BinkpEntry read_binkp_line(std::string_view line, std::size_t number) {
  BinkpEntry entry;
  entry.line = number;
  const std::vector<std::string_view> words = words_of(line);
  entry.key = std::string(words[0].substr(1));
  entry.node = canonical_number(entry.key);
  if (words.size() > 1) read_host_and_port(words[1], entry);
  if (!entry.node) {
    entry.fault = entry.key.empty() ? "gives no node number after '@'"
                                    : "names node " + quoted(entry.key) +
                                          ", which the nodes never look up (they look up a "
                                          "number as 1 to 32767 without leading zeros)";
  } else if (words.size() == 3 && canonical_number(words[2])) {
    entry.fault = "gives the port after a blank: the nodes call port " + std::to_string(entry.port);
  } else if (words.size() > 2) {
    entry.fault = "has " + std::to_string(words.size()) + " words where \"@N host[:port]\" has two";
  } else if (entry.fault.empty()) {
    entry.fault = host_fault(words.size() > 1 ? words[1].substr(0, words[1].find(':')) : "");
  }
  return entry;
}

}  // namespace

std::vector<BinkpEntry> read_binkp(std::string_view text) {
  std::vector<BinkpEntry> entries;
  for (const TextLine& line : split_lines(text)) {
    const std::string_view trimmed = trim_blanks(line.text);
    if (!trimmed.empty() && trimmed[0] == '@')
      entries.push_back(read_binkp_line(trimmed, line.number));
  }
  return entries;
}

// --- SUBS.LST ----------------------------------------------------------------

namespace {

bool is_sub_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view take_word(std::string_view line, std::size_t& at) {
  const std::size_t start = at;
  while (at < line.size() && !is_sub_blank(line[at])) ++at;
  return line.substr(start, at - start);
}

std::size_t skip_sub_blanks(std::string_view line, std::size_t& at) {
  const std::size_t start = at;
  while (at < line.size() && is_sub_blank(line[at])) ++at;
  return at - start;
}

bool is_sub_flag_word(std::string_view word) {
  return !word.empty() && word.size() <= 5 &&
         word.find_first_not_of("AGNRT") == std::string_view::npos;
}

// A description that begins with a word of flag letters followed by two
// blanks or more: the line means them as flags, but too many blanks stand
// before them for the BBS to read them so.
bool flags_in_description(std::string_view description) {
  std::size_t at = 0;
  const std::string_view word = take_word(description, at);
  return is_sub_flag_word(word) && skip_sub_blanks(description, at) >= 2 && at < description.size();
}

std::optional<unsigned> category_of(std::string_view description) {
  const std::size_t tilde = description.rfind('~');
  if (tilde == std::string_view::npos) return std::nullopt;
  const std::string_view digits = trim_blanks(description.substr(tilde + 1));
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit)) return std::nullopt;
  std::size_t at = 0;
  return take_digits(digits, at);
}

}  // namespace

std::optional<SubsLineView> read_subs_line(std::string_view line) {
  if (line.empty() || static_cast<unsigned char>(line[0]) <= ' ' ||
      static_cast<unsigned char>(line[0]) > 127)
    return std::nullopt;
  SubsLineView view;
  std::size_t at = 0;
  view.subtype = take_word(line, at);
  skip_sub_blanks(line, at);
  view.host = take_word(line, at);
  if (skip_sub_blanks(line, at) < 4) {
    view.flags = take_word(line, at);
    skip_sub_blanks(line, at);
  }
  view.description = line.substr(at);
  return view;
}

std::string subs_line_fault(std::string_view line) {
  if (line.size() >= SUBS_LINE_BUFFER)
    return "is " + std::to_string(line.size()) +
           " characters long; the BBS reads 159 and takes the rest as another line";
  const auto view = read_subs_line(line);
  if (!view) return "skipped by the BBS";
  if (view->subtype.size() > MAX_SUBTYPE_LENGTH)
    return "has subtype " + quoted(view->subtype) + ", longer than 7 characters";
  if (view->host.empty() || view->host.size() > 5 ||
      !std::all_of(view->host.begin(), view->host.end(), is_digit))
    return "has " + quoted(view->host) + " where the host's node number stands";
  std::size_t at = 0;
  const unsigned host = take_digits(view->host, at);
  if (host < MIN_SUB_HOST || host > MAX_SUB_HOST)
    return "has host " + std::string(view->host) + ", outside 1 to 65534";
  if (view->flags.find_first_not_of("AGNRT") != std::string_view::npos)
    return "has " + quoted(view->flags) +
           " where the flags stand: the BBS reads it as flags (fewer than 4 blanks after the "
           "host), not as the description";
  if (flags_in_description(view->description))
    return "has 4 blanks or more after the host, so the BBS reads the flags " +
           quoted(view->description.substr(0, view->description.find_first_of(" \t"))) +
           " as part of the description";
  return "";
}

std::vector<SubsEntry> read_subs_list(std::string_view text) {
  std::vector<SubsEntry> entries;
  for (const TextLine& line : split_lines(text)) {
    const auto view = read_subs_line(line.text);
    // A line without a host number is a heading to the BBS: it never carries it as a sub.
    if (!view || view->host.empty() || view->host.size() > 5 ||
        !std::all_of(view->host.begin(), view->host.end(), is_digit))
      continue;
    SubsEntry entry;
    entry.line = line.number;
    entry.view = *view;
    entry.fault = subs_line_fault(line.text);
    std::size_t at = 0;
    entry.host = take_digits(view->host, at);
    entry.category = category_of(view->description);
    entries.push_back(entry);
  }
  return entries;
}

// --- CATEG.NET ---------------------------------------------------------------

std::vector<Category> read_categories(std::string_view text) {
  std::vector<Category> categories;
  for (const TextLine& line : split_lines(text)) {
    const std::string_view trimmed = trim_blanks(line.text);
    if (trimmed.empty() || !is_digit(trimmed[0])) continue;
    std::size_t at = 0;
    categories.push_back({line.number, take_digits(trimmed, at)});
  }
  return categories;
}

}  // namespace records
