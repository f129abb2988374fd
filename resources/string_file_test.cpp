// The string file: headers plain and scrambled, counting whole records,
// numbers outside the file, texts that fill their records, texts that outlive
// the next read, paths, and files that open without any text.

#include "resources/string_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/bbs_fixture.h"

namespace resources {

using records::count_texts;
using records::parse_string_header;
using records::StringHeader;

namespace {

using namespace std::literals;

// Builds string files byte by byte, opens them through StringFile and compares the texts that come
// back. The helper string_file lays out a header and fixed-length records; open_bytes writes them
// to a temporary directory and opens them in a chosen slot. Slots and the text buffer belong to
// the process, not to the StringFile object, so the path and header that a test leaves in a slot
// stay until the next open of that slot clears them. The last tests call the header parser and the
// record count directly, without a file.
constexpr char NAME[] = "KEL.STR";

// The bytes of a string file: plain header unless a key is given.
std::string string_file(const std::vector<std::string>& texts, int record_length, int key = 0) {
  // A plain header is 3 bytes, two of 0xFF and the record length; a scrambled one is 7, with the
  // length and the key at offsets 4 and 5. The s suffix keeps the NUL bytes, at which a plain
  // literal would end.
  std::string bytes = key == 0 ? "\xFF\xFF"s + static_cast<char>(record_length)
                               : "\x00\xFF\xFF\x00"s + static_cast<char>(record_length) +
                                     static_cast<char>(key) + '\0';
  for (const std::string& text : texts) {
    std::string record(static_cast<std::size_t>(record_length), '\0');
    // Text beyond the record length is cut. Only text bytes are combined with the key; the padding
    // stays raw NUL, and a scrambled text is expected to end there as well.
    for (std::size_t i = 0; i < text.size() && i < record.size(); ++i)
      record[i] = static_cast<char>(text[i] ^ key);
    bytes += record;
  }
  return bytes;
}

class StringFileTest : public ::testing::Test {
 protected:
  // Opens `bytes` as the file of `file`'s slot.
  bool open_bytes(StringFile& file, int16_t slot, const std::string& bytes,
                  const char* name = NAME) {
    EXPECT_TRUE(fixture::write_file(dir.path() + "/" + name, bytes));
    return file.open(slot, dir.path().c_str(), name);
  }

