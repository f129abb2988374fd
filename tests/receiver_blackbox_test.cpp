// kelrecv as the network software starts it: one argument, the path of the
// message file, whose last ten characters are its name.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "packet/packet.h"
#include "testing/bbs_fixture.h"
#include "testing/test_host.h"
#include "testing/test_message.h"

using packet::MINOR_BBSLIST;
using packet::MINOR_CONNECT;
using packet::MINOR_SUBS;

namespace {

const std::string RECEIVED_LINE = "KEL: Network update recived\n";

fixture::RunResult run_kelrecv(const std::vector<std::string>& args, const std::string& cwd) {
  return fixture::run_program(fixture::program_path("kelrecv"), args, cwd, "");
}

class ReceiverProgramTest : public testing::Test {
 protected:
  fixture::TempDir root_;
};

TEST_F(ReceiverProgramTest, ReceivesOnceAndFindsNothingTheSecondTime) {
  const std::string net_dir = root_.path() + "/net/";
  ASSERT_TRUE(std::filesystem::create_directories(net_dir));
  const std::string message = net_dir + "abcdefghij";
  const std::string body = test_message::pattern(4321);
  ASSERT_TRUE(fixture::write_file(message, test_message::make(MINOR_SUBS, body)));

  const auto first = run_kelrecv({message}, root_.path());
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.out, RECEIVED_LINE);
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(fixture::read_file(net_dir + "subs.lst"), body);
  EXPECT_FALSE(std::filesystem::exists(message));

  const auto second = run_kelrecv({message}, root_.path());
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(fixture::read_file(net_dir + "subs.lst"), body);
}

// The directory part goes through the DOS path rules: backslashes and any
// case; a bare ten-character name is in the current directory.
TEST_F(ReceiverProgramTest, OutputGoesToTheMessageFilesDirectory) {
  ASSERT_TRUE(std::filesystem::create_directories(root_.path() + "/NETS/WWIVNET"));
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string message_file;  // on the host, under the root
    std::string output_file;
  } cases[] = {
      {"ten characters", {"0123456789"}, "0123456789", "connect.net"},
      {"DOS prefix",
       {"nets\\wwivnet\\msg0000001"},
       "NETS/WWIVNET/msg0000001",
       "NETS/WWIVNET/connect.net"},
      {"further arguments ignored", {"0123456789", "more"}, "0123456789", "connect.net"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string body = std::string("nodes of ") + c.what;
    ASSERT_TRUE(fixture::write_file(root_.path() + "/" + c.message_file,
                                    test_message::make(MINOR_CONNECT, body)));
    const auto run = run_kelrecv(c.args, root_.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, RECEIVED_LINE);
    EXPECT_EQ(fixture::read_file(root_.path() + "/" + c.output_file), body);
    EXPECT_FALSE(std::filesystem::exists(root_.path() + "/" + c.message_file));
  }
}

TEST_F(ReceiverProgramTest, EndsWithExitCodeOneWhenNothingWasWritten) {
  ASSERT_TRUE(fixture::write_file(root_.path() + "/shortmsg01", "too short"));
  ASSERT_TRUE(fixture::write_file(root_.path() + "/bbslist.net", "older list"));
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool says_why;
  } cases[] = {
      {"no such message", {"missing001"}, false},
      {"message shorter than its header", {"shortmsg01"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = run_kelrecv(c.args, root_.path());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(!run.err.empty(), c.says_why) << run.err;
  }
  EXPECT_EQ(fixture::read_file(root_.path() + "/shortmsg01"), "too short");
  EXPECT_EQ(fixture::read_file(root_.path() + "/bbslist.net"), "older list");
}

// Started by hand without the message path: the usage on standard error and
// exit code 2, as a wrong command line of the other programs.
TEST_F(ReceiverProgramTest, WithoutAnArgumentGivesItsUsage) {
  ASSERT_TRUE(fixture::write_file(root_.path() + "/bbslist.net", "older list"));
  const auto run = run_kelrecv({}, root_.path());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("Usage: kelrecv MESSAGE-FILE\n", 0), 0u) << run.err;
  EXPECT_EQ(fixture::read_file(root_.path() + "/bbslist.net"), "older list");
}

// The output file cannot be made: the directory is read-only, or a directory
// stands at the output name (which root meets too). The message then stays
// for another try.
TEST_F(ReceiverProgramTest, KeepsTheMessageWhenTheOutputCannotBeCreated) {
  const std::string message = test_message::make(MINOR_BBSLIST, "list");
  for (const bool read_only : {true, false}) {
    SCOPED_TRACE(read_only ? "read-only directory" : "directory at the output name");
    // Root writes into a read-only directory, and on Windows anyone does.
    if (read_only && !test_host::unix_permissions_enforced()) continue;
    const std::string dir = root_.path() + (read_only ? "/locked/" : "/blocked/");
    ASSERT_TRUE(std::filesystem::create_directories(dir));
    ASSERT_TRUE(fixture::write_file(dir + "lockedmsg1", message));
    if (read_only) {
      ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    } else {
      ASSERT_TRUE(std::filesystem::create_directory(dir + "BBSLIST.NET"));
    }
    const auto run = run_kelrecv({dir + "lockedmsg1"}, root_.path());
    if (read_only) ::chmod(dir.c_str(), 0755);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, RECEIVED_LINE);
    EXPECT_EQ(fixture::read_file(dir + "lockedmsg1"), message);
    EXPECT_FALSE(std::filesystem::is_regular_file(dir + "bbslist.net"));
  }
}

}  // namespace
