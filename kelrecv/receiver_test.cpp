/*
 * Runs receive_update() on message files in a temporary directory and checks what is left there
 * afterwards: the exit code, both output streams, the output file and the message. A test stores a
 * message with put_message(), runs it through receive(), which captures the streams, and then
 * compares names() and content(). The third argument of test_message::make() sets the header's
 * length apart from the body's real size, so that short, long and impossible lengths can be built.
 * The write hook is set outside the fixture object, so it has to be cleared after use.
 */
#include "kelrecv/receiver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "packet/packet.h"
#include "platform/dos_file.h"
#include "testing/bbs_fixture.h"
#include "testing/test_message.h"

using packet::MAX_UPDATE_BODY;
using packet::MINOR_BBSLIST;
using packet::MINOR_CONNECT;
using packet::MINOR_FBACKHDR;
using packet::MINOR_SUBS;
using packet::update_file_name;

namespace {

const std::string RECEIVED_LINE = "KEL: Network update recived\n";

using test_message::pattern;

struct Outcome {
  int exit_code;
  std::string out;
  std::string err;
};

class ReceiverTest : public testing::Test {
 protected:
  // Clears the hook even when a test ends early, so that a later test's writes are not affected.
  void TearDown() override { dos::set_write_hook(nullptr); }

  std::string in_dir(const std::string& name) const { return dir_.path() + "/" + name; }
  bool exists(const std::string& name) const {
    // symlink_status() does not follow a link, so a link whose target is gone still counts as
    // existing.
    return std::filesystem::exists(std::filesystem::symlink_status(in_dir(name)));
  }
  bool put_message(const std::string& content) const {
    return fixture::write_file(message_, content);
  }
  // Ends both captures before returning, so a test may call it repeatedly; a capture left open
  // would make the next one fail.
  Outcome receive(const char* argument) const {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = receive_update(argument);
    std::string out = testing::internal::GetCapturedStdout();
    return {code, out, testing::internal::GetCapturedStderr()};
  }
  Outcome receive() const { return receive(message_.c_str()); }
  // Comparing the whole set shows in one check that the output is there, the message is gone and
  // no stray file was left.
  std::set<std::string> names() const {
    std::set<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      result.insert(entry.path().filename().string());
    return result;
  }
  // The marker keeps a missing file apart from an empty one, which is the right result for a
  // message with an empty body.
  std::string content(const std::string& name) const {
    return fixture::read_file(in_dir(name)).value_or("<missing>");
  }

  fixture::TempDir dir_;
  // Must be declared after dir_, whose path in_dir() uses during initialization. The name has
  // exactly the ten characters that receive_update() cuts off to find the directory.
  const std::string message_ = in_dir("a1b2c3d4.0");
};

TEST(UpdateFileName, ChoosesTheFileByMinorType) {
  const struct {
    uint16_t minor_type;
    const char* name;
  } cases[] = {{1, "BBSLIST.NET"}, {2, "CONNECT.NET"}, {3, "SUBS.LST"},    {5, "FBACKHDR.NET"},
               {0, "ERROR.TXT"},   {4, "ERROR.TXT"},   {255, "ERROR.TXT"}, {0xFFFF, "ERROR.TXT"}};
  for (const auto& c : cases) EXPECT_STREQ(update_file_name(c.minor_type), c.name) << c.minor_type;
}

// A new output file gets its name in lower case, beside the message.
TEST_F(ReceiverTest, WritesTheBodyUnderItsNameAndDeletesTheMessage) {
  const struct {
    uint16_t minor_type;
    const char* file;
  } cases[] = {{1, "bbslist.net"}, {2, "connect.net"}, {3, "subs.lst"},   {5, "fbackhdr.net"},
               {4, "error.txt"},   {0, "error.txt"},   {255, "error.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The length differs with the type (1001 bytes for type 1, 1255 for type 255), so a file left
    // by another case could not pass for this one.
    const std::string body = pattern(1000 + c.minor_type);
    ASSERT_TRUE(put_message(test_message::make(c.minor_type, body)));
    const Outcome run = receive();
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, RECEIVED_LINE);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(content(c.file), body);
    EXPECT_EQ(names(), std::set<std::string>{c.file});
    // Three of the cases write error.txt, and names() expects a single file, so each case has to
    // start from an empty directory.
    std::filesystem::remove(in_dir(c.file));
  }
}

TEST_F(ReceiverTest, BodySizesFromEmptyToTheLargest) {
  // The largest body is 30,000 bytes, which with the 98-byte header makes the longest accepted
  // message, 30,098.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{MAX_UPDATE_BODY}}) {
    SCOPED_TRACE(size);
    const std::string body = pattern(size);
    ASSERT_TRUE(put_message(test_message::make(MINOR_SUBS, body)));
    EXPECT_EQ(receive().exit_code, 0);
    EXPECT_EQ(content("subs.lst"), body);
  }
}

