// The fields of the BBS's files read within their widths, and the sysop's
// record of USER.LST.

#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "records/bbs_path.h"
#include "testing/bbs_fixture.h"

namespace app {

using records::DIRECTORY_FIELD_SIZE;
using records::field_text;
using records::SYSOP_USER_NUMBER;
using records::UserRecord;

namespace {

TEST(FieldText, ReadsWithinTheFieldWidth) {
  // Exactly eight characters and no terminator: the width alone must end the text. In the second
  // text the zero byte ends it at "AB", although more letters follow.
  char field[8];
  std::memcpy(field, "ABCDEFGH", 8);
  EXPECT_EQ(field_text(field, 8), "ABCDEFGH");
  std::memcpy(field, "AB\0DEFGH", 8);
  EXPECT_EQ(field_text(field, 8), "AB");
  EXPECT_EQ(field_text(field, 0), "");
}

TEST(FieldText, DirectoryFieldsWithoutTerminatorStopAtTheirEnd) {
  Program program;
  // Fills both fields to the last byte. The program's json_settings name no directories, so
  // gfiles_dir and data_dir fall back to these fields.
  std::memset(program.bbs_config.gfiles_dir, 'G', sizeof program.bbs_config.gfiles_dir);
  std::memset(program.bbs_config.data_dir, 'D', sizeof program.bbs_config.data_dir);
  // The bytes after data_dir are not text of it either.
  program.bbs_config.reserved_285[0] = 'X';
  EXPECT_EQ(gfiles_dir(program), std::string(DIRECTORY_FIELD_SIZE, 'G'));
  EXPECT_EQ(data_dir(program), std::string(DIRECTORY_FIELD_SIZE, 'D'));
}

class UserList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    // The directory is used as a prefix for file names, hence the closing slash. The copy has no
    // terminator and relies on the zero bytes of the fresh record.
    const std::string prefix = dir_.path() + "/";
    std::memcpy(program_.bbs_config.data_dir, prefix.data(), prefix.size());
  }
  // Record n of the list holds bytes of value n + 1.
  void write_records(int16_t length, int count) {
    // The reader takes the spacing of the records from here, so it must match the file written
    // below.
    program_.bbs_config.user_record_length = length;
    std::string bytes;
    for (int n = 0; n < count; ++n)
      bytes += std::string(static_cast<std::size_t>(length), static_cast<char>(n + 1));
    ASSERT_TRUE(fixture::write_file(dir_.path() + "/USER.LST", bytes));
  }
  fixture::TempDir dir_;
  Program program_;
};

TEST_F(UserList, ReadsRecordNAtItsOffsetWithinTheBuffer) {
  struct Case {
    int16_t length;
    int records;
    std::size_t filled;  // bytes of the buffer that get record 1
  };
  // Record 1 starts at 1 x length. With 700 it fills 700 bytes of the buffer, with 2000 it is cut
  // to the buffer's 1024. With a single record in the file the offset is at its end: nothing is
  // read, yet the result is true because the file was opened.
  for (const Case& c : {Case{700, 3, 700}, Case{1024, 2, 1024}, Case{2000, 3, 1024},
                        Case{700, 1, 0}, Case{1024, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.length << " x " << c.records);
    write_records(c.length, c.records);
    UserRecord buffer;
    std::memset(&buffer, 0xEE, sizeof buffer);
    EXPECT_TRUE(read_user_record(program_, SYSOP_USER_NUMBER, buffer));
    const auto* bytes = reinterpret_cast<const uint8_t*>(&buffer);
    for (std::size_t i = 0; i < sizeof buffer; ++i) {
      ASSERT_EQ(bytes[i], i < c.filled ? 2 : 0xEE) << "byte " << i;
    }
  }
}

TEST_F(UserList, ShortLastRecordIsReadAsFarAsTheFileGoes) {
  write_records(1024, 1);
  // Replaces the list just written, whose call was needed for the record length, by one whose
  // record 1 has only 600 bytes.
  ASSERT_TRUE(fixture::write_file(dir_.path() + "/USER.LST",
                                  std::string(1024, '\1') + std::string(600, '\2')));
  UserRecord buffer;
  std::memset(&buffer, 0xEE, sizeof buffer);
  EXPECT_TRUE(read_user_record(program_, 1, buffer));
  EXPECT_EQ(buffer.colors[0], 2);          // offset 587, within the 600 bytes
  EXPECT_EQ(buffer.mono_colors[3], 0xEE);  // offset 600, beyond the file
}

TEST_F(UserList, ImpossibleRecordLengthReadsNothing) {
  for (const int16_t length : {int16_t{0}, int16_t{-1}, int16_t{-1024}}) {
    SCOPED_TRACE(length);
    // The file holds sevens throughout, so a byte read in spite of the length would show in the
    // zeroed buffer. True only says that the list was opened.
    ASSERT_TRUE(fixture::write_file(dir_.path() + "/USER.LST", std::string(4096, '\7')));
    program_.bbs_config.user_record_length = length;
    UserRecord buffer{};
    EXPECT_TRUE(read_user_record(program_, 1, buffer));
    EXPECT_EQ(buffer.colors[0], 0);
  }
}

TEST_F(UserList, MissingListReportsOne) {
  program_.bbs_config.user_record_length = 1024;
  UserRecord buffer{};
  // On false, load_configuration turns on SET_OWN_COLORS, so the colours come from the settings.
  EXPECT_FALSE(read_user_record(program_, 1, buffer));
}

}  // namespace

}  // namespace app
