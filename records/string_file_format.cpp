// KEL.STR's layout, as the program reads it and kelstr writes it.
#include "records/string_file_format.h"

#include <cstdint>
#include <cstring>

namespace records {

namespace {

constexpr uint16_t SCRAMBLED_MARK = 0xFF00;
constexpr uint16_t SCRAMBLED_MARK_2 = 0x00FF;
constexpr int32_t PLAIN_HEADER_SIZE = 3;
constexpr int32_t SCRAMBLED_HEADER_SIZE = 7;

uint16_t word_at(const uint8_t* data) {
  return static_cast<uint16_t>(data[0] | (data[1] << 8));
}

}  // namespace

StringHeader parse_string_header(const uint8_t* data, std::size_t size) {
  StringHeader header;
  if (data == nullptr || size < 2) return header;
  if (word_at(data) != SCRAMBLED_MARK) {
    if (size < static_cast<std::size_t>(PLAIN_HEADER_SIZE)) return header;
    // The length byte is signed: 0x80 and up become negative, for which count_texts() gives 0.
    header.record_length = static_cast<int8_t>(data[2]);
    header.header_size = PLAIN_HEADER_SIZE;
    return header;
  }
  // All seven bytes must be there, although the last one is not read.
  if (size < static_cast<std::size_t>(SCRAMBLED_HEADER_SIZE) ||
      word_at(data + 2) != SCRAMBLED_MARK_2)
    return header;
  header.record_length = static_cast<int8_t>(data[4]);
  header.key = data[5];
  header.header_size = SCRAMBLED_HEADER_SIZE;
  header.scrambled = true;
  return header;
}

int32_t count_texts(const StringHeader& header, int64_t file_length) {
  // Checked first, as a length of 0 would divide by zero below. A plain file of 260 bytes with
  // 80-byte records has 257 behind the header: 3 texts, 17 bytes left over.
  if (header.record_length < 1 || header.record_length > STRING_RECORD_LENGTH_MAX) return 0;
  const int64_t body = file_length - header.header_size;
  if (body <= 0) return 0;
  const int64_t count = body / header.record_length;
  return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

int64_t text_offset(const StringHeader& header, int32_t n) {
  // Text 1 follows the header directly, hence n - 1: in that file text 3 starts at 3 + 2 * 80 =
  // 163.
  return static_cast<int64_t>(header.header_size) +
         static_cast<int64_t>(n - 1) * static_cast<int64_t>(header.record_length);
}

void decode_text(char* text, const StringHeader& header) {
  if (!header.scrambled) return;
  for (char* p = text; *p != '\0'; ++p) {
    *p = static_cast<char>(static_cast<uint8_t>(*p) ^ header.key);
    // A byte equal to the key has just become the NUL; without the break the loop would step over
    // it and decode what lies behind.
    if (*p == '\0') break;
  }
}

std::string record_text(const std::string& record, const StringHeader& header) {
  std::string text = record.substr(0, record.find('\0'));
  // The string's own terminator stops the decoding when the record has no NUL; the resize then
  // drops whatever follows a NUL that decoding made.
  decode_text(text.data(), header);
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string string_header_bytes(int record_length, uint8_t key) {
  if (key == 0) return {'\xFF', '\xFF', static_cast<char>(record_length)};
  return {'\x00', '\xFF', '\xFF', '\x00', static_cast<char>(record_length), static_cast<char>(key),
          '\x00'};
}

std::string string_record_bytes(const std::string& text, int record_length, uint8_t key) {
  // The padding stays 0 and is not scrambled, since reading looks for the NUL before it decodes.
  std::string record(static_cast<std::size_t>(record_length), '\0');
  for (std::size_t i = 0; i < text.size() && i < record.size(); ++i)
    record[i] = static_cast<char>(text[i] ^ static_cast<char>(key));
  return record;
}

}  // namespace records