// Only the low 16 bits of the copied length count.
TEST_F(ReceiverTest, UsesTheLowHalfOfTheCopiedLength) {
  const std::string body = pattern(500);
  // 0x10000 + 298 keeps 298 in its low 16 bits; less the 98 bytes of header, 200 bytes of the 500
  // are copied.
  ASSERT_TRUE(put_message(test_message::make(MINOR_BBSLIST, body, 0x00010000u + 98 + 200)));
  EXPECT_EQ(receive().exit_code, 0);
  EXPECT_EQ(content("bbslist.net"), body.substr(0, 200));
}

TEST_F(ReceiverTest, MessageEndingBeforeItsLengthGivesAShorterFile) {
  const std::string body = pattern(300);
  // The header promises 1000 bytes of body but only 300 follow; the short read counts as success
  // and the message is deleted.
  ASSERT_TRUE(put_message(test_message::make(MINOR_CONNECT, body, 98 + 1000)));
  const Outcome run = receive();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(content("connect.net"), body);
  EXPECT_FALSE(exists("a1b2c3d4.0"));
}

TEST_F(ReceiverTest, ReadsNothingBeyondTheCopiedLength) {
  const std::string body = pattern(300);
  ASSERT_TRUE(put_message(test_message::make(MINOR_CONNECT, body, 98 + 120)));
  EXPECT_EQ(receive().exit_code, 0);
  EXPECT_EQ(content("connect.net"), body.substr(0, 120));
}

// The newest update replaces the older file, whatever the case of its name.
TEST_F(ReceiverTest, ReplacesAnOlderLongerFile) {
  for (const char* old_name : {"bbslist.net", "BBSLIST.NET", "BbsList.Net"}) {
    SCOPED_TRACE(old_name);
    ASSERT_TRUE(fixture::write_file(in_dir(old_name), pattern(5000)));
    ASSERT_TRUE(put_message(test_message::make(MINOR_BBSLIST, "new list")));
    EXPECT_EQ(receive().exit_code, 0);
    // A single lower-case name shows that the older file was removed under its own spelling, not
    // left beside the new one.
    EXPECT_EQ(names(), std::set<std::string>{"bbslist.net"});
    EXPECT_EQ(content("bbslist.net"), "new list");
    std::filesystem::remove(in_dir("bbslist.net"));
  }
}

// A message no sender produces is refused before anything is written: its
// body would not fit, or there is no header to read.
TEST_F(ReceiverTest, RefusesAMalformedMessageAndTouchesNothing) {
  const std::string short_header = test_message::make(MINOR_BBSLIST, "").substr(0, 97);
  // Accepted lengths run from 98 to 30,098, so 97 and 30,099 are the nearest refused values on
  // either side. 65,535 is the largest that the low 16 bits can hold.
  const struct {
    const char* what;
    std::string message;
  } cases[] = {
      {"empty file", ""},
      {"shorter than the header", short_header},
      {"length 0", test_message::make(MINOR_BBSLIST, "body", 0)},
      {"length 97", test_message::make(MINOR_BBSLIST, "body", 97)},
      {"length 30,099", test_message::make(MINOR_BBSLIST, pattern(30001), 30099)},
      {"length 65,535", test_message::make(MINOR_BBSLIST, pattern(40000), 0xFFFF)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixture::write_file(in_dir("bbslist.net"), "older list"));
    ASSERT_TRUE(put_message(c.message));
    const Outcome run = receive();
    EXPECT_EQ(run.exit_code, 1);
    // The received line is printed only once the header has been accepted, so a refusal leaves
    // standard output empty.
    EXPECT_EQ(run.out, "");
    ASSERT_FALSE(run.err.empty());
    // The first line break is also the last character: the refusal is exactly one line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(fixture::read_file(message_), c.message);
    EXPECT_EQ(content("bbslist.net"), "older list");
  }
}

