// kelstr's reader of sources: the input is a source, read both as the texts
// of KEL.STR and as a screen file. Whatever it holds, a source that is taken
// gives only what the files can carry: texts numbered 1-32767 without a NUL,
// and lines that end in CR LF, of which those that are not section headers
// hold no other line end, no NUL, no backquote and no Ctrl-Z.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/kelstr/kelstr.h"

namespace {

// kelstr reports every fault of a source on standard error, which would
// fill the fuzzer's log: the readers run with it pointed at /dev/null, and
// the checks after it is back.
class QuietErrors {
 public:
  QuietErrors() {
    static const int null = ::open("/dev/null", O_WRONLY);
    std::fflush(stderr);
    saved_ = ::dup(2);
    ::dup2(null, 2);
  }
  ~QuietErrors() {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  int saved_;
};

void check_texts(const std::optional<std::map<int, std::string>>& texts) {
  if (!texts) return;
  for (const auto& [number, text] : *texts) {
    fuzz::check(number >= 1 && number <= 32767, "a text's number is 1-32767");
    fuzz::check(text.find('\0') == std::string::npos, "a text holds no NUL");
  }
}

void check_screens(const std::optional<std::string>& bytes) {
  if (!bytes) return;
  fuzz::check(bytes->empty() || bytes->ends_with("\r\n"), "the last line ends in CR LF");
  std::size_t start = 0;
  while (start < bytes->size()) {
    const std::size_t end = bytes->find("\r\n", start);
    fuzz::check(end != std::string::npos, "every line ends in CR LF");
    const std::string line = bytes->substr(start, end - start);
    start = end + 2;
    // A section header is copied as it stands in the source.
    if (!line.empty() && line[0] == '`') continue;
    fuzz::check(line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos,
                "a screen line holds no line end and no NUL");
    fuzz::check(line.find('`') == std::string::npos, "a screen line starts no section");
    fuzz::check(line.find('\x1A') == std::string::npos, "a screen line ends no section");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  std::optional<std::map<int, std::string>> texts;
  std::optional<std::string> screens;
  {
    const QuietErrors quiet;
    texts = kelstr::texts_from_source("fuzz.txt", source);
    screens = kelstr::screen_file_from_source("fuzz.txt", source);
  }
  check_texts(texts);
  check_screens(screens);
  return 0;
}
