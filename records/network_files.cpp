#include "records/network_files.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace records {

namespace {

constexpr unsigned NUMBER_CAP = 65535;

bool is_blank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');  // tab, LF, VT, FF, CR
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The digits at `next`, as the nodes turn them into a 16-bit number: capped
// at 65535; 0 for no digits. `next` ends after them.
[[gnu::always_inline]] inline unsigned take_digits(const char*& next, const char* end) {
  uint32_t value = 0;
  // Numbers of up to 5 digits, nearly all, are read without a test of the
  // end or of the cap, each digit with a branch of its own that the
  // processor learns apart from the others.
  if (end - next > 5) {
    const auto digit = [next](int i) {
      return static_cast<uint32_t>(static_cast<unsigned char>(next[i])) - '0';
    };
    value = digit(0);
    if (value > 9) return 0;
#pragma GCC unroll 4
    for (int i = 1; i < 5; ++i) {
      const uint32_t d = digit(i);
      if (d > 9) {
        next += i;
        return value;
      }
      value = value * 10 + d;
    }
    next += 5;
  }
  // Capping each step gives what capping the whole number gives, so the
  // number grows uncapped until it is past the cap, and stays there.
  for (; next < end && is_digit(*next); ++next) {
    if (value <= NUMBER_CAP) value = value * 10 + static_cast<uint32_t>(*next - '0');
  }
  return std::min<uint32_t>(value, NUMBER_CAP);
}

[[gnu::always_inline]] inline unsigned take_digits(std::string_view text, std::size_t& at) {
  const char* next = text.data() + at;
  const unsigned value = take_digits(next, text.data() + text.size());
  at = static_cast<std::size_t>(next - text.data());
  return value;
}

const char* skip_blanks(const char* next, const char* end) {
  while (next < end && is_blank(*next)) ++next;
  return next;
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

// The first character at or after `at` that `is_wanted` takes, or the end.
// The lines and words are many and short, so where the processor can, 16
// characters are looked at a time, as far as `readable_end` (the end of the
// whole text the searched part lies in), those past the part left out; a
// call of memchr would cost more than the search. `wanted` marks in 16
// characters those `is_wanted` takes.
template <typename Wanted, typename IsWanted>
[[gnu::always_inline]] inline std::size_t find_first(std::string_view text, std::size_t at,
                                                     const char* readable_end,
                                                     [[maybe_unused]] Wanted wanted,
                                                     IsWanted is_wanted) {
#if defined(__SSE2__)
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* next = begin + at;
  while (next < end && next + 16 <= readable_end) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(wanted(chunk)));
    if (found != 0)
      return std::min(static_cast<std::size_t>(next - begin) + std::countr_zero(found),
                      text.size());
    next += 16;
  }
  if (next >= end) return text.size();
  at = static_cast<std::size_t>(next - begin);
#endif
  while (at < text.size() && !is_wanted(text[at])) ++at;
  return at;
}

std::size_t find_char(std::string_view text, std::size_t at, char c, const char* readable_end) {
#if defined(__SSE2__)
  const __m128i pattern = _mm_set1_epi8(c);
  const auto wanted = [pattern](__m128i chunk) { return _mm_cmpeq_epi8(chunk, pattern); };
#else
  const auto wanted = nullptr;
#endif
  return find_first(text, at, readable_end, wanted, [c](char x) { return x == c; });
}

bool contains(std::string_view text, char c, const char* readable_end) {
  return find_char(text, 0, c, readable_end) != text.size();
}

// The first blank at or after `at` (or the end), and in `found` the first
// `c` before it (or the blank's place): both in one look at the characters.
std::size_t find_blank_and(std::string_view text, std::size_t at, const char* readable_end, char c,
                           std::size_t& found);

std::size_t find_blank(std::string_view text, std::size_t at, const char* readable_end) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i below_tab = _mm_set1_epi8('\t' - 1);
  const __m128i above_cr = _mm_set1_epi8('\r' + 1);
  const auto wanted = [=](__m128i chunk) {
    const __m128i control =
        _mm_and_si128(_mm_cmpgt_epi8(chunk, below_tab), _mm_cmplt_epi8(chunk, above_cr));
    return _mm_or_si128(_mm_cmpeq_epi8(chunk, space), control);
  };
