// KEL.STR's bytes as kelstr writes them read back as the program reads them.
#include "records/string_file_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace records {

namespace {

StringHeader header_of(const std::string& bytes) {
  return parse_string_header(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Key 0 makes the writer choose the plain form: three bytes with no key in them, so scrambled
// stays false.
TEST(StringFileFormat, AWrittenPlainHeaderReadsBack) {
  const StringHeader header = header_of(string_header_bytes(40, 0));
  EXPECT_EQ(header.record_length, 40);
  EXPECT_EQ(header.header_size, 3);
  EXPECT_FALSE(header.scrambled);
}

TEST(StringFileFormat, AWrittenScrambledHeaderReadsBack) {
  const StringHeader header = header_of(string_header_bytes(12, 0x5A));
  EXPECT_EQ(header.record_length, 12);
  EXPECT_EQ(header.header_size, 7);
  EXPECT_TRUE(header.scrambled);
  EXPECT_EQ(header.key, 0x5A);
}

TEST(StringFileFormat, AWrittenRecordReadsBackAsItsText) {
  // Key 0 takes the plain header and 0x5A the scrambled one. Each time "Hello" is padded to the
  // full 8 bytes, and the text must come back without its padding.
  for (const uint8_t key : {uint8_t{0}, uint8_t{0x5A}}) {
    const std::string bytes = string_header_bytes(8, key);
    const StringHeader header = header_of(bytes);
    const std::string record = string_record_bytes("Hello", 8, key);
    ASSERT_EQ(record.size(), 8u);
    EXPECT_EQ(record_text(record, header), "Hello");
  }
}

TEST(StringFileFormat, AByteDecodingToNulEndsTheText) {
  const StringHeader header = header_of(string_header_bytes(8, 0x41));
  // With key 0x41, 0x20 decodes to 0x61, "a", and 0x41 decodes to NUL. The third byte would give
  // another "a", so it shows that reading stops at the NUL.
  EXPECT_EQ(record_text(std::string("\x20\x41\x20", 3), header), "a");
}

TEST(StringFileFormat, TextNStartsBehindTheHeaderAndTheRecordsBeforeIt) {
  const StringHeader header = header_of(string_header_bytes(10, 0));
  EXPECT_EQ(text_offset(header, 1), 3);
  // Texts are numbered from 1, so three records lie before text 4: 3 + 3 * 10 = 33.
  EXPECT_EQ(text_offset(header, 4), 33);
}

}  // namespace

}  // namespace records
