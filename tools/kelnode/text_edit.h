#pragma once
// Line edits of a text that keep every other byte: the lines not edited, their
// order and their line ends, and a last line without a line end. What the
// edits did, line by line, is kept for a diff.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/network_files.h"

namespace kelnode {

// One line of the way from the old text to the new, with its line end.
struct DiffLine {
  enum class Kind { same, removed, added };
  Kind kind = Kind::same;
  std::string text;
};

// The line end most lines of `text` have ("\r\n" or "\n"); `fallback` when
// no line has one.
std::string usual_line_end(std::string_view text, std::string_view fallback);

// Edits of the lines of a text, counted from 0 in the text as it was; the
// text must outlive the edit. Added lines end in `line_end`. A text that
// ended without a line end still does after the edits.
class TextEdit {
 public:
  TextEdit(std::string_view original, std::string line_end);

  const std::vector<records::TextLine>& lines() const { return lines_; }
  // The line's text as edited so far (without its line end).
  std::string_view text_of(std::size_t line) const;
  void replace(std::size_t line, std::string text);
  void erase(std::size_t line);
  // Before an original line, or at the end for lines().size(); lines
  // inserted at one place stand in the order they were inserted.
  void insert_before(std::size_t line, std::string text);

  bool changed() const;
  std::string result() const;
  std::vector<DiffLine> script() const;

 private:
  struct Output {
    std::optional<std::size_t> origin;  // the original line, none for an added one
    std::string text;
    std::string end;
    bool erased = false;
  };
  std::vector<Output> output() const;
  bool same_as_origin(const Output& line) const;

  std::string_view original_;
  std::string line_end_;
  std::vector<records::TextLine> lines_;
  std::vector<std::optional<std::string>> replaced_;
  std::vector<bool> erased_;
  std::vector<std::vector<std::string>> inserted_;  // before each line, one more at the end
};

}  // namespace kelnode
