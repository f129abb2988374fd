/*
 * Learns how a network file lays out its node lines, then writes new lines and edits single fields
 * in that same style. The constructor counts the indents, field orders, columns and blanks of the
 * existing lines and keeps the most common of each. `render` builds a whole line from them, while
 * `replace`, `insert`, `insert_at` and `remove` change one field and copy the text around it. The
 * editing methods split the line into tokens afresh, so a token index holds only for the exact
 * line it was taken from.
 */
#include "tools/kelnode/line_form.h"

#include <algorithm>

#include "records/network_files.h"
#include "tools/kelnode/tally.h"

namespace kelnode {

namespace {

// The carriage return counts as a blank, so it never becomes part of a word at the end of a line.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t index_of(Field field) {
  return static_cast<std::size_t>(field);
}

std::size_t skip_blanks(std::string_view line, std::size_t at) {
  while (at < line.size() && is_blank(line[at])) ++at;
  return at;
}

std::size_t word_end(std::string_view line, std::size_t at) {
  while (at < line.size() && !is_blank(line[at])) ++at;
  return at;
}

// Gives `at` itself when no digit stands there, so a lone "@" is a token of one character.
std::size_t digits_end(std::string_view line, std::size_t at) {
  while (at < line.size() && is_digit(line[at])) ++at;
  return at;
}

// The characters that end a run of unknown text in a BBSLIST.NET line.
bool starts_bbslist_field(char c) {
  return c == '@' || c == '#' || c == '*' || c == '"' || c == '[' || records::is_node_flag(c) ||
         is_blank(c);
}

// One field of a BBSLIST.NET line from `at`, marked by its first character
// as the nodes' reader marks it.
Token bbslist_token(std::string_view line, std::size_t at) {
  const char c = line[at];
  // Starts as one unknown character; the flags and unknown text grow from this end.
  Token token{Field::other, at, at + 1};
  if (c == '@' || c == '#') {
    token.field = c == '@' ? Field::number : Field::speed;
    token.end = digits_end(line, at + 1);
  } else if (c == '*') {
    token.field = Field::phone;
    // A phone runs to the next blank, whatever stands in it: "*555#9600" is one phone, not a phone
    // and a speed.
    token.end = word_end(line, at + 1);
  } else if (c == '"' || c == '[') {
    token.field = c == '"' ? Field::name : Field::registration;
    // Without its closing mark, a name or registration takes the rest of the line.
    const std::size_t close = line.find(c == '"' ? '"' : ']', at + 1);
    token.end = close == std::string_view::npos ? line.size() : close + 1;
  } else if (records::is_node_flag(c)) {
    token.field = Field::flags;
    while (token.end < line.size() && records::is_node_flag(line[token.end])) ++token.end;
  } else {
    while (token.end < line.size() && !starts_bbslist_field(line[token.end])) ++token.end;
  }
  return token;
}

// Fields need no blanks between them: "@2*555" gives a number and a phone. A token has at least
// one character, so the loop always moves on.
std::vector<Token> bbslist_tokens(std::string_view line) {
  std::vector<Token> tokens;
  for (std::size_t at = skip_blanks(line, 0); at < line.size(); at = skip_blanks(line, at)) {
    tokens.push_back(bbslist_token(line, at));
    at = tokens.back().end;
  }
  return tokens;
}

// "@N", then words: entries in CONNECT.NET, the host and what follows it in
// BINKP.NET.
std::vector<Token> word_tokens(FileKind kind, std::string_view line) {
  std::vector<Token> tokens;
  std::size_t at = skip_blanks(line, 0);
  if (at == line.size()) return tokens;
  // In CONNECT.NET the number ends at its last digit, in BINKP.NET at the next blank: "@5x" is
  // "@5" and an entry "x" in the one, and a single token in the other.
  const std::size_t number_end =
      kind == FileKind::connect ? digits_end(line, at + 1) : word_end(line, at);
  tokens.push_back({Field::number, at, number_end});
  for (at = skip_blanks(line, number_end); at < line.size(); at = skip_blanks(line, at)) {
    Field field = Field::other;
    // One token so far means the number alone, so this word is the first entry. It is kept apart
    // from the later ones because its column and blanks can differ.
    if (kind == FileKind::connect) field = tokens.size() == 1 ? Field::first_entry : Field::entry;
    if (kind == FileKind::binkp && tokens.size() == 1) field = Field::host;
    tokens.push_back({field, at, word_end(line, at)});
    at = tokens.back().end;
  }
  return tokens;
}

// The order for a file that has no lines to learn from, and the guide for placing fields that its
// lines never use.
std::vector<Field> canonical_order(FileKind kind) {
  switch (kind) {
    case FileKind::bbslist:
      return {Field::number, Field::phone,        Field::speed,
              Field::flags,  Field::registration, Field::name};
    case FileKind::connect:
      return {Field::number, Field::first_entry, Field::entry};
    case FileKind::binkp:
      break;
  }
  return {Field::number, Field::host};
}

// The learned order with the fields it lacks put in where they belong.
std::vector<Field> complete_order(FileKind kind, std::vector<Field> order) {
  const std::vector<Field> canonical = canonical_order(kind);
  const auto canonical_rank = [&](Field field) {
    return static_cast<std::size_t>(std::find(canonical.begin(), canonical.end(), field) -
                                    canonical.begin());
  };
  for (const Field field : canonical) {
    if (std::find(order.begin(), order.end(), field) != order.end()) continue;
    // A missing field goes right after the last field that the canonical order puts before it, or
    // first if there is none. With number, name, phone learned, speed goes after phone, then flags
    // and registration follow it, and the name stays second.
    auto at = order.begin();
    for (auto it = order.begin(); it != order.end(); ++it) {
      if (canonical_rank(*it) < canonical_rank(field)) at = it + 1;
    }
    order.insert(at, field);
  }
  return order;
}

// Blanks up to `column` from `at`; the usual blanks where the line is past it.
std::string blanks_to(std::size_t column, std::size_t at, const Place& place) {
  // A field that ends exactly at the column also gets the usual blanks, or the two fields would
  // run together.
  return column > at ? std::string(column - at, ' ') : place.gap;
}

}  // namespace

