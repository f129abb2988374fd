/*
 * Runs the file side of the tool against real files in a temporary directory that each test makes
 * for itself. find_round_files turns the directory into the paths of list, answers and backup, and
 * replace_list then writes through those paths. read_whole_file and entry_kind are called
 * directly, on the kinds of path they must tell apart.
 */
#include "tools/kelsubs/subs_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/dos_file.h"
#include "testing/bbs_fixture.h"
#include "testing/host_files.h"
#include "testing/test_host.h"

namespace subs {
namespace {

namespace fs = std::filesystem;

TEST(RoundFiles, MatchTheNamesOnDiskAndGiveNewOnesInLowerCase) {
  fixture::TempDir dir;
  ASSERT_TRUE(fixture::write_file(dir.path() + "/SUBS.LST", "x"));
  ASSERT_TRUE(fixture::write_file(dir.path() + "/Subs.Inf", "y"));
  const auto files = find_round_files(dir.path());
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ(files->list, dir.path() + "/SUBS.LST");
  EXPECT_EQ(files->answers, dir.path() + "/Subs.Inf");
  EXPECT_EQ(files->backup, dir.path() + "/subs.bak");
}

TEST(ReplaceList, KeepsTheOldListAsBackupAndLeavesNoTemporaryFile) {
  fixture::TempDir dir;
  ASSERT_TRUE(fixture::write_file(dir.path() + "/SUBS.LST", "old list\r\n"));
  ASSERT_TRUE(fixture::write_file(dir.path() + "/SUBS.BAK", "older list\r\n"));
  const auto files = find_round_files(dir.path());
  ASSERT_TRUE(files.has_value());
  std::string error;
  ASSERT_TRUE(replace_list(*files, std::string("old list\r\n"), "new list\r\n", error)) << error;
  EXPECT_EQ(fixture::read_file(dir.path() + "/SUBS.LST"), "new list\r\n");
  EXPECT_EQ(fixture::read_file(dir.path() + "/SUBS.BAK"), "old list\r\n");
  // Comparing the whole directory catches a leftover temporary file whatever its name, and a
  // second subs.bak made beside the existing SUBS.BAK.
  EXPECT_EQ(fixture::entry_names(dir.path()), (std::set<std::string>{"SUBS.BAK", "SUBS.LST"}));
}

TEST(ReplaceList, WithoutAnOldListWritesNoBackup) {
  fixture::TempDir dir;
  const auto files = find_round_files(dir.path());
  ASSERT_TRUE(files.has_value());
  std::string error;
  ASSERT_TRUE(replace_list(*files, std::nullopt, "first list\r\n", error)) << error;
  EXPECT_EQ(fixture::entry_names(dir.path()), (std::set<std::string>{"subs.lst"}));
}

// A full disk: the list stays as it was, and nothing of the attempt is left.
TEST(ReplaceList, AFailedWriteLeavesTheListAsItWas) {
  fixture::TempDir dir;
  ASSERT_TRUE(fixture::write_file(dir.path() + "/SUBS.LST", "old list\r\n"));
  const auto files = find_round_files(dir.path());
  ASSERT_TRUE(files.has_value());
  // The two ways a write falls short: -1 is an outright error, 3 a count below the 10 bytes of the
  // new list.
  for (const long allowed : {-1L, 3L}) {
    int writes = 0;
    dos::set_write_hook([&](const std::string&, std::size_t count) {
      // The first write of a pass reports its full count and the second is cut down, so the
      // failure comes with the replacement already under way.
      return ++writes == 2 ? allowed : static_cast<long>(count);
    });
    std::string error;
    // EXPECT, not ASSERT: an early return would leave the hook installed, holding references to
    // locals that are gone.
    EXPECT_FALSE(replace_list(*files, std::string("old list\r\n"), "new list\r\n", error));
    dos::set_write_hook(nullptr);
    EXPECT_NE(error, "");
    EXPECT_EQ(fixture::read_file(dir.path() + "/SUBS.LST"), "old list\r\n");
    EXPECT_EQ(fixture::entry_names(dir.path()), (std::set<std::string>{"SUBS.LST"}));
  }
}

TEST(ReadWholeFile, RefusesAFileOver16Megabytes) {
  fixture::TempDir dir;
  const std::string path = dir.path() + "/SUBS.INF";
  ASSERT_TRUE(fixture::write_file(path, ""));
  // Resizing grows the file without a buffer of that size. One byte over the limit is the smallest
  // size refused; the limit itself must still pass.
  fs::resize_file(path, MAX_INPUT_SIZE + 1);
  std::string content;
  EXPECT_EQ(read_whole_file(path, content), ReadStatus::too_large);
  fs::resize_file(path, MAX_INPUT_SIZE);
  EXPECT_EQ(read_whole_file(path, content), ReadStatus::ok);
  EXPECT_EQ(content.size(), MAX_INPUT_SIZE);
  EXPECT_EQ(read_whole_file(dir.path() + "/none", content), ReadStatus::missing);
}

TEST(EntryKind, TellsALinkFromAFile) {
  fixture::TempDir dir;
  ASSERT_TRUE(fixture::write_file(dir.path() + "/target", "x"));
  if (!test_host::make_symbolic_link("target", dir.path() + "/link"))
    GTEST_SKIP() << "symbolic links cannot be made here";
  EXPECT_EQ(entry_kind(dir.path() + "/target"), EntryKind::regular);
  // The link leads to an existing regular file, so this result needs the link itself to be
  // examined, not its target.
  EXPECT_EQ(entry_kind(dir.path() + "/link"), EntryKind::symbolic_link);
  EXPECT_EQ(entry_kind(dir.path() + "/none"), EntryKind::missing);
  EXPECT_EQ(entry_kind(dir.path()), EntryKind::other);
}

}  // namespace
}  // namespace subs
