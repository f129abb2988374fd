// A send that fails says so: one line after the dots of what went, naming
// each cause once with the files it kept back, on the screen and, in a batch
// run, on standard error; kel.log's line groups the files by cause.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/settings_record.h"
#include "testing/send_run_fixture.h"

using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_SEND_SSM;

namespace {

namespace fs = std::filesystem;
using sendrun::Bbs;
using sendrun::count_of;

enum class Fault { p2_directory, p7_directory, pending_file_blocked, file_over_limit };

class SendFailure : public sendrun::SendRun {
 protected:
  fixture::RunResult run_with(Fault fault, const std::vector<std::string>& args,
                              const std::string& keys = "") {
    switch (fault) {
      case Fault::p2_directory:
        EXPECT_TRUE(fs::create_directory(net_dir() + "/P2.NET"));
        break;
      case Fault::p7_directory:
        EXPECT_TRUE(fs::create_directory(net_dir() + "/P7.NET"));
        break;
      case Fault::file_over_limit:
        EXPECT_TRUE(put_net_file("FBACKHDR.NET", ""));
        fs::resize_file(fixture::find_file(net_dir(), "FBACKHDR.NET").value_or(""),
                        16u * 1024 * 1024 + 1);
        break;
      case Fault::pending_file_blocked:
        // The name kel writes its pending file under, taken by a directory
        // that holds a file: no pending file can be made.
        return kel_after(
            "mkdir nets/testnet/kel-pending-$$.tmp && : > "
            "nets/testnet/kel-pending-$$.tmp/x",
            args);
    }
    return kel(args, keys);
  }
};

TEST_F(SendFailure, TheLineSaysWhatDidNotGoAndWhyOnTheScreenStandardErrorAndInTheLog) {
  struct Case {
    const char* name;
    Bbs bbs;
    Fault fault;
    std::string line;
    std::string sent;  // what the log says went, after the failure; empty: nothing
  };
  const Case cases[] = {
      {"P2.NET unwritable", Bbs::wwiv4, Fault::p2_directory,
       "P2.NET cannot be written: BBSLIST.NET, CONNECT.NET, FBACKHDR.NET not sent", ""},
      {"P7.NET unwritable", Bbs::wwiv4, Fault::p7_directory,
       "P7.NET cannot be written: no notice of BBSLIST.NET, CONNECT.NET, FBACKHDR.NET",
       ", sent BBSLIST.NET CONNECT.NET FBACKHDR.NET to 3 nodes, "},
      {"no pending file can be made", Bbs::wwiv5, Fault::pending_file_blocked,
       "a pending file could not be written: BBSLIST.NET, CONNECT.NET, FBACKHDR.NET not sent", ""},
      {"a file over the limit", Bbs::wwiv5, Fault::file_over_limit,
       "over 16 MB: FBACKHDR.NET not sent", ", sent BBSLIST.NET CONNECT.NET to 2 nodes, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build(c.bbs, SET_SEND_SSM | SET_FBACK_ON_UPDATE);
    const auto run = run_with(c.fault, {"/F"});
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_EQ(count_of(run.out, c.line), 1u) << run.out;
    // After the dots and "Reading File" of what went, on a line of its own.
    const auto line_at = run.out.find(c.line);
    ASSERT_NE(line_at, std::string::npos);
    EXPECT_TRUE(line_at == 0 || run.out[line_at - 1] == '\n') << run.out;
    EXPECT_EQ(run.out.find("Reading File", line_at), std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(line_at + c.line.size(), 1), "\n");
    EXPECT_EQ(count_of(run.err, c.line + "\n"), 1u) << run.err;
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 1u) << log();
    const std::string failed = "full update: failed (" + c.line + ")";
    EXPECT_EQ(lines[0].substr(0, failed.size() + c.sent.size()), failed + c.sent) << lines[0];
    if (c.sent.empty()) {
      EXPECT_EQ(lines[0], failed);
    }
  }
}

TEST_F(SendFailure, InTheMenusTheLineIsOnTheScreenAndNothingOnStandardError) {
  build(Bbs::wwiv4, SET_EXPERT);
  const auto run = run_with(Fault::p2_directory, {}, " NFQQY");
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(count_of(run.out, "P2.NET cannot be written: BBSLIST.NET, CONNECT.NET not sent\n"), 1u)
      << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_F(SendFailure, APingThatFailsSaysSoToo) {
  build(Bbs::wwiv4, 0);
  ASSERT_TRUE(fs::create_directory(net_dir() + "/P4.NET"));
  const auto run = kel({"/P"}, "n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(count_of(run.out, "P4.NET cannot be written: ping not sent\n"), 1u) << run.out;
  EXPECT_EQ(run.err, "P4.NET cannot be written: ping not sent\n");
}

// What went whole tells nothing more than the dots, and nothing on standard error.
TEST_F(SendFailure, ASendThatWentTellsNothingMore) {
  for (const Bbs bbs : {Bbs::wwiv4, Bbs::wwiv5}) {
    build(bbs, SET_SEND_SSM | SET_FBACK_ON_UPDATE);
    const auto run = kel({"/F"});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    const std::string dots(bbs == Bbs::wwiv4 ? 3 : 2, '.');
    const std::string file = dots + "\nReading File\n";
    EXPECT_EQ(run.out.substr(0, 3 * file.size()), file + file + file) << run.out;
    EXPECT_EQ(run.out.find_first_not_of(" \n", 3 * file.size()),
              run.out.find("Thank you for using KEL"))
        << run.out;
  }
}

}  // namespace
