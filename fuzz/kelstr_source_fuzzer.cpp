// kelstr's reader of sources: the input is a source, read both as the texts
// of KEL.STR and as a screen file. Whatever it holds, a source that is taken
// gives only what the files can carry: texts numbered 1-32767 without a NUL,
// and screen lines that end in CR LF, hold no Ctrl-Z, and start a section
// only at their start.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/kelstr/kelstr.h"

namespace {

void check_texts(const std::string& source) {
  const auto texts = kelstr::texts_from_source("fuzz.txt", source);
  if (!texts) return;
  for (const auto& [number, text] : *texts) {
    fuzz::check(number >= 1 && number <= 32767, "a text's number is 1-32767");
    fuzz::check(text.find('\0') == std::string::npos, "a text holds no NUL");
  }
}

void check_screens(const std::string& source) {
  const auto bytes = kelstr::screen_file_from_source("fuzz.txt", source);
  if (!bytes) return;
  fuzz::check(bytes->empty() || bytes->ends_with("\r\n"), "the last line ends in CR LF");
  fuzz::check(bytes->find('\x1A') == std::string::npos, "no line ends a section");
  std::size_t start = 0;
  while (start < bytes->size()) {
    const std::size_t end = bytes->find("\r\n", start);
    fuzz::check(end != std::string::npos, "every line ends in CR LF");
    const std::string line = bytes->substr(start, end - start);
    fuzz::check(line.find_first_of("\r\n") == std::string::npos, "a line holds no line end");
    fuzz::check(line.find('`', 1) == std::string::npos || line[0] == '`',
                "a backquote starts a section only at the start of a line");
    start = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  check_texts(source);
  check_screens(source);
  return 0;
}
