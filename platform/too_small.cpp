// The message of a window too small for the screen, laid out in the window.
#include "platform/too_small.h"

#include <algorithm>
#include <cstddef>

namespace too_small {
namespace {

using Lines = std::vector<std::string>;
// A wording: phrases that each start a line of their own when the whole
// does not fit on one.
using Wording = std::vector<std::string>;

std::string size_text(int columns, int rows) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

// Splits at spaces only, so punctuation stays with its word: "80x25;" is one word. Leading,
// trailing and doubled spaces yield no empty words.
std::vector<std::string> words_of(const std::string& phrase) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < phrase.size()) {
    // After the last space find() returns npos; the minimum turns that into the phrase's end, and
    // start then passes it and ends the loop.
    const std::size_t end = std::min(phrase.find(' ', start), phrase.size());
    if (end > start) words.push_back(phrase.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// wrap_phrase() drops a word that is too wide without a sign of it, so a low line count alone does
// not prove that the wording is complete.
bool words_fit(const Wording& wording, std::size_t width) {
  return std::all_of(wording.begin(), wording.end(), [width](const std::string& phrase) {
    const auto words = words_of(phrase);
    return std::all_of(words.begin(), words.end(),
                       [width](const std::string& word) { return word.size() <= width; });
  });
}

// A word wider than the line is left out rather than cut.
void wrap_phrase(const std::string& phrase, std::size_t width, Lines& lines) {
  std::string line;
  for (const std::string& word : words_of(phrase)) {
    if (word.size() > width) continue;
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() <= width) {
      line += ' ' + word;
    } else {
      lines.push_back(line);
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(line);
}

Lines lay_out(const Wording& wording, std::size_t width) {
  std::string whole;
  for (const std::string& phrase : wording) whole += (whole.empty() ? "" : " ") + phrase;
  // At 37 columns "kel needs 80x25; this window is 37x24" is exactly 37 characters and stays
  // whole; at 36 each phrase is wrapped by itself.
  if (whole.size() <= width) return {whole};
  Lines lines;
  for (const std::string& phrase : wording) wrap_phrase(phrase, width, lines);
  return lines;
}

}  // namespace

std::vector<std::string> message_lines(int needed_columns, int needed_rows, int columns, int rows) {
  const std::string needed = size_text(needed_columns, needed_rows);
  const std::string window = size_text(columns, rows);
  const Wording wordings[] = {
      {"kel needs " + needed + ";", "this window is " + window},
      {"needs " + needed + ",", "has " + window},
  };
  // A negative size counts as 0; cast unchanged it would become a huge width.
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 0));
  const std::size_t height = static_cast<std::size_t>(std::max(rows, 0));
  Lines lines;
  for (const Wording& wording : wordings) {
    lines = lay_out(wording, width);
    // In a window of 30x1 the long wording wraps to two lines, one too many, so the short one is
    // tried and fits.
    if (lines.size() <= height && words_fit(wording, width)) return lines;
  }
  // Here `lines` holds the short wording, the last one tried. At 5x1 it is "needs", "has", "5x1",
  // cut to "needs"; the minimum keeps resize() from adding empty lines.
  lines.resize(std::min(lines.size(), height));
  return lines;
}

}  // namespace too_small