TEST_F(ReceiverTest, EndsQuietlyWithoutAMessage) {
  ASSERT_TRUE(fixture::write_file(in_dir("bbslist.net"), "older list"));
  // The null argument ends before anything is opened; the path fails to open, since this test
  // stores no message there.
  for (const char* argument : {static_cast<const char*>(nullptr), message_.c_str()}) {
    const Outcome run = receive(argument);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(content("bbslist.net"), "older list");
}

TEST_F(ReceiverTest, NeverWritesThroughASymbolicLinkAtTheOutputName) {
  // The link's target lies in a directory of its own, outside the one that the receiver writes to.
  fixture::TempDir elsewhere;
  const std::string target = elsewhere.path() + "/precious";
  ASSERT_TRUE(fixture::write_file(target, "not to be touched"));
  for (const char* link_name : {"subs.lst", "SUBS.LST"}) {
    SCOPED_TRACE(link_name);
    std::error_code error;
    std::filesystem::create_symlink(target, in_dir(link_name), error);
#ifdef _WIN32
    if (error) GTEST_SKIP() << "symbolic links cannot be made here";
#endif
    ASSERT_FALSE(error) << error.message();
    ASSERT_TRUE(put_message(test_message::make(MINOR_SUBS, "subs")));
    const Outcome run = receive();
    EXPECT_EQ(fixture::read_file(target), "not to be touched");
    // Success is not demanded here: the target must stay untouched and the link must go in either
    // case, but the content counts only when the run reports a written file.
    if (run.exit_code == 0) {
      EXPECT_EQ(content("subs.lst"), "subs");
    }
    EXPECT_FALSE(std::filesystem::is_symlink(in_dir(link_name)));
    std::filesystem::remove(in_dir("subs.lst"));
  }
}

// A part-written file would pass for the whole update; it goes, and the
// message stays for another try.
// Stored under the very name of the file it carries, the message would be
// deleted as the output and the output then deleted as the message.
TEST_F(ReceiverTest, RefusesAMessageStoredUnderTheNameOfItsOwnOutput) {
  const std::string message = test_message::make(MINOR_SUBS, pattern(500));
  ASSERT_TRUE(fixture::write_file(in_dir("subs.lst"), message));
  // Cutting "./subs.lst" off leaves the directory and its slash, to which SUBS.LST is added. The
  // two paths differ as text, so only a comparison of the files themselves can tell that they are
  // one.
  const std::string argument = dir_.path() + "/./subs.lst";  // ends in ten characters
  const Outcome run = receive(argument.c_str());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("not received"), std::string::npos) << run.err;
  EXPECT_EQ(names(), std::set<std::string>{"subs.lst"});
  EXPECT_EQ(content("subs.lst"), message);
}

TEST_F(ReceiverTest, FailedWriteRemovesThePartialFileAndKeepsTheMessage) {
  const std::string body = pattern(2000);
  const std::string message = test_message::make(MINOR_FBACKHDR, body);
  // Each value is below the body's 2000 bytes, 1999 being the nearest miss; copy_body() accepts
  // only a write count equal to what it read.
  for (const long allowed : {-1L, 0L, 1000L, 1999L}) {
    SCOPED_TRACE(allowed);
    ASSERT_TRUE(put_message(message));
    dos::set_write_hook([&](const std::string&, std::size_t) { return allowed; });
    const Outcome run = receive();
    // The hook refers to this round's `allowed`, so it must not outlive the round.
    dos::set_write_hook(nullptr);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_FALSE(exists("fbackhdr.net"));
    EXPECT_EQ(fixture::read_file(message_), message);
  }
}

}  // namespace