std::vector<Token> tokens_of(FileKind kind, std::string_view line) {
  return kind == FileKind::bbslist ? bbslist_tokens(line) : word_tokens(kind, line);
}

// Lines that do not begin with "@" after their blanks teach nothing. Without any node line, the
// canonical order and the initial indent and places remain.
LineForm::LineForm(FileKind kind, std::string_view text) : kind_(kind) {
  Tally<std::string> indents;
  Tally<std::vector<Field>> orders;
  std::array<Tally<std::size_t>, FIELD_COUNT> columns;
  std::array<Tally<std::string>, FIELD_COUNT> gaps;
  for (const records::TextLine& line : records::split_lines(text)) {
    const std::string_view trimmed = records::trim_blanks(line.text);
    if (trimmed.empty() || trimmed[0] != '@') continue;
    // Splits the untrimmed line, so that the starts are true columns with the indent counted. The
    // "@" makes sure that there is a first token.
    const std::vector<Token> tokens = tokens_of(kind, line.text);
    indents.add(std::string(line.text.substr(0, tokens[0].start)));
    std::vector<Field> order;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const Field field = tokens[i].field;
      if (field == Field::other) continue;
      // A repeated field counts once in the order: "@1 2=0.0 3=0.0 4=0.0" teaches number, first
      // entry, entry.
      if (std::find(order.begin(), order.end(), field) == order.end()) order.push_back(field);
      // The number has no field before it; the indent already says where it stands.
      if (i == 0) continue;
      columns[index_of(field)].add(tokens[i].start);
      // Fields written together say nothing of the blanks between fields.
      const std::size_t gap_start = tokens[i - 1].end;
      if (tokens[i].start > gap_start)
        gaps[index_of(field)].add(
            std::string(line.text.substr(gap_start, tokens[i].start - gap_start)));
    }
    orders.add(order);
  }
  if (const auto indent = indents.most_common()) indent_ = indent->first;
  const auto order = orders.most_common();
  order_ = complete_order(kind, order ? order->first : std::vector<Field>{});
  for (std::size_t f = 0; f < FIELD_COUNT; ++f) {
    const auto column = columns[f].most_common();
    const auto gap = gaps[f].most_common();
    Place& place = places_[f];
    if (gap) place.gap = gap->first;
    if (!column) continue;
    const std::size_t gap_count = gap ? gap->second : 0;
    // A tie of column and blanks is a table when the blanks are padding.
    const bool padded =
        place.gap.size() >= 2 && place.gap.find_first_not_of(' ') == std::string::npos;
    // Padded columns give a steady start and varying blanks. If a field starts at 33 in ten lines
    // but has the same blanks before it in only six, the column wins. With a single line both
    // count one: two spaces make it a table, one space does not.
    place.by_column = column->second > gap_count || (column->second == gap_count && padded);
    place.column = column->first;
  }
}

// A field that is not in the order ranks after all the others.
std::size_t LineForm::rank(Field field) const {
  return static_cast<std::size_t>(std::find(order_.begin(), order_.end(), field) - order_.begin());
}