#else
  const auto wanted = nullptr;
#endif
  return find_first(text, at, readable_end, wanted, is_blank);
}

std::size_t find_blank_and(std::string_view text, std::size_t at, const char* readable_end, char c,
                           std::size_t& found) {
  const std::size_t blank = find_blank(text, at, readable_end);
  found = find_char(text.substr(0, blank), at, c, readable_end);
  return blank;
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Each line of a text in turn, as split_lines() lists them, without a list
// of them all.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
  TextLine line;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t feed = text.find('\n', start);
    ++line.number;
    line.offset = start;
    if (feed == std::string_view::npos) {
      line.text = text.substr(start);
      line.end = {};
      each(line);
      return;
    }
    const bool cr = feed > start && text[feed - 1] == '\r';
    line.text = text.substr(start, feed - start - (cr ? 1 : 0));
    line.end = text.substr(feed - (cr ? 1 : 0), cr ? 2 : 1);
    each(line);
    start = feed + 1;
  }
}

}  // namespace

std::vector<TextLine> split_lines(std::string_view text) {
  std::vector<TextLine> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for_each_line(text, [&lines](const TextLine& line) { lines.push_back(line); });
  return lines;
}

namespace {

std::string_view trimmed(std::string_view line) {
  std::size_t first = 0;
  while (first < line.size() && is_blank(line[first])) ++first;
  std::size_t last = line.size();
  while (last > first && is_blank(line[last - 1])) --last;
  return std::string_view(line.data() + first, last - first);
}

}  // namespace

std::string_view trim_blanks(std::string_view line) {
  return trimmed(line);
}

// --- The node lines ----------------------------------------------------------

namespace {

// A bit for each line feed among the 64 characters at `at` (fewer at the
// end of the text), the lowest for the first.
uint64_t line_feeds_at(std::string_view text, std::size_t at) {
  uint64_t feeds = 0;
#if defined(__SSE2__)
  if (at + 64 <= text.size()) {
    const __m128i feed = _mm_set1_epi8('\n');
    for (std::size_t part = 0; part < 4; ++part) {
      const __m128i chunk =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + 16 * part));
      const auto found = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, feed)));
      feeds |= static_cast<uint64_t>(found) << (16 * part);
    }
    return feeds;
  }
#endif
  const std::size_t count = std::min<std::size_t>(64, text.size() - at);
  for (std::size_t i = 0; i < count; ++i) {
    if (text[at + i] == '\n') feeds |= uint64_t{1} << i;
  }
  return feeds;
}

}  // namespace

// The next line feed at or after at_, or the end of the text.
[[gnu::always_inline]] inline std::size_t NodeLines::next_line_feed() {
  if (!looked_) {
    looked_ = true;
    block_ = 0;
    feeds_ = line_feeds_at(text_, 0);
  }
  while (feeds_ == 0) {
    block_ += 64;
    if (block_ >= text_.size()) return text_.size();
    feeds_ = line_feeds_at(text_, block_);
  }
  const std::size_t feed = block_ + static_cast<std::size_t>(std::countr_zero(feeds_));
  feeds_ &= feeds_ - 1;
  return feed;
}

[[gnu::always_inline]] inline bool NodeLines::advance(std::size_t& number, std::string_view& line) {
  while (at_ < text_.size()) {
    const char* const start = text_.data() + at_;
    const std::size_t feed = next_line_feed();
    const std::size_t length = feed - at_;
    at_ = feed < text_.size() ? feed + 1 : feed;
    ++number_;
    std::size_t first = 0;
    // A node line nearly always begins with its '@'.
    if (length == 0 || start[0] != '@') {
      while (first < length && is_blank(start[first])) ++first;
      if (first == length || start[first] != '@') continue;
    }
    std::size_t last = length;
    while (is_blank(start[last - 1])) --last;
    number = number_;
    line = std::string_view(start + first, last - first);
    return true;
  }
  return false;
}

