#pragma once
// The numbered-text file KEL.STR, its layout and the reading and writing of
// its bytes: the program reads it with these, and kelstr writes and reads
// it back with the same. Plain: three bytes, the third the record length
// (kelstr writes FF FF before it; any start but 00 FF will do). Scrambled:
// 00 FF FF 00, the record length, the key and one more byte. Records of that
// length follow, record n holding text n up to its first NUL, each byte of a
// scrambled file's text XORed with the key.

#include <cstddef>
#include <cstdint>
#include <string>

namespace records {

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
// Where text n (from 1) starts in the file.
int64_t text_offset(const StringHeader& header, int32_t n);
// Decodes in place a record's text, read up to its first NUL and ended by a
// NUL: a byte that decodes to NUL ends it there. Plain texts stay as they are.
void decode_text(char* text, const StringHeader& header);
// A record's text as the program reads it from the record's bytes.
std::string record_text(const std::string& record, const StringHeader& header);

// The header of a file of `record_length` (1-127) bytes a record; key 0 for
// a plain file.
std::string string_header_bytes(int record_length, uint8_t key);
// A record holding `text` (shorter than the record), NUL-padded, scrambled
// with the key when it is not 0.
std::string string_record_bytes(const std::string& text, int record_length, uint8_t key);

}  // namespace records