// In CONNECT.NET an entry's role depends on what stands before it, so it can change when a
// neighbour is put in or taken out.
Field LineForm::field_after(Field previous, Field next) const {
  if (kind_ != FileKind::connect || (next != Field::entry && next != Field::first_entry))
    return next;
  return previous == Field::number ? Field::first_entry : Field::entry;
}

std::string LineForm::blanks_for(Field field, std::size_t at) const {
  const Place& where = place(field);
  if (!where.by_column) return where.gap;
  return blanks_to(where.column, at, where);
}

std::string LineForm::render(std::vector<std::pair<Field, std::string>> fields) const {
  // The sort is stable so that several entries, which share a rank, stay in the order the caller
  // gave them.
  std::stable_sort(fields.begin(), fields.end(),
                   [this](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
  std::string line = indent_;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += blanks_for(fields[i].first, line.size());
    line += fields[i].second;
  }
  return line;
}

namespace {

// Whether `next` stands at the column its field has in a table.
bool at_its_column(const Place& place, const Token& next) {
  // A line that strays from the table fails this test and keeps its own blanks instead of being
  // pulled into shape.
  return place.by_column && next.start == place.column;
}

}  // namespace

// `token` must be an index into the tokens of this very line.
std::string LineForm::replace(std::string_view line, std::size_t token,
                              std::string_view text) const {
  const std::vector<Token> tokens = tokens_of(kind_, line);
  const Token& old = tokens[token];
  std::string out = std::string(line.substr(0, old.start)) + std::string(text);
  if (token + 1 == tokens.size()) return out + std::string(line.substr(old.end));
  const Token& next = tokens[token + 1];
  if (at_its_column(place(next.field), next)) {
    // With flags at 28 and a name at 33, "<" is followed by four blanks and "<&" by three. A text
    // that reaches the column pushes the rest of the line on by the usual blanks.
    out += blanks_to(next.start, out.size(), place(next.field));
  } else {
    out += line.substr(old.end, next.start - old.end);
  }
  return out + std::string(line.substr(next.start));
}

std::string LineForm::insert(std::string_view line, Field field, std::string_view text) const {
  const std::vector<Token> tokens = tokens_of(kind_, line);
  // Starts at 1 so that nothing goes ahead of the number. Only fields of lower rank move the spot
  // on, so a new field goes before those of its own kind.
  std::size_t before = 1;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].field != Field::other && rank(tokens[i].field) < rank(field)) before = i + 1;
  }
  return insert_at(line, before, field, text);
}

std::string LineForm::insert_at(std::string_view line, std::size_t before, Field field,
                                std::string_view text) const {
  const std::vector<Token> tokens = tokens_of(kind_, line);
  // The line must hold at least one token, or the bounds of the clamp would be the wrong way
  // round.
  before = std::clamp<std::size_t>(before, 1, tokens.size());
  const Token& previous = tokens[before - 1];
  field = field_after(previous.field, field);
  std::string out(line.substr(0, previous.end));
  if (before == tokens.size()) {
    out += blanks_for(field, out.size());
    // What followed the last field, such as trailing blanks, stays at the end of the line.
    return out + std::string(text) + std::string(line.substr(previous.end));
  }
  const Token& next = tokens[before];
  // An entry put in before the first one makes that one a later entry, so its new role decides its
  // place.
  const Place& next_place = place(field_after(field, next.field));
  if (at_its_column(next_place, next)) {
    out += blanks_for(field, out.size());
    out += text;
    out += blanks_to(next.start, out.size(), next_place);
  } else {
    // Where the next field stood, the new one; the next one after it.
    out += line.substr(previous.end, next.start - previous.end);
    out += text;
    out += next_place.gap;
  }
  return out + std::string(line.substr(next.start));
}

// `token` must be 1 or more: the field before it is needed, and the number cannot be taken out.
std::string LineForm::remove(std::string_view line, std::size_t token) const {
  const std::vector<Token> tokens = tokens_of(kind_, line);
  const Token& previous = tokens[token - 1];
  const Token& old = tokens[token];
  std::string out(line.substr(0, previous.end));
  if (token + 1 == tokens.size()) return out + std::string(line.substr(old.end));
  const Token& next = tokens[token + 1];
  const Place& next_place = place(field_after(previous.field, next.field));
  if (at_its_column(next_place, next)) {
    out += blanks_to(next.start, out.size(), next_place);
  } else {
    // Keeps the blanks before the removed field and drops those after it. Taking "2=0.0" out of
    // "@1 2=0.0 3=0.0" gives "@1 3=0.0".
    out += line.substr(previous.end, old.start - previous.end);
  }
  return out + std::string(line.substr(next.start));
}

}  // namespace kelnode
