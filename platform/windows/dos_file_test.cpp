// DOS paths and files on Windows, what the contract suite does not cover:
// drive paths as they stand, devices, renames to the same name in another
// case, and a replacement refused while another program holds the file.
#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "testing/bbs_fixture.h"
#include "testing/test_host.h"

namespace {

class WindowsFiles : public testing::Test {
 protected:
  // The directory as a DOS prefix with backslashes: "C:\...\kel-test-x\".
  std::string prefix() const {
    std::string text = dir_.path() + "\\";
    for (char& c : text) c = c == '/' ? '\\' : c;
    return text;
  }
  std::string content(const std::string& name) const {
    return fixture::read_file(dir_.path() + "/" + name).value_or("<missing>");
  }

  fixture::TempDir dir_;
};

TEST_F(WindowsFiles, ADrivePathIsUsedAsItStandsWithoutAnyMapping) {
  test_host::set_environment("KEL_DRIVE_C", nullptr);
  ASSERT_EQ(prefix().substr(1, 2), ":\\") << "the temporary directory is on a drive";
  ASSERT_TRUE(fixture::write_file(dir_.path() + "/CONFIG.DAT", std::string("bbs")));
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "CONFIG.DAT", dos::OpenMode::read_only));
  char bytes[3];
  EXPECT_EQ(file.read(bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 3), "bbs");
  EXPECT_EQ(dos::resolve_path("C:\\WWIV\\DATA\\CONFIG.KEL"), "C:/WWIV/DATA/CONFIG.KEL");
  EXPECT_EQ(dos::resolve_path("DATA\\USER.LST"), "DATA/USER.LST");
  EXPECT_EQ(dos::resolve_path(std::string("C:\\BBS\\\0junk", 12)), "C:/BBS/")
      << "the path ends at its first NUL";
}

TEST_F(WindowsFiles, DevicesAreNoFiles) {
  dos::File file;
  EXPECT_FALSE(file.open("NUL", dos::OpenMode::read_write));
}

// The rest of what renames promise is in the contract suite.
TEST_F(WindowsFiles, RenamesRefuseTheSameNameInAnotherCase) {
  const std::string from = dir_.path() + "/kel-1.tmp", to = dir_.path() + "/p0.net";
  ASSERT_TRUE(fixture::write_file(from, std::string("new")));
  ASSERT_TRUE(fixture::write_file(to, std::string("old")));
  // The system finds p0.net for P0.NET and refuses, and that must be reported as an existing
  // target rather than as a general failure. Both files keep their contents.
  EXPECT_EQ(dos::rename_no_replace(from, dir_.path() + "/P0.NET"), dos::RenameResult::target_exists)
      << "the same name in another case";
  EXPECT_EQ(content("p0.net"), "old");
  EXPECT_EQ(content("kel-1.tmp"), "new");
}

// A program that holds the old file open without letting it be deleted (as
// an editor or a virus scanner may) stops the replacement; both files stay
// as they were.
TEST_F(WindowsFiles, AReplacementThatAnotherProgramStopsLeavesTheOldFile) {
  const std::string from = dir_.path() + "/new.tmp", to = dir_.path() + "/CONFIG.KEL";
  ASSERT_TRUE(fixture::write_file(from, std::string("new settings")));
  ASSERT_TRUE(fixture::write_file(to, std::string("old settings")));
  const HANDLE held =
      ::CreateFileA(to.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(dos::replace_file(from, to));
  ::CloseHandle(held);
  EXPECT_EQ(content("CONFIG.KEL"), "old settings");
  EXPECT_EQ(content("new.tmp"), "new settings");
}

}  // namespace
