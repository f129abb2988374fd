/*
 * Collects edits against the line numbers of the original text and applies them only when asked
 * for a result. Replacements, erasures and insertions are kept in separate tables indexed by
 * original line, so an edit does not shift the numbers used by later ones. output() merges the
 * tables into one sequence, from which changed(), result() and script() are each worked out
 * afresh.
 */
#include "tools/kelnode/text_edit.h"

#include <algorithm>

namespace kelnode {

std::string usual_line_end(std::string_view text, std::string_view fallback) {
  std::size_t crlf = 0;
  std::size_t lf = 0;
  for (const records::TextLine& line : records::split_lines(text)) {
    if (line.end == "\r\n") ++crlf;
    if (line.end == "\n") ++lf;
  }
  // A tie goes to "\r\n": one line of each kind gives "\r\n". The fallback counts only when
  // neither was seen.
  if (crlf == 0 && lf == 0) return std::string(fallback);
  return crlf >= lf ? "\r\n" : "\n";
}

// The tables are sized from lines_, so lines_ must stay declared before them in the class.
// inserted_ has one slot more, for text added after the last line.
TextEdit::TextEdit(std::string_view original, std::string line_end)
    : original_(original),
      line_end_(std::move(line_end)),
      lines_(records::split_lines(original)),
      replaced_(lines_.size()),
      erased_(lines_.size(), false),
      inserted_(lines_.size() + 1) {}

// The view points into the replacement if there is one, so a later replace of the same line makes
// it stale.
std::string_view TextEdit::text_of(std::size_t line) const {
  return replaced_[line] ? std::string_view(*replaced_[line]) : lines_[line].text;
}

void TextEdit::replace(std::size_t line, std::string text) {
  replaced_[line] = std::move(text);
}

void TextEdit::erase(std::size_t line) {
  erased_[line] = true;
}

void TextEdit::insert_before(std::size_t line, std::string text) {
  inserted_[line].push_back(std::move(text));
}

std::vector<TextEdit::Output> TextEdit::output() const {
  std::vector<Output> out;
  out.reserve(lines_.size() + 1);
  for (std::size_t i = 0; i <= lines_.size(); ++i) {
    for (const std::string& text : inserted_[i]) out.push_back({std::nullopt, text, line_end_});
    if (i == lines_.size()) break;
    // An erased line stays in the sequence with its mark, because script() needs it to show the
    // removal.
    out.push_back({i, std::string(text_of(i)), std::string(lines_[i].end), erased_[i]});
  }
  // A text without a line end at its end keeps that form: every line but
  // the last ends, the last does not.
  if (!lines_.empty() && lines_.back().end.empty()) {
    // For "a\nb" with "c" added at the end, "b" has no line end and gets line_end_, while "c", now
    // last, loses its own: "a\nb\nc". Erased lines are passed over, so that the last line still
    // standing is the one left without an end.
    Output* last = nullptr;
    for (Output& line : out) {
      if (line.erased) continue;
      if (line.end.empty()) line.end = line_end_;
      last = &line;
    }
    if (last != nullptr) last->end.clear();
  }
  return out;
}

// The end is compared too: a line whose text is the same but which gained or lost its line end
// counts as changed.
bool TextEdit::same_as_origin(const Output& line) const {
  return line.origin && line.text == lines_[*line.origin].text &&
         line.end == lines_[*line.origin].end;
}

bool TextEdit::changed() const {
  const std::vector<Output> out = output();
  return std::any_of(out.begin(), out.end(),
                     [this](const Output& line) { return line.erased || !same_as_origin(line); });
}

std::string TextEdit::result() const {
  std::string text;
  text.reserve(original_.size() + 256);
  for (const Output& line : output()) {
    if (line.erased) continue;
    text += line.text;
    text += line.end;
  }
  return text;
}

std::vector<DiffLine> TextEdit::script() const {
  std::vector<DiffLine> script;
  // Each run of changes is written as its removed lines, then its added ones.
  std::vector<DiffLine> removed;
  std::vector<DiffLine> added;
  const auto flush = [&] {
    script.insert(script.end(), removed.begin(), removed.end());
    script.insert(script.end(), added.begin(), added.end());
    removed.clear();
    added.clear();
  };
  for (const Output& line : output()) {
    if (!line.erased && same_as_origin(line)) {
      flush();
      script.push_back({DiffLine::Kind::same, line.text + line.end});
      continue;
    }
    // A replaced line goes into both lists, an erased one only into `removed` and an inserted one,
    // which has no origin, only into `added`.
    if (line.origin) {
      const records::TextLine& old = lines_[*line.origin];
      removed.push_back({DiffLine::Kind::removed, std::string(old.text) + std::string(old.end)});
    }
    if (!line.erased) added.push_back({DiffLine::Kind::added, line.text + line.end});
  }
  flush();
  return script;
}

}  // namespace kelnode