bool NodeLines::next(std::size_t& number, std::string_view& line) {
  return advance(number, line);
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

constexpr std::array<uint16_t, 256> flag_bits() {
  std::array<uint16_t, 256> bits{};
  for (std::size_t i = 0; i < NODE_FLAGS.size(); ++i)
    bits[static_cast<unsigned char>(NODE_FLAGS[i])] = static_cast<uint16_t>(1u << i);
  return bits;
}
constexpr std::array<uint16_t, 256> FLAG_BITS = flag_bits();

// One node line, scanned as the nodes scan it: character by character, each
// marker reading what follows it. The '@' and '#' numbers are read from the
// rest of the line; the nodes then go on one character past the marker's
// first digit, which changes nothing, as digits mean nothing by themselves.
// The flags go into `flags` too, in order, where it is given.
void scan_bbslist_line(std::string_view line, const char* readable_end, BbsListView& node,
                       std::string* flags) {
  const std::size_t size = line.size();
  for (std::size_t at = 0; at < size; ++at) {
    while (at < size && bbslist_class(line[at]) == OTHER) ++at;
    if (at == size) break;
    const char c = line[at];
    switch (bbslist_class(c)) {
      case AT:
      case HASH:
        if (at + 1 == size) node.overrun = c == '@' ? "'@' ends the line" : "'#' ends the line";
        if (c == '@' && at + 1 < size && is_digit(line[at + 1])) {
          // The digits after the first mean nothing either: on after them.
          const char* next = line.data() + at + 1;
          node.number = take_digits(next, line.data() + size);
          at = static_cast<std::size_t>(next - line.data()) - 1;
          break;
        }
        if (c == '@') node.number = read_number_like_strtoul(line.substr(at + 1));
        ++at;
        break;
      case STAR: {
        const std::size_t start = ++at;
        at = find_blank(line, at, readable_end);
        node.phone = line.substr(start, at - start);
        node.has_phone = true;
        if (at == size) node.overrun = "the phone after '*' ends the line";
        break;
      }
      case QUOTE:
      case BRACKET: {
        const std::size_t start = ++at;
        at = find_char(line, start, c == '"' ? '"' : ']', readable_end);
        const std::string_view inside = line.substr(start, at - start);
        if (c == '"') {
          node.name = trimmed(inside);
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
  return FLAG_BITS[static_cast<unsigned char>(flag)];
}

bool has_flag(const BbsListNode& node, char flag) {
  return node.flags.find(flag) != std::string::npos;
}

bool BbsListReader::next(BbsListView& node) {
  std::size_t number = 0;
  std::string_view line;
  if (!lines_.advance(number, line)) return false;
  // Read into a fresh view and handed over whole: quicker than clearing
  // the caller's view and filling it in parts.
  BbsListView read;
  read.line = number;
  scan_bbslist_line(line, lines_.end(), read, nullptr);
  node = read;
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
    scan_bbslist_line(line, lines.end(), view, &node.flags);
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

// One "node=cost" entry at `next`, given to `links`; false when the nodes
// drop the line there.
template <typename Links>
bool read_connect_entry(std::string_view line, const char*& next, ConnectLineView& out,
                        Links& links) {
  const char* const end = line.data() + line.size();
  const char* const start = next;
  const unsigned node = take_digits(next, end);
  const bool has_node = next > start;
  if (next == end || *next != '=') {
    const std::size_t at = static_cast<std::size_t>(start - line.data());
    const std::string_view word = line.substr(at, find_blank(line, at, end) - at);
    out.dropped = next == end ? "entry " + quoted(word) + " has no '=COST'"
                              : "entry " + quoted(word) + " is not NODE=COST";
    return false;
  }
  ++next;
  // The nodes read the cost as a whole number: what stands before a '.'.
  const char* const cost = next;
  const unsigned whole = take_digits(next, end);
  bool cost_has_digit = next > cost;
  // No digit follows the whole number: only a '.' can go on with the cost.
  if (next < end && *next == '.') {
    for (; next < end && (is_digit(*next) || *next == '.'); ++next)
      cost_has_digit = cost_has_digit || *next != '.';
  }
  LinkMisread misread = LinkMisread::none;
  if (!has_node) {
    misread = LinkMisread::no_node;
  } else if (node > MAX_NODE_NUMBER) {
    misread = LinkMisread::node_above_max;
  } else if (!cost_has_digit) {
    misread = LinkMisread::no_cost;
  }
  links.add(node, whole, std::string_view(start, static_cast<std::size_t>(next - start)), misread);
  next = skip_blanks(next, end);
  return true;
}

// The links of a line as next() gives them.
struct LinkViews {
  std::vector<ConnectLinkView>& links;
  void add(unsigned node, unsigned cost, std::string_view text, LinkMisread misread) {
    links.push_back({node, static_cast<float>(cost), text, misread});
  }
  void clear() { links.clear(); }
};

// The links of a line as next_nodes() gives them.
struct LinkNodes {
  std::vector<uint16_t>& nodes;
  bool& misread;
  std::size_t first;
  void add(unsigned node, unsigned, std::string_view, LinkMisread how) {
    nodes.push_back(static_cast<uint16_t>(node));
    misread = misread || how != LinkMisread::none;
  }
  void clear() {
    nodes.resize(first);
    misread = false;
  }
};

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

template <typename Links>
bool ConnectReader::read_next(ConnectLineView& out, Links& links) {
  std::size_t number = 0;
  std::string_view line;
  if (!lines_.advance(number, line)) return false;
  links.clear();
  out.line = number;
  out.text = line;
  out.dropped.clear();
  const char* const end = line.data() + line.size();
  const char* next = line.data() + 1;
  out.node = take_digits(next, end);
  next = skip_blanks(next, end);
  while (next < end) {
    if (!read_connect_entry(line, next, out, links)) {
      links.clear();
      break;
    }
  }
  return true;
}

bool ConnectReader::next(ConnectLineView& out, std::vector<ConnectLinkView>& links) {
  LinkViews views{links};
  return read_next(out, views);
}

bool ConnectReader::next_nodes(ConnectLineView& out, std::vector<uint16_t>& nodes, bool& misread) {
  LinkNodes added{nodes, misread, nodes.size()};
  return read_next(out, added);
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

// The first three words of a line, how many it has, and where the first
// ':' of the second stands in it (its size when it has none).
struct Words {
  std::array<std::string_view, 3> first;
  std::size_t count = 0;
  std::size_t colon = 0;
};

#if defined(__SSE2__)
// The words of a line of 64 characters at most, from a bit for each blank
// and each ':' of it: one look at every character. The bits past the line
// count as blanks.
Words words_by_bits(std::string_view line) {
  uint64_t blanks = 0;
  uint64_t colons = 0;
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i below_tab = _mm_set1_epi8('\t' - 1);
  const __m128i above_cr = _mm_set1_epi8('\r' + 1);
  const __m128i colon = _mm_set1_epi8(':');
  // Only the parts that hold the line: most lines fill three or fewer.
  const int parts = static_cast<int>((line.size() + 15) / 16);
  for (int part = 0; part < parts; ++part) {
    const __m128i chunk =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + 16 * part));
    const __m128i blank = _mm_or_si128(
        _mm_cmpeq_epi8(chunk, space),
        _mm_and_si128(_mm_cmpgt_epi8(chunk, below_tab), _mm_cmplt_epi8(chunk, above_cr)));
    blanks |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(blank))) << (16 * part);
    colons |= static_cast<uint64_t>(
                  static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, colon))))
              << (16 * part);
  }
  const uint64_t in_line = line.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << line.size()) - 1;
  const uint64_t filled = ~blanks & in_line;
  uint64_t starts = filled & ~(filled << 1);
  Words words;
  for (std::size_t i = 0; i < words.first.size() && starts != 0; ++i, ++words.count) {
    const auto start = static_cast<std::size_t>(std::countr_zero(starts));
    starts &= starts - 1;
    const std::size_t end =
        std::min(line.size(), start + static_cast<std::size_t>(std::countr_zero(~filled >> start)));
    words.first[i] = line.substr(start, end - start);
    if (i == 1) {
      const uint64_t in_word = (colons & in_line) >> start;
      words.colon = std::min(static_cast<std::size_t>(std::countr_zero(in_word)), end - start);
    }
  }
  // More than three words are rare; counted only then (no instruction does it on every processor).
  for (; starts != 0; starts &= starts - 1) ++words.count;
  return words;
}
#endif

