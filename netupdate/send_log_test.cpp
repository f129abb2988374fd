// The lines of kel.log and their appending.

#include "netupdate/send_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/dos_file.h"
#include "testing/bbs_fixture.h"

namespace netupdate {

namespace {

// A fixed time keeps the expected lines constant. tm counts years from 1900 and months from 0, so
// 11 is December; the one-digit hour, minute and second show that each is padded to two digits.
std::tm christmas_morning() {
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 11;
  time.tm_mday = 25;
  time.tm_hour = 3;
  time.tm_min = 5;
  time.tm_sec = 9;
  return time;
}

// Fills in what went out on a copy of the given outcome, so the same helper serves sent, skipped
// and failed cases. Problems and reason stay as the outcome brought them.
SendOutcome with(SendOutcome outcome, std::vector<std::string> files, std::size_t nodes,
                 uint64_t bytes, std::vector<std::string> pending = {}) {
  outcome.files = std::move(files);
  outcome.nodes = nodes;
  outcome.bytes = bytes;
  outcome.pending_files = std::move(pending);
  return outcome;
}

SendOutcome sent() {
  SendOutcome outcome;
  outcome.result = SendResult::sent;
  return outcome;
}

SendOutcome changed(SendOutcome outcome, std::string changes) {
  outcome.changes = std::move(changes);
  return outcome;
}

// Compares whole lines, including the final line feed. The cases cover each result, singular and
// plural counts, one and two pending files, a failure after which a file still counts as sent, and
// a missing network name.
TEST(SendLogLine, SaysWhenWhereWhatAndWhatBecameOfIt) {
  struct Case {
    const char* network;
    const char* send;
    SendOutcome outcome;
    const char* line;
  };
  const Case cases[] = {
      {"WWIVnet", "full update", with(sent(), {"BBSLIST.NET", "CONNECT.NET"}, 4, 1386),
       "2026-12-25T03:05:09 WWIVnet full update: sent BBSLIST.NET CONNECT.NET to 4 nodes, 1386 "
       "bytes\n"},
      {"WWIVnet", "ping", with(sent(), {"ping"}, 1, 1, {"p1-k-3.net"}),
       "2026-12-25T03:05:09 WWIVnet ping: sent ping to 1 node, 1 byte, pending file p1-k-3.net\n"},
      {"WWIVnet", "full update",
       with(sent(), {"BBSLIST.NET", "CONNECT.NET"}, 3, 900, {"p1-k-0.net", "p1-k-1.net"}),
       "2026-12-25T03:05:09 WWIVnet full update: sent BBSLIST.NET CONNECT.NET to 3 nodes, 900 "
       "bytes, pending files p1-k-0.net p1-k-1.net\n"},
      {"WWIVnet", "full update", with(skipped_send("BBSLIST.NET cannot be read"), {}, 0, 0),
       "2026-12-25T03:05:09 WWIVnet full update: nothing sent (BBSLIST.NET cannot be read)\n"},
      {"WWIVnet", "SUBS.LST", SendOutcome{},
       "2026-12-25T03:05:09 WWIVnet SUBS.LST: nothing sent\n"},
      {"WWIVnet", "full update", refused_send("This is for network NCs only"),
       "2026-12-25T03:05:09 WWIVnet full update: refused (This is for network NCs only)\n"},
      {"WWIVnet", "FBACKHDR.NET", failed_send("P2.NET could not be written", "FBACKHDR.NET"),
       "2026-12-25T03:05:09 WWIVnet FBACKHDR.NET: failed (P2.NET could not be written: "
       "FBACKHDR.NET not sent)\n"},
      {"WWIVnet", "full update",
       with(notice_failed("P7.NET could not be written", "BBSLIST.NET"), {"BBSLIST.NET"}, 4, 300),
       "2026-12-25T03:05:09 WWIVnet full update: failed (P7.NET could not be written: no notice of "
       "BBSLIST.NET), sent BBSLIST.NET to 4 nodes, 300 bytes\n"},
      {"WWIVnet", "full update", unchanged_send(),
       "2026-12-25T03:05:09 WWIVnet full update: unchanged\n"},
      {"WWIVnet", "full update",
       changed(with(sent(), {"BBSLIST.NET"}, 4, 300), "1 node added (@9)"),
       "2026-12-25T03:05:09 WWIVnet full update: sent BBSLIST.NET to 4 nodes, 300 bytes; 1 node "
       "added (@9)\n"},
      {"Bad\nName\x1B\x7F", "ping", with(sent(), {"ping"}, 2, 28),
       "2026-12-25T03:05:09 Bad?Name?? ping: sent ping to 2 nodes, 28 bytes\n"},
      {"", "full update", refused_send("This is for network NCs only"),
       "2026-12-25T03:05:09 - full update: refused (This is for network NCs only)\n"},
      {"", "full update", refused_send("This is for network NCs only"),
       "2026-12-25T03:05:09 - full update: refused (This is for network NCs only)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(send_log_line(christmas_morning(), c.network, c.send, c.outcome), c.line);
  }
}

TEST(SendLogLine, TheClockGivesThisYear) {
  // Read before the call under test, so the difference below covers the time between the two
  // readings.
  const std::time_t now = std::time(nullptr);
  // Not const, because mktime takes a pointer to it and may adjust its fields.
  std::tm local = local_time_now();
  EXPECT_GE(local.tm_year + 1900, 2024);
  // Read back as local time, it is now (within the test's few seconds).
  EXPECT_LE(std::abs(std::difftime(std::mktime(&local), now)), 5.0);
}

// Gives each test a temporary directory with a DATA directory in it, and makes it the current one,
// so that the DOS prefix "DATA\\" leads there.
class SendLogFile : public testing::Test {
 protected:
  void SetUp() override {
    // Fatal checks: if one fails, the test body is not run, so no log is written into the
    // directory the tests were started from.
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    ASSERT_TRUE(std::filesystem::create_directory(dir_.path() + "/DATA"));
  }
  void TearDown() override {
    // The hook is set for the whole program, not for one file; left in place it would act on the
    // writes of later tests.
    dos::set_write_hook(nullptr);
    // Leaves the temporary directory before dir_ is destroyed, which happens only after TearDown.
    EXPECT_EQ(chdir(old_cwd_), 0);
  }

  fixture::TempDir dir_;
  char old_cwd_[PATH_MAX] = {};
};

TEST_F(SendLogFile, LinesGoBehindTheOlderOnesEachWithOneWrite) {
  int writes = 0;
  // The hook counts the writes and returns the full count, which lets each one through, as the
  // file's content at the end shows. A line written in pieces would raise the count above 2.
  dos::set_write_hook([&](const std::string&, std::size_t count) -> long {
    ++writes;
    return static_cast<long>(count);
  });
  EXPECT_TRUE(append_send_log("DATA\\", "first line\n"));
  EXPECT_TRUE(append_send_log("DATA\\", "second line\n"));
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(fixture::read_file(dir_.path() + "/DATA/kel.log"), "first line\nsecond line\n");
}

TEST_F(SendLogFile, AFailedWriteOrAMissingDirectoryIsSaid) {
  // A hook result of -1 stands for a write that fails outright.
  dos::set_write_hook([](const std::string&, std::size_t) -> long { return -1; });
  EXPECT_FALSE(append_send_log("DATA\\", "lost\n"));
  // One byte less than asked: for the 6 bytes of "short\n" the write reports 5, which
  // append_send_log must not take for success.
  dos::set_write_hook(
      [](const std::string&, std::size_t count) -> long { return static_cast<long>(count) - 1; });
  EXPECT_FALSE(append_send_log("DATA\\", "short\n"));
  // Without the hook, the last failure can come only from the missing directory.
  dos::set_write_hook(nullptr);
  EXPECT_FALSE(append_send_log("NO_SUCH_DIR\\", "nowhere\n"));
}

}  // namespace

}  // namespace netupdate
