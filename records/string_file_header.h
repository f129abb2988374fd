#pragma once
// The header of the numbered-text file KEL.STR. Plain: three bytes, the third
// the record length (kelstr writes FF FF before it; any start but 00 FF will
// do). Scrambled: 00 FF FF 00, the record length, the key and one more byte.
// Records of that length follow, record n holding text n.

#include <cstddef>
#include <cstdint>

constexpr int STRING_HEADER_MAX = 7;
constexpr int32_t STRING_RECORD_LENGTH_MAX = 127;

// What the first bytes of a string file say.
struct StringHeader {
  int32_t record_length = 0;  // the signed header byte; 0 when there is no usable header
  int32_t header_size = 0;    // 3 plain, 7 scrambled
  bool scrambled = false;
  uint8_t key = 0;
};

// The header in the first `size` bytes of a file. A header cut short, or
// 00 FF without FF 00 behind it, leaves the record length 0.
StringHeader parse_string_header(const uint8_t* data, std::size_t size);
// Texts held by a file of `file_length` bytes: whole records only; none for a
// record length outside 1-127.
int32_t count_texts(const StringHeader& header, int64_t file_length);