Words words_of(std::string_view line, const char* readable_end) {
#if defined(__SSE2__)
  if (line.size() <= 64 && line.data() + 64 <= readable_end) return words_by_bits(line);
#endif
  Words words;
  std::size_t at = 0;
  while (true) {
    skip_blanks(line, at);
    if (at == line.size()) break;
    const std::size_t start = at;
    std::size_t colon = 0;
    at = words.count == 1 ? find_blank_and(line, at, readable_end, ':', colon)
                          : find_blank(line, at, readable_end);
    if (words.count < words.first.size()) words.first[words.count] = line.substr(start, at - start);
    if (words.count == 1) words.colon = colon - start;
    ++words.count;
  }
  return words;
}

// A number as the nodes write one: decimal, no sign, no leading zero, at
// most 5 digits; 0 for anything else, which it never is. (A plain number
// rather than an optional: GCC writes an optional in parts and reads it
// whole, which stalls the processor in every line.)
unsigned plain_number(std::string_view text, const char* readable_end) {
  if (text.empty() || text.size() > 5 || text[0] == '0') return 0;
  if constexpr (std::endian::native == std::endian::little) {
    // The digits are read 8 characters at once, without a branch for each:
    // a loop over them would guess wrong at its end whenever the numbers'
    // lengths change. Nothing after waits for the number but its use.
    if (readable_end - text.data() >= 8) {
      constexpr uint64_t ONES = 0x0101010101010101;
      uint64_t chunk = 0;
      std::memcpy(&chunk, text.data(), sizeof chunk);
      // The high bit of each byte that is no digit: below '0' (the
      // subtraction borrows), above '9' (the addition reaches 128) or above
      // 127; a carry or borrow goes only into the bytes after a non-digit.
      const uint64_t non_digits =
          ((chunk + ONES * 0x46) | (chunk - ONES * 0x30) | chunk) & ONES * 0x80;
      const unsigned bits = 8 * static_cast<unsigned>(text.size());
      if ((non_digits & ((uint64_t{1} << bits) - 1)) != 0) return 0;
      // The digits in the highest bytes, the first highest, behind zeros.
      uint64_t digits = (chunk - ONES * 0x30) << (64 - bits);
      digits = ((digits * (10 * 256 + 1)) >> 8) & 0x00FF00FF00FF00FF;
      digits = ((digits * (100 * 65536 + 1)) >> 16) & 0x0000FFFF0000FFFF;
      digits = (digits * ((uint64_t{10000} << 32) + 1)) >> 32;
      return std::min(static_cast<unsigned>(digits), NUMBER_CAP);
    }
  }
  unsigned value = 0;
  for (const char c : text) {
    if (!is_digit(c)) return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return std::min(value, NUMBER_CAP);
}

// A node number as the nodes write one: 1 to 32767 as a plain number; 0
// for anything else. A larger number names no node they could look up.
unsigned node_number(std::string_view text, const char* readable_end) {
  const unsigned number = plain_number(text, readable_end);
  return number <= MAX_NODE_NUMBER ? number : 0;
}

// A phone number as BBSLIST.NET writes one: digits and dashes, a dash among them.
bool looks_like_phone(std::string_view host, const char* readable_end) {
  return std::all_of(host.begin(), host.end(), [](char c) { return is_digit(c) || c == '-'; }) &&
         contains(host, '-', readable_end);
}

// A host name begins with a letter, which none of the faults of a host does.
bool begins_with_letter(std::string_view host) {
  return !host.empty() && static_cast<unsigned char>((host[0] | 0x20) - 'a') < 26;
}

// What is wrong with a host that does not begin with a letter; nothing is
// written for a sound one.
[[gnu::noinline]] void find_host_fault(std::string_view host, const char* readable_end,
                                       std::string& fault) {
  if (host.empty()) {
    fault = "gives no host";
  } else if (host[0] == '*' || looks_like_phone(host, readable_end)) {
    fault = "gives a phone number as the host";
  } else if (std::all_of(host.begin(), host.end(),
                         [](char c) { return is_node_flag(c) || c == '"'; }) ||
             host[0] == '"' || host[0] == '#' || host[0] == '[') {
    fault = "gives BBSLIST.NET text (" + quoted(host) + ") as the host";
  }
}

void read_host_and_port(std::string_view address, std::size_t colon, const char* readable_end,
                        BinkpView& entry) {
  entry.host = address.substr(0, colon);
  if (colon == address.size()) return;
  const std::string_view port = address.substr(colon + 1);
  const char* next = port.data();
  const unsigned value = take_digits(next, port.data() + port.size());
  const auto at = static_cast<std::size_t>(next - port.data());
  entry.port = value;
  // A port of digits alone holds no ':'.
  if (at != port.size() && contains(port, ':', readable_end)) {
    entry.fault = "has more than one ':' in " + quoted(address);
  } else if (port.empty()) {
    entry.fault = "has no port after the ':'";
  } else if (at != port.size() || port.size() > 5 || value < 1 || value > 65535) {
    entry.fault = "has port " + quoted(port) + ", not a number from 1 to 65535";
  } else if (colon == 0) {
    entry.fault = "gives no host before the ':'";
  }
}

void read_binkp_line(std::string_view line, const char* readable_end, BinkpView& entry) {
  const Words words = words_of(line, readable_end);
  entry.key = words.first[0].substr(1);
  const unsigned node = node_number(entry.key, readable_end);
  if (node != 0) {
    entry.node = node;
  } else {
    entry.node.reset();
  }
  if (words.count > 1) read_host_and_port(words.first[1], words.colon, readable_end, entry);
  if (node == 0) {
    entry.fault = entry.key.empty() ? "gives no node number after '@'"
                                    : "names node " + quoted(entry.key) +
                                          ", which the nodes never look up (they look up a "
                                          "number as 1 to 32767 without leading zeros)";
  } else if (words.count == 3 && plain_number(words.first[2], readable_end) != 0) {
    entry.fault = "gives the port after a blank: the nodes call port " + std::to_string(entry.port);
  } else if (words.count > 2) {
    entry.fault = "has " + std::to_string(words.count) + " words where \"@N host[:port]\" has two";
  } else if (entry.fault.empty()) {
    const std::string_view host = words.count > 1 ? entry.host : std::string_view();
    if (!begins_with_letter(host)) find_host_fault(host, readable_end, entry.fault);
  }
}

}  // namespace

