#pragma once
// The numbered-text file KEL.STR: a short header, then records of one fixed
// length; record n holds text n, plain or scrambled with a key byte.

#include <cstddef>
#include <cstdint>

constexpr int STRING_SLOTS = 10;
constexpr int STRING_PATH_SIZE = 256;
constexpr int STRING_TEXT_BUFFER_SIZE = 256;
constexpr int STRING_HEADER_MAX = 7;

// What the first bytes of a string file say.
struct StringHeader {
  int32_t record_length = 0;  // the signed header byte; 0 when there is no usable header
  int32_t header_size = 0;    // 3 plain, 7 scrambled
  uint8_t scrambled = 0;
  uint8_t key = 0;
};

// The header in the first `size` bytes of a file. A header cut short, or
// 00 FF without FF 00 behind it, leaves the record length 0.
StringHeader parse_string_header(const uint8_t* data, std::size_t size);
// Texts held by a file of `file_length` bytes: whole records only; none for a
// record length outside 1-127.
int32_t count_texts(const StringHeader& header, int64_t file_length);

class StringFile {
 public:
  constexpr StringFile() = default;
  ~StringFile();
  StringFile(const StringFile&) = delete;
  StringFile& operator=(const StringFile&) = delete;

  // 0 on success, -1 on failure.
  int open(int16_t slot, const char* directory, const char* name);
  // Text n of the object's slot: NUL-terminated, in the shared text buffer
  // that the next read overwrites; the empty text when it cannot be had.
  const char* text(int16_t n);
  static const char* read_text(int16_t slot, int16_t n);
  // The path that the slot's file is opened from; empty while the slot is clear.
  static const char* slot_path(int16_t slot);

  int16_t slot = 0;
};

// The one string file of the program.
extern StringFile string_file;
