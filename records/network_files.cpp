#include "records/network_files.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>

namespace records {

namespace {

constexpr unsigned NUMBER_CAP = 65535;

bool is_blank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');  // tab, LF, VT, FF, CR
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The digits at `at`, as the nodes turn them into a 16-bit number: capped at
// 65535; 0 for no digits.
unsigned take_digits(std::string_view text, std::size_t& at) {
  // Capping each step gives what capping the whole number gives, so the
  // number grows uncapped until it is past the cap, and stays there.
  uint32_t value = 0;
  while (at < text.size() && is_digit(text[at])) {
    if (value <= NUMBER_CAP) value = value * 10 + static_cast<uint32_t>(text[at] - '0');
    ++at;
  }
  return std::min<uint32_t>(value, NUMBER_CAP);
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

constexpr uint64_t ONES = 0x0101010101010101u;
constexpr uint64_t HIGH_BITS = 0x8080808080808080u;

// The index of the lowest byte of `word` whose high bit `found` has set.
std::size_t lowest_byte(uint64_t found) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(found)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(found)) / 8;
  }
}

// The first line feed at or after `at`, or the end: eight characters at a
// time, as the lines are many and short (a call of memchr costs more here).
std::size_t find_line_feed(std::string_view text, std::size_t at) {
  while (at + sizeof(uint64_t) <= text.size()) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    const uint64_t feeds = word ^ (ONES * '\n');
    // The lowest zero byte, exactly: a byte that is a line feed.
    const uint64_t found = (feeds - ONES) & ~feeds & HIGH_BITS;
    if (found != 0) return at + lowest_byte(found);
    at += sizeof word;
  }
  while (at < text.size() && text[at] != '\n') ++at;
  return at;
}

// The first blank at or after `at`, or the end. Hosts and phones run long
// between blanks, so eight characters are looked at a time: the lowest byte
// below 0x21 in a word (every blank is one) is found with arithmetic alone;
// what lies above it may be wrong, so the search goes on from there.
std::size_t find_blank(std::string_view text, std::size_t at) {
  while (at + sizeof(uint64_t) <= text.size()) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    const uint64_t below = (word - ONES * 0x21) & ~word & HIGH_BITS;
    if (below == 0) {
      at += sizeof word;
      continue;
    }
    at += lowest_byte(below);
    if (is_blank(text[at])) return at;
    ++at;
  }
  while (at < text.size() && !is_blank(text[at])) ++at;
  return at;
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

// --- The node lines ----------------------------------------------------------

bool NodeLines::next(std::size_t& number, std::string_view& line) {
  while (at_ < text_.size()) {
    const char* const start = text_.data() + at_;
    const std::size_t feed = find_line_feed(text_, at_);
    const std::size_t length = feed - at_;
    at_ = feed < text_.size() ? feed + 1 : feed;
    ++number_;
    std::size_t first = 0;
    while (first < length && is_blank(start[first])) ++first;
    if (first == length || start[first] != '@') continue;
    std::size_t last = length;
    while (is_blank(start[last - 1])) --last;
    number = number_;
    line = std::string_view(start + first, last - first);
    return true;
  }
  return false;
}

// --- BBSLIST.NET -------------------------------------------------------------

namespace {

constexpr std::string_view NODE_FLAGS = "&%^~$\\|<>!/?_+=";

// What a character of a node line is to the nodes' reader.
enum BbsListClass : uint8_t { OTHER, AT, HASH, STAR, QUOTE, BRACKET, FLAG };

constexpr std::array<uint8_t, 256> bbslist_classes() {
  std::array<uint8_t, 256> classes{};
  for (const char flag : NODE_FLAGS) classes[static_cast<unsigned char>(flag)] = FLAG;
  classes['@'] = AT;
  classes['#'] = HASH;
  classes['*'] = STAR;
  classes['"'] = QUOTE;
  classes['['] = BRACKET;
  return classes;
}
constexpr std::array<uint8_t, 256> BBSLIST_CLASSES = bbslist_classes();

uint8_t bbslist_class(char c) {
  return BBSLIST_CLASSES[static_cast<unsigned char>(c)];
}

// One node line, scanned as the nodes scan it: character by character, each
// marker reading what follows it. The '@' and '#' numbers are read from the
// rest of the line; the nodes then go on one character past the marker's
// first digit, which changes nothing, as digits mean nothing by themselves.
// The flags go into `flags` too, in order, where it is given.
void scan_bbslist_line(std::string_view line, BbsListView& node, std::string* flags) {
  const std::size_t size = line.size();
  for (std::size_t at = 0; at < size; ++at) {
    while (at < size && bbslist_class(line[at]) == OTHER) ++at;
    if (at == size) break;
    const char c = line[at];
    switch (bbslist_class(c)) {
      case AT:
      case HASH:
        if (at + 1 == size) node.overrun = c == '@' ? "'@' ends the line" : "'#' ends the line";
        if (c == '@') node.number = read_number_like_strtoul(line.substr(at + 1));
        ++at;
        break;
      case STAR: {
        const std::size_t start = ++at;
        at = find_blank(line, at);
        node.phone = line.substr(start, at - start);
        node.has_phone = true;
        if (at == size) node.overrun = "the phone after '*' ends the line";
        break;
      }
      case QUOTE:
      case BRACKET: {
        const std::size_t start = ++at;
        const auto* close = static_cast<const char*>(
            std::memchr(line.data() + start, c == '"' ? '"' : ']', size - start));
        at = close != nullptr ? static_cast<std::size_t>(close - line.data()) : size;
        const std::string_view inside = line.substr(start, at - start);
        if (c == '"') {
          node.name = trim_blanks(inside);
          node.has_name = true;
        } else {
          node.registration = inside;
        }
        if (at == size) node.overrun = c == '"' ? "'\"' is not closed" : "'[' is not closed";
        break;
      }
      default:
        node.flags |= flag_bit(c);
        if (flags != nullptr) *flags += c;
        break;
    }
  }
}

}  // namespace

