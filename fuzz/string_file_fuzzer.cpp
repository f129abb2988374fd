// KEL.STR: the input is the whole file. Its header, the count of texts it
// holds, and every text read from it, plain or scrambled, in the slot that
// stays open and in one that is reopened for every read.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "resources/string_file.h"

using records::count_texts;
using records::parse_string_header;
using records::StringHeader;
using resources::StringFile;

namespace {

constexpr int16_t REOPENED_SLOT = 5;
// Enough texts to pass the first records and the end of any file the fuzzer
// makes, without a read per record of a long file.
constexpr int32_t TEXTS_FROM_START = 40;
constexpr int32_t TEXTS_AT_END = 3;

void check_header(const StringHeader& header, std::size_t size) {
  fuzz::check(header.record_length >= -128 && header.record_length <= 127,
              "the record length is the signed header byte");
  if (header.record_length == 0) return;
  fuzz::check(static_cast<std::size_t>(header.header_size) <= size,
              "a header is read only from bytes the file has");
  fuzz::check(header.header_size == (header.scrambled ? 7 : 3), "the header size fits its kind");
}

void check_count(const StringHeader& header, int32_t count, std::size_t size) {
  fuzz::check(count >= 0, "a file holds no negative number of texts");
  if (count == 0) return;
  fuzz::check(header.record_length >= 1, "only a positive record length holds texts");
  const int64_t end = header.header_size + static_cast<int64_t>(count) * header.record_length;
  fuzz::check(end <= static_cast<int64_t>(size), "every counted text lies inside the file");
}

// The text is the record, decoded, up to its first NUL.
void check_text(std::string_view file, const StringHeader& header, int32_t n, const char* text) {
  const std::size_t length = std::strlen(text);
  fuzz::check(length <= static_cast<std::size_t>(header.record_length),
              "a text never runs past its record");
  const std::size_t start =
      static_cast<std::size_t>(header.header_size) +
      static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(header.record_length);
  for (std::size_t i = 0; i < length; ++i) {
    const auto stored = static_cast<uint8_t>(file[start + i]);
    const auto shown = static_cast<uint8_t>(header.scrambled ? stored ^ header.key : stored);
    fuzz::check(static_cast<uint8_t>(text[i]) == shown, "a text is its record, decoded");
  }
}

void read_texts(std::string_view file, int16_t slot, const StringHeader& header, int32_t count) {
  const auto read = [&](int32_t n) {
    const std::string text = StringFile::read_text(slot, static_cast<int16_t>(n));
    if (n < 1 || n > count) {
      fuzz::check(text.empty(), "a text the file does not hold is empty");
    } else {
      check_text(file, header, n, text.c_str());
    }
  };
  read(0);
  for (int32_t n = 1; n <= count + 1 && n <= TEXTS_FROM_START; ++n) read(n);
  for (int32_t n = count - TEXTS_AT_END; n <= count + 1 && n <= INT16_MAX; ++n) {
    if (n > TEXTS_FROM_START) read(n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::clear_work_dir();
  const std::string_view file(reinterpret_cast<const char*>(data), data == nullptr ? 0 : size);
  const StringHeader header = parse_string_header(data, size);
  check_header(header, size);
  const int32_t count = count_texts(header, static_cast<int64_t>(size));
  check_count(header, count, size);

  fuzz::write_file("gfiles/KEL.STR", file);
  const std::string directory = fuzz::work_dir() + "gfiles";
  for (const int16_t slot : {int16_t{0}, REOPENED_SLOT}) {
    StringFile strings;
    fuzz::check(strings.open(slot, directory.c_str(), "kel.str"),
                "a string file that is there opens");
    read_texts(file, slot, header, count);
  }
  return 0;
}