  fixture::TempDir dir;
};

struct HeaderKind {
  const char* name;
  int key;
};

class BothHeaders : public StringFileTest, public ::testing::WithParamInterface<HeaderKind> {};

TEST_P(BothHeaders, GivesEachTextAndNothingOutsideTheFile) {
  StringFile file;
  ASSERT_TRUE(open_bytes(file, 1, string_file({"First", "", "Third", "Last"}, 20, GetParam().key)));
  EXPECT_EQ(file.slot, 1);
  EXPECT_EQ(file.text(1), "First");
  EXPECT_EQ(file.text(2), "");
  EXPECT_EQ(file.text(3), "Third");
  EXPECT_EQ(file.text(4), "Last");
  EXPECT_EQ(StringFile::read_text(1, 3), "Third");
  // Numbers below 1 are refused before the slot is used; 5 is the first beyond the four records,
  // and -32768 and 32767 are the limits of int16_t.
  for (const int16_t n : {int16_t{0}, int16_t{-1}, int16_t{-32768}, int16_t{5}, int16_t{32767}}) {
    EXPECT_EQ(file.text(n), "") << "text " << n;
  }
}

// The length byte is read as signed, so 127 is the longest record there can be.
TEST_P(BothHeaders, TextFillingItsRecordEndsWithTheRecord) {
  StringFile longer;
  ASSERT_TRUE(
      open_bytes(longer, 2, string_file({std::string(127, 'Z')}, 127, GetParam().key), "LONG.STR"));
  EXPECT_EQ(std::string(longer.text(1)), std::string(127, 'Z'));
  // After a longer text, a full short record must still come back terminated.
  StringFile file;
  ASSERT_TRUE(open_bytes(file, 3, string_file({"ABCDEFGH", "IJKL"}, 8, GetParam().key)));
  // The slots share one text_buffer, which held 127 Z's before this read; the NUL that read_record
  // puts at index 8 ends the text.
  EXPECT_EQ(file.text(1), "ABCDEFGH");
}

// The key 0xC4 has its top bit set, so the scrambled letters are negative where char is signed.
INSTANTIATE_TEST_SUITE_P(StringFile, BothHeaders,
                         ::testing::Values(HeaderKind{"plain", 0}, HeaderKind{"scrambled", 0x5B},
                                           HeaderKind{"scrambled_high_key", 0xC4}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(StringFileTest, CountsWholeRecordsOnly) {
  std::vector<std::string> texts;
  for (int n = 1; n <= 45; ++n) texts.push_back("Text " + std::to_string(n));
  const std::string whole = string_file(texts, 100);
  ASSERT_EQ(whole.size(), 3u + 45u * 100u);
  // The partial record is not empty, so counting it would show.
  for (const std::string& tail : {""s, "Partial"s + std::string(43, 'p')}) {
    StringFile file;
    ASSERT_TRUE(open_bytes(file, 1, whole + tail));
    EXPECT_EQ(file.text(45), "Text 45");
    // Record 46 would start at 3 + 45 * 100 = 4503, exactly where the 50-byte tail lies; half a
    // record does not count.
    EXPECT_EQ(file.text(46), "") << "with " << tail.size() << " bytes more";
  }
}

TEST_F(StringFileTest, ScrambledTextEndsAtAByteEqualToTheKey) {
  constexpr char KEY = 0x21;
  std::string record = "AB"s;
  for (char& c : record) c = static_cast<char>(c ^ KEY);
  record += KEY;  // decodes to NUL
  record += static_cast<char>('C' ^ KEY);
  record.resize(10, '\0');
  StringFile file;
  ASSERT_TRUE(open_bytes(file, 1, "\x00\xFF\xFF\x00\x0A"s + KEY + '\0' + record));
  EXPECT_EQ(file.text(1), "AB");
}

TEST_F(StringFileTest, EveryReadIsATextOfItsOwn) {
  StringFile file;
  ASSERT_TRUE(open_bytes(file, 1, string_file({"One", "Two"}, 10)));
  // Both reads go through the same buffer, so the first text survives the second read only because
  // text returns a std::string with its own copy.
  const std::string first = file.text(1);
  const std::string second = file.text(2);
  EXPECT_EQ(first, "One");
  EXPECT_EQ(second, "Two");
}

TEST_F(StringFileTest, SlotZeroKeepsItsFileOpenOtherSlotsReopen) {
  const std::string bytes = string_file({"One", "Two"}, 10);
  StringFile kept;
  StringFile reopened;
  ASSERT_TRUE(open_bytes(kept, 0, bytes, "KEPT.STR"));
  ASSERT_TRUE(open_bytes(reopened, 4, bytes, "OTHER.STR"));
  // open closes the file again once it has the header, so this read is what leaves slot 0's file
  // open; it has to come before the removal.
  ASSERT_EQ(kept.text(1), "One");
  ASSERT_EQ(reopened.text(1), "One");
  // On POSIX systems a removed file stays readable through a handle that is already open.
  ASSERT_EQ(std::remove((dir.path() + "/KEPT.STR").c_str()), 0);
  ASSERT_EQ(std::remove((dir.path() + "/OTHER.STR").c_str()), 0);
  // The open file of slot 0 still has its records; slot 4 cannot reopen its file.
  EXPECT_EQ(kept.text(2), "Two");
  EXPECT_EQ(reopened.text(2), "");
}

TEST_F(StringFileTest, PathIsDirectoryBackslashName) {
  StringFile file;
  const std::string bytes = string_file({"One"}, 10);
  ASSERT_TRUE(fixture::write_file(dir.path() + "/" + NAME, bytes));
  ASSERT_TRUE(file.open(5, dir.path().c_str(), NAME));
  // Copied into a string because slot_path points into the slot, whose path the next open
  // rewrites.
  const std::string without = StringFile::slot_path(5);
  ASSERT_TRUE(file.open(5, (dir.path() + "\\").c_str(), NAME));
  EXPECT_EQ(StringFile::slot_path(5), without);
  EXPECT_EQ(without, dir.path() + "\\" + NAME);
  EXPECT_EQ(file.text(1), "One");
}

TEST_F(StringFileTest, EmptyDirectoryLeavesTheBareName) {
  ASSERT_TRUE(fixture::write_file(dir.path() + "/" + NAME, string_file({"One"}, 10)));
  // The directory is already part of the name here; a separator put before it would change the
  // path.
  const std::string name = dir.path() + "/" + NAME;
  for (const char* directory : {"", static_cast<const char*>(nullptr)}) {
    StringFile file;
    ASSERT_TRUE(file.open(6, directory, name.c_str()));
    EXPECT_EQ(StringFile::slot_path(6), name);
    EXPECT_EQ(file.text(1), "One");
  }
}

TEST_F(StringFileTest, FailedOpenClearsTheSlotAndKeepsTheObjectsSlot) {
  StringFile file;
  ASSERT_TRUE(open_bytes(file, 7, string_file({"One"}, 10)));
  ASSERT_EQ(StringFile::read_text(7, 1), "One");
  // open clears the slot before it tries the new file and sets the object's slot only on success,
  // so slot 7 ends up empty but still selected.
  EXPECT_FALSE(file.open(7, dir.path().c_str(), "MISSING.STR"));
  EXPECT_EQ(file.slot, 7);
  EXPECT_STREQ(StringFile::slot_path(7), "");
  EXPECT_EQ(file.text(1), "");

  for (const int16_t slot : {int16_t{-1}, int16_t{10}}) {
    EXPECT_FALSE(file.open(slot, dir.path().c_str(), NAME));
    EXPECT_EQ(file.slot, 7);
    EXPECT_EQ(StringFile::read_text(slot, 1), "");
  }
}

TEST_F(StringFileTest, PathLongerThan255CharactersFailsTheOpen) {
  // Directories whose paths with "\\KEL.STR" come to 255 and 256 characters.
  const std::size_t name_room = 1 + std::strlen(NAME);
  // Keeps the unsigned subtraction below from wrapping, so the run of d's has a sensible length.
  ASSERT_LT(dir.path().size() + 1 + name_room, 200u);
  const std::string at_limit =
      dir.path() + "/" + std::string(255 - name_room - dir.path().size() - 1, 'd');
  const std::string beyond = at_limit + "d";
  for (const std::string& directory : {at_limit, beyond}) {
    ASSERT_TRUE(std::filesystem::create_directory(directory));
    ASSERT_TRUE(fixture::write_file(directory + "/" + NAME, string_file({"One"}, 10)));
  }
  StringFile file;
  // The path buffer has 256 bytes including the NUL: 247 + 8 = 255 characters fit, 248 + 8 = 256
  // do not.
  ASSERT_TRUE(file.open(8, at_limit.c_str(), NAME));
  EXPECT_EQ(std::strlen(StringFile::slot_path(8)), 255u);
  EXPECT_EQ(file.text(1), "One");
  EXPECT_FALSE(file.open(8, beyond.c_str(), NAME));
  // The failed open has also cleared the good path that the slot held just before.
  EXPECT_EQ(StringFile::read_text(8, 1), "");
}

struct TextlessCase {
  const char* name;
  std::string bytes;
};

class TextlessFile : public StringFileTest, public ::testing::WithParamInterface<TextlessCase> {};

// Such files open, but no text can be had from them.
TEST_P(TextlessFile, OpensAndHoldsNoText) {
  StringFile file;
  // The open succeeds without a usable header; the text count is then 0, so the reads below give
  // the empty text.
  ASSERT_TRUE(open_bytes(file, 9, GetParam().bytes));
  for (int16_t n = 1; n <= 3; ++n) EXPECT_EQ(file.text(n), "") << "text " << n;
}

// As signed bytes the lengths 0x80, 0xFF and 0xC8 become -128, -1 and -56, so no record is counted
// although 300 bytes follow. two_bytes and scrambled_header_cut_short are each one byte short of a
// whole header.
INSTANTIATE_TEST_SUITE_P(
    StringFile, TextlessFile,
    ::testing::Values(TextlessCase{"empty", ""}, TextlessCase{"two_bytes", "\xFF\xFF"},
                      TextlessCase{"scrambled_mark_without_second",
                                   "\x00\xFF\x41\x41\x05"s + "AAAAAAAAAA"},
                      TextlessCase{"scrambled_header_cut_short", "\x00\xFF\xFF\x00\x05\x01"s},
                      TextlessCase{"record_length_0", "\xFF\xFF\x00"s + "Text one"},
                      TextlessCase{"record_length_128", "\xFF\xFF\x80"s + std::string(300, 'A')},
                      TextlessCase{"record_length_255", "\xFF\xFF\xFF"s + std::string(300, 'A')},
                      TextlessCase{"scrambled_record_length_200",
                                   "\x00\xFF\xFF\x00\xC8\x01\x00"s + std::string(300, 'A')}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(StringHeaderBytes, ReadsRecordLengthKeyAndSize) {
  // The first two bytes of a plain header need not be 0xFF, as the second case shows. The six-byte
  // scrambled header is too short and gives all zeros, and 0x90 gives 144 - 256 = -112.
  const struct {
    std::string bytes;
    int32_t record_length, header_size;
    uint8_t scrambled, key;
  } cases[] = {
      {"\xFF\xFF\x64"s, 100, 3, 0, 0},
      {"\x12\x34\x7F"s, 127, 3, 0, 0},
      {"\x00\xFF\xFF\x00\x40\xA5\x00"s, 64, 7, 1, 0xA5},
      {"\x00\xFF\xFF\x00\x40\xA5"s, 0, 0, 0, 0},
      {"\xFF\xFF\x90"s, -112, 3, 0, 0},
      {"\xFF"s, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto header =
        parse_string_header(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(header.record_length, c.record_length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(header.header_size, c.header_size) << testing::PrintToString(c.bytes);
    EXPECT_EQ(header.scrambled, c.scrambled);
    EXPECT_EQ(header.key, c.key);
  }
}

TEST(StringHeaderBytes, CountsOnlyRecordsThatFit) {
  StringHeader header;
  header.header_size = 3;
  header.record_length = 100;
  EXPECT_EQ(count_texts(header, 3 + 4500), 45);
  // The 99 bytes after record 45 are one short of another record.
  EXPECT_EQ(count_texts(header, 3 + 4599), 45);
  EXPECT_EQ(count_texts(header, 2), 0);
  // About 11 thousand million records would fit in 2^40 bytes; the count is capped at the largest
  // int32_t instead of wrapping.
  EXPECT_EQ(count_texts(header, int64_t{1} << 40), INT32_MAX);
  header.record_length = -100;
  EXPECT_EQ(count_texts(header, 3 + 4500), 0);
}

}  // namespace

}  // namespace resources