bool BinkpReader::next(BinkpView& entry) {
  std::size_t number = 0;
  std::string_view line;
  if (!lines_.advance(number, line)) return false;
  entry.line = number;
  entry.host = {};
  entry.port = DEFAULT_BINKP_PORT;
  entry.fault.clear();
  read_binkp_line(line, lines_.end(), entry);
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

namespace {

// Whether the BBS reads the host word as a node number.
bool is_host_number(std::string_view host) {
  return !host.empty() && host.size() <= 5 && std::all_of(host.begin(), host.end(), is_digit);
}

// subs_line_fault() of a line that the BBS reads as `view`.
std::string subs_fault(std::string_view line, const std::optional<SubsLineView>& view) {
  if (line.size() >= SUBS_LINE_BUFFER)
    return "is " + std::to_string(line.size()) +
           " characters long; the BBS reads 159 and takes the rest as another line";
  if (!view) return "skipped by the BBS";
  if (view->subtype.size() > MAX_SUBTYPE_LENGTH)
    return "has subtype " + quoted(view->subtype) + ", longer than 7 characters";
  if (!is_host_number(view->host))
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

}  // namespace

std::string subs_line_fault(std::string_view line) {
  return subs_fault(line, read_subs_line(line));
}

std::vector<SubsEntry> read_subs_list(std::string_view text) {
  std::vector<SubsEntry> entries;
  for_each_line(text, [&entries](const TextLine& line) {
    const auto view = read_subs_line(line.text);
    // A line without a host number is a heading to the BBS: it never carries it as a sub.
    if (!view || !is_host_number(view->host)) return;
    SubsEntry& entry = entries.emplace_back();
    entry.line = line.number;
    entry.view = *view;
    entry.fault = subs_fault(line.text, view);
    std::size_t at = 0;
    entry.host = take_digits(view->host, at);
    entry.category = category_of(view->description);
  });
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
