#pragma once
// The form of a file's node lines: which fields a line has in which order,
// and where each stands, learned from the node lines the file has, so that
// a new or changed line looks like the lines around it. A field stands at a
// column when most lines put it there whatever stands before it (a table),
// else after the blanks most lines put before it.
//
// Lines are taken apart into fields as the nodes' readers take them apart
// (records/network_files.h), keeping where each field begins and ends, so
// that an edit changes one field and the blanks beside it and keeps every
// other byte.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelnode {

enum class FileKind { bbslist, connect, binkp };

enum class Field {
  number,        // "@N", every file
  phone,         // BBSLIST.NET "*phone"
  speed,         // BBSLIST.NET "#speed"
  flags,         // BBSLIST.NET: a run of flag characters
  registration,  // BBSLIST.NET "[...]"
  name,          // BBSLIST.NET "\"name\""
  first_entry,   // CONNECT.NET: the first "node=cost"
  entry,         // CONNECT.NET: the others
  host,          // BINKP.NET "host[:port]"
  other,         // anything else, kept as it stands
};
constexpr std::size_t FIELD_COUNT = 10;

struct Token {
  Field field = Field::other;
  std::size_t start = 0;  // in the line
  std::size_t end = 0;
};

// The fields of one line (its text without the line end).
std::vector<Token> tokens_of(FileKind kind, std::string_view line);

// Where a field stands in a new line.
struct Place {
  bool by_column = false;
  std::size_t column = 0;  // counted from 0
  std::string gap = " ";   // the blanks before it otherwise
};

class LineForm {
 public:
  // Learned from the node lines of `text`; without any, one blank between
  // fields.
  LineForm(FileKind kind, std::string_view text);

  FileKind kind() const { return kind_; }
  // A new line of these fields, in the learned order whatever order they
  // are given in.
  std::string render(std::vector<std::pair<Field, std::string>> fields) const;

  // One field's text replaced by `text`.
  std::string replace(std::string_view line, std::size_t token, std::string_view text) const;
  // A field put where the learned order has it.
  std::string insert(std::string_view line, Field field, std::string_view text) const;
  // A field put before token `before` (the number of tokens: at the end).
  std::string insert_at(std::string_view line, std::size_t before, Field field,
                        std::string_view text) const;
  // One field taken out, with the blanks that belonged to it.
  std::string remove(std::string_view line, std::size_t token) const;

  const Place& place(Field field) const { return places_[static_cast<std::size_t>(field)]; }

 private:
  std::size_t rank(Field field) const;
  // The field `next` has once `previous` stands before it.
  Field field_after(Field previous, Field next) const;
  // The blanks that put a field of `field` at the column it has when the
  // line so far is `at` long.
  std::string blanks_for(Field field, std::size_t at) const;

  FileKind kind_;
  std::string indent_;
  std::vector<Field> order_;
  std::array<Place, FIELD_COUNT> places_;
};

}  // namespace kelnode
