#pragma once
// The numbered-text file KEL.STR: a short header, then records of one fixed
// length; record n holds text n, plain or scrambled with a key byte.

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/string_file_format.h"

namespace resources {

constexpr int STRING_SLOTS = 10;
constexpr int STRING_PATH_SIZE = 256;
constexpr int STRING_TEXT_BUFFER_SIZE = 256;

class StringFile {
 public:
  constexpr StringFile() = default;
  ~StringFile();
  StringFile(const StringFile&) = delete;
  StringFile& operator=(const StringFile&) = delete;

  // False when the slot is out of range or the file cannot be opened.
  bool open(int16_t slot, const char* directory, const char* name);
  // Text n of the object's slot, up to its first NUL; the empty text when it
  // cannot be had.
  std::string text(int16_t n) const;
  static std::string read_text(int16_t slot, int16_t n);
  // The path that the slot's file is opened from; empty while the slot is clear.
  static const char* slot_path(int16_t slot);

  int16_t slot = 0;
};

// The one string file of the program.
extern StringFile string_file;

}  // namespace resources
