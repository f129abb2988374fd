// Pending files: their names, the first free number, leftovers of killed
// runs, and a failed write that leaves nothing behind.

#include "packet/pending_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "testing/bbs_fixture.h"
#include "testing/test_host.h"

namespace packet {

namespace {

TEST(PendingNames, NumbersAndTemporaryNamesAreReadBack) {
  EXPECT_EQ(pending_number("p1-k-0.net", 'k'), 0u);
  EXPECT_EQ(pending_number("P1-K-17.NET", 'k'), 17u);
  // Among these are an empty number, a leading zero, another letter, a wrong prefix, a wrong
  // ending and a sign; each must be refused, not read in part.
  for (const char* other : {"p1-k-.net", "p1-k-01.net", "p1-n-3.net", "p0-k-3.net",
                            "p1-k-3.net.tmp", "p1-k-x.net", "p2.net", "p1-k--1.net"})
    EXPECT_FALSE(pending_number(other, 'k').has_value()) << other;

  EXPECT_EQ(pending_temp_name(4242), "kel-pending-4242.tmp");
  EXPECT_EQ(pending_temp_pid("kel-pending-4242.tmp"), 4242);
  for (const char* other :
       {"kel-pending-.tmp", "kel-pending-12.net", "kel-pending-x.tmp", "kel-pending--5.tmp"})
    EXPECT_FALSE(pending_temp_pid(other).has_value()) << other;
}

TEST(PendingNames, FirstFreeNumberFillsTheFirstGap) {
  EXPECT_EQ(first_free_pending_number({}, 'k'), 0u);
  // 0 and 1 are taken, the latter in capitals, and p1-n-2.net belongs to another letter, so 2 is
  // the first gap although 3 is in use.
  EXPECT_EQ(
      first_free_pending_number({"p1-k-0.net", "P1-K-1.NET", "p1-k-3.net", "p1-n-2.net"}, 'k'), 2u);
  EXPECT_EQ(first_free_pending_number({"p1-k-4000000000.net"}, 'k'), 0u);
}

// Gives each test a fresh directory and clears the write hook afterwards. The hook set below
// refers to a local variable of its test, so it must not outlive it.
class PendingFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
  void TearDown() override { dos::set_write_hook(nullptr); }

  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      found.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(found.begin(), found.end());
    return found;
  }

  fixture::TempDir dir_;
};

TEST_F(PendingFileTest, EachWriteMakesTheNextFreeFileWhole) {
  // The network directory as stored: no trailing separator.
  const std::string directory = dir_.path();
  ASSERT_TRUE(fixture::write_file(dir_.path() + "/p1-k-1.net", "theirs"));
  // Only 1 is taken, so the first write gets 0; the second finds 0 and 1 taken and gets 2. It also
  // passes the directory with a trailing slash.
  EXPECT_EQ(write_pending_file(directory, {1, 2, 3}), "p1-k-0.net");
  EXPECT_EQ(write_pending_file(directory + "/", {4}), "p1-k-2.net");
  EXPECT_EQ(names(), (std::vector<std::string>{"p1-k-0.net", "p1-k-1.net", "p1-k-2.net"}));
  EXPECT_EQ(fixture::read_file(dir_.path() + "/p1-k-0.net"), std::string("\1\2\3"));
  EXPECT_EQ(fixture::read_file(dir_.path() + "/p1-k-1.net"), "theirs");
  EXPECT_EQ(fixture::read_file(dir_.path() + "/p1-k-2.net"), std::string("\4"));
}

TEST_F(PendingFileTest, FailedOrShortWriteLeavesNoFile) {
  // Against the 3 bytes to be written, these stand for an error, a short write and a write of
  // nothing.
  for (const long allowed : {-1L, 2L, 0L}) {
    SCOPED_TRACE(allowed);
    dos::set_write_hook([&](const std::string&, std::size_t) { return allowed; });
    EXPECT_FALSE(write_pending_file(dir_.path(), {1, 2, 3}).has_value());
    EXPECT_EQ(names(), std::vector<std::string>{});
  }
}

TEST_F(PendingFileTest, LeftoversOfEndedRunsGoThoseOfRunningOnesStay) {
  // One below the largest 32-bit int, so it still parses as a process id, while no running process
  // is expected to have it.
  const std::string ended = pending_temp_name(2147483646);
  const std::string running = pending_temp_name(test_host::other_running_process_id());
  for (const std::string& name : {ended, running, std::string("kel-pending-7.txt")})
    ASSERT_TRUE(fixture::write_file(dir_.path() + "/" + name, "x"));
  EXPECT_EQ(write_pending_file(dir_.path(), {9}), "p1-k-0.net");
  // The .txt file stays because its ending is not that of a temporary file, even though its start
  // matches.
  std::vector<std::string> kept = {"kel-pending-7.txt", running, "p1-k-0.net"};
  // The id of the running process differs from run to run, and with it the place of its name in
  // the order.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names(), kept);
}

TEST_F(PendingFileTest, MissingDirectoryWritesNothing) {
  EXPECT_FALSE(write_pending_file(dir_.path() + "/none", {1}).has_value());
  EXPECT_EQ(names(), std::vector<std::string>{});
}

TEST(RenameNoReplace, NeverReplacesAnEntry) {
  fixture::TempDir dir;
  const std::string from = dir.path() + "/from", to = dir.path() + "/to";
  ASSERT_TRUE(fixture::write_file(from, "new"));
  ASSERT_TRUE(fixture::write_file(to, "old"));
  EXPECT_EQ(dos::rename_no_replace(from, to), dos::RenameResult::target_exists);
  EXPECT_EQ(fixture::read_file(to), "old");
  ASSERT_TRUE(std::filesystem::remove(to));
  // A link to a missing target is still an entry, though a test that follows links would call the
  // name free. Where links cannot be made, this part is skipped.
  if (test_host::make_symbolic_link("/nonexistent", to)) {
    EXPECT_EQ(dos::rename_no_replace(from, to), dos::RenameResult::target_exists);
    ASSERT_TRUE(std::filesystem::remove(to));
  }
  // This also shows that the refused renames left the source in place.
  EXPECT_EQ(dos::rename_no_replace(from, to), dos::RenameResult::renamed);
  EXPECT_EQ(fixture::read_file(to), "new");
  EXPECT_FALSE(fixture::read_file(from).has_value());
  // `to` exists at this point, yet a missing source must report `failed`: on `target_exists` the
  // search for a free name would go on to the next number.
  EXPECT_EQ(dos::rename_no_replace(dir.path() + "/gone", to), dos::RenameResult::failed);
}

}  // namespace

}  // namespace packet