bool is_node_flag(char c) {
  return bbslist_class(c) == FLAG;
}

uint16_t flag_bit(char flag) {
  const std::size_t at = NODE_FLAGS.find(flag);
  return at == std::string_view::npos || flag == '\0' ? 0 : static_cast<uint16_t>(1u << at);
}

bool has_flag(const BbsListNode& node, char flag) {
  return node.flags.find(flag) != std::string::npos;
}

bool BbsListReader::next(BbsListView& node) {
  std::size_t number = 0;
  std::string_view line;
  if (!lines_.next(number, line)) return false;
  node = BbsListView{};
  node.line = number;
  scan_bbslist_line(line, node, nullptr);
  return true;
}

std::vector<BbsListNode> read_bbslist(std::string_view text) {
  std::vector<BbsListNode> nodes;
  NodeLines lines(text);
  std::size_t number = 0;
  std::string_view line;
  while (lines.next(number, line)) {
    BbsListView view;
    BbsListNode node;
    scan_bbslist_line(line, view, &node.flags);
    node.line = number;
    node.number = view.number;
    node.phone = std::string(view.phone);
    node.has_phone = view.has_phone;
    node.name = std::string(view.name);
    node.has_name = view.has_name;
    if (view.registration) node.registration = std::string(*view.registration);
    node.overrun = view.overrun;
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// --- CONNECT.NET -------------------------------------------------------------

namespace {

void skip_blanks(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_blank(text[at])) ++at;
}

// One "node=cost" entry from `at`; false when the nodes drop the line there.
bool read_connect_entry(std::string_view line, std::size_t& at, ConnectLineView& out,
                        std::vector<ConnectLinkView>& links) {
  const std::size_t start = at;
  ConnectLinkView link;
  link.node = take_digits(line, at);
  const bool has_node = at > start;
  if (at == line.size() || line[at] != '=') {
    std::size_t word_end = start;
    while (word_end < line.size() && !is_blank(line[word_end])) ++word_end;
    const std::string_view word = line.substr(start, word_end - start);
    out.dropped = at == line.size() ? "entry " + quoted(word) + " has no '=COST'"
                                    : "entry " + quoted(word) + " is not NODE=COST";
    return false;
  }
  ++at;
  // The nodes read the cost as a whole number: what stands before a '.'.
  const std::size_t cost_start = at;
  link.cost = static_cast<float>(take_digits(line, at));
  bool cost_has_digit = at > cost_start;
  while (at < line.size() && (is_digit(line[at]) || line[at] == '.')) {
    cost_has_digit = cost_has_digit || line[at] != '.';
    ++at;
  }
  link.text = line.substr(start, at - start);
  if (!has_node) {
    link.misread = LinkMisread::no_node;
  } else if (link.node > MAX_NODE_NUMBER) {
    link.misread = LinkMisread::node_above_max;
  } else if (!cost_has_digit) {
    link.misread = LinkMisread::no_cost;
  }
  skip_blanks(line, at);
  links.push_back(link);
  return true;
}

}  // namespace

std::string misread_text(const ConnectLinkView& link) {
  switch (link.misread) {
    case LinkMisread::none:
      break;
    case LinkMisread::no_node:
      return "entry " + quoted(link.text) + " has no node number and is read as @0";
    case LinkMisread::node_above_max:
      return "entry " + quoted(link.text) + " names a node above 32767";
    case LinkMisread::no_cost:
      return "entry " + quoted(link.text) + " has no cost and is read as cost 0";
  }
  return "";
}

bool ConnectReader::next(ConnectLineView& out, std::vector<ConnectLinkView>& links) {
  std::size_t number = 0;
  std::string_view line;
  if (!lines_.next(number, line)) return false;
  links.clear();
  out.line = number;
  out.text = line;
  out.dropped.clear();
  std::size_t at = 1;
  out.node = take_digits(line, at);
  skip_blanks(line, at);
  while (at < line.size()) {
    if (!read_connect_entry(line, at, out, links)) {
      links.clear();
      break;
    }
  }
  return true;
}

std::vector<ConnectLine> read_connect(std::string_view text) {
  std::vector<ConnectLine> lines;
  ConnectReader reader(text);
  ConnectLineView view;
  std::vector<ConnectLinkView> links;
  while (reader.next(view, links)) {
    ConnectLine line;
    line.line = view.line;
    line.node = view.node;
    line.dropped = view.dropped;
    line.text = view.text;
    for (const ConnectLinkView& link : links)
      line.links.push_back({link.node, link.cost, link.text, misread_text(link)});
    lines.push_back(std::move(line));
  }
  return lines;
}

// --- BINKP.NET ---------------------------------------------------------------

namespace {

// The first three words of a line and how many it has.
struct Words {
  std::array<std::string_view, 3> first;
  std::size_t count = 0;
};

Words words_of(std::string_view line) {
  Words words;
  std::size_t at = 0;
  while (true) {
    skip_blanks(line, at);
    if (at == line.size()) break;
    const std::size_t start = at;
    at = find_blank(line, at);
    if (words.count < words.first.size()) words.first[words.count] = line.substr(start, at - start);
    ++words.count;
  }
  return words;
}

// A number as the nodes write one: decimal, no sign, no leading zero, at
// most 5 digits.
std::optional<unsigned> plain_number(std::string_view text) {
  if (text.empty() || text.size() > 5 || text[0] == '0') return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return std::min(value, NUMBER_CAP);
}

// A node number as the nodes write one: 1 to 32767 as a plain number. A
// larger number names no node they could look up.
std::optional<unsigned> node_number(std::string_view text) {
  const std::optional<unsigned> number = plain_number(text);
  if (number && *number > MAX_NODE_NUMBER) return std::nullopt;
  return number;
}

// A phone number as BBSLIST.NET writes one: digits and dashes, a dash among them.
bool looks_like_phone(std::string_view host) {
  return host.find('-') != std::string_view::npos &&
         std::all_of(host.begin(), host.end(), [](char c) { return is_digit(c) || c == '-'; });
}

// What is wrong with the host; nothing is written for a sound one.
void find_host_fault(std::string_view host, std::string& fault) {
  if (host.empty()) {
    fault = "gives no host";
  } else if (host[0] == '*' || looks_like_phone(host)) {
    fault = "gives a phone number as the host";
  } else if (std::all_of(host.begin(), host.end(),
                         [](char c) { return is_node_flag(c) || c == '"'; }) ||
             host[0] == '"' || host[0] == '#' || host[0] == '[') {
    fault = "gives BBSLIST.NET text (" + quoted(host) + ") as the host";
  }
}

void read_host_and_port(std::string_view address, BinkpView& entry) {
  const std::size_t colon = address.find(':');
  entry.host = address.substr(0, colon);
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

void read_binkp_line(std::string_view line, BinkpView& entry) {
  const Words words = words_of(line);
  entry.key = words.first[0].substr(1);
  entry.node = node_number(entry.key);
  if (words.count > 1) read_host_and_port(words.first[1], entry);
  if (!entry.node) {
    entry.fault = entry.key.empty() ? "gives no node number after '@'"
                                    : "names node " + quoted(entry.key) +
                                          ", which the nodes never look up (they look up a "
                                          "number as 1 to 32767 without leading zeros)";
  } else if (words.count == 3 && plain_number(words.first[2])) {
    entry.fault = "gives the port after a blank: the nodes call port " + std::to_string(entry.port);
  } else if (words.count > 2) {
    entry.fault = "has " + std::to_string(words.count) + " words where \"@N host[:port]\" has two";
  } else if (entry.fault.empty()) {
    find_host_fault(words.count > 1 ? entry.host : std::string_view(), entry.fault);
  }
}

}  // namespace

bool BinkpReader::next(BinkpView& entry) {
  std::size_t number = 0;
  std::string_view line;
  if (!lines_.next(number, line)) return false;
  entry.line = number;
  entry.host = {};
  entry.port = DEFAULT_BINKP_PORT;
  entry.fault.clear();
  read_binkp_line(line, entry);
  return true;
}

std::vector<BinkpEntry> read_binkp(std::string_view text) {
  std::vector<BinkpEntry> entries;
  BinkpReader reader(text);
  BinkpView view;
  while (reader.next(view)) {
    BinkpEntry entry;
    entry.line = view.line;
    entry.key = std::string(view.key);
    entry.node = view.node;
    entry.host = std::string(view.host);
    entry.port = view.port;
    entry.fault = view.fault;
    entries.push_back(std::move(entry));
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
