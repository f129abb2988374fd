#pragma once
// The numbered-text file KEL.STR: a short header, then records of one fixed
// length; record n holds text n, plain or scrambled with a key byte.

#include <cstdint>

constexpr int STRING_SLOTS = 10;

class StringFile {
 public:
  StringFile() = default;
  ~StringFile();
  StringFile(const StringFile&) = delete;
  StringFile& operator=(const StringFile&) = delete;

  // 0 on success, -1 on failure.
  int open(int16_t slot, const char* directory, const char* name);
  // Text n of the object's slot: NUL-terminated, in the shared text buffer
  // that the next read overwrites; the empty text when it cannot be had.
  const char* text(int16_t n);
  static const char* read_text(int16_t slot, int16_t n);

  int16_t slot = 0;
};

// The one string file of the program (defined with the terminal, in the order
// of construction that the exit path needs).
extern StringFile string_file;
