/*
 * Builds the text of a notice in two steps. A format from the string file is filled with the
 * network and file names, then the words for the changed nodes are appended while they fit. Both
 * steps measure against NOTICE_TEXT_MAX, and no packet is built here.
 */
#include "netupdate/notice_writer.h"

#include "resources/string_file.h"
#include "resources/text_format.h"
#include "resources/text_numbers.h"

namespace netupdate {

using records::CurrentNetwork;
using resources::format_text;
using resources::string_file;
using resources::TEXT_NOTICE;

namespace {

std::string more_text(std::size_t more) {
  return more == 0 ? "" : " and " + std::to_string(more) + " more";
}

// A word that opens a list ("removed @63") after a comma, a node after a blank.
std::string joined_word(const std::string& text, const std::string& word) {
  if (text.empty()) return "; " + word;
  return (word[0] == '@' ? " " : ", ") + word;
}

}  // namespace

std::string notice_text(const CurrentNetwork& net, const char* file_name) {
  const std::string net_name = net.name();
  const std::string format = string_file.text(TEXT_NOTICE);
  return format_text(format.c_str(), {net_name.c_str(), file_name}, NOTICE_TEXT_MAX);
}

std::string notice_with_changes(const std::string& notice, const NodeChanges& changes) {
  const std::vector<std::string> words = changes_words(changes);
  std::string listed;
  std::size_t count = 0;
  for (const std::string& word : words) {
    const std::string longer = listed + joined_word(listed, word);
    // Room for the closing count is tested along with the word, so stopping at any word leaves a
    // text whose count still fits. With 5 words and 2 listed, the third must fit together with "
    // and 2 more".
    if (notice.size() + longer.size() + more_text(words.size() - count - 1).size() >
        NOTICE_TEXT_MAX)
      break;
    listed = longer;
    ++count;
  }
  if (count == 0 && !words.empty()) {
    // Not even one node fits: the count alone, where it fits.
    const std::string alone =
        "; " + std::to_string(words.size()) + (words.size() == 1 ? " node" : " nodes") + " changed";
    return notice.size() + alone.size() <= NOTICE_TEXT_MAX ? notice + alone : notice;
  }
  return notice + listed + more_text(words.size() - count);
}

}  // namespace netupdate
