// The check of the network's files before the full update and the SUBS.LST
// send: warnings are told and the send goes on, errors stop it in a batch run
// unless /U is given, and in the menus after the question "Send anyway?".

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/bbs_fixture.h"
#include "testing/blackbox.h"
#include "testing/host_files.h"
#include "testing/packets.h"
#include "testing/text_lines.h"

namespace {

constexpr uint16_t NODE_NC_FLAG = 0x0200;
const std::string NET_DIR = "NETS\\TESTNET\\";
// The NC's line drops an entry written with '.' for '=': its line is lost,
// both other nodes are cut off.
constexpr char DROPPED_LINE[] = "@1 2=1 7.1\r\n@2 1=1\r\n@7 1=1\r\n";
// A line for a node that is in no BBSLIST.NET: warnings, nothing more.
constexpr char LEFTOVER_LINE[] = "@1 2=1 7=1\r\n@2 1=1\r\n@7 1=1\r\n@9 1=1\r\n";

class SendCheck : public testing::Test {
 protected:
  // This BBS is node 1, the NC, of TESTNET (nodes 1, 2 and 7), whose files are
  // clean unless `connect` replaces its CONNECT.NET.
  void build(const std::string& connect = {}) {
    root_ = std::make_unique<fixture::TempDir>();
    fixture::NetworkSetup net;
    net.name = "TESTNET";
    net.directory = NET_DIR;
    net.own_node = 1;
    for (const uint16_t n : std::vector<uint16_t>{1, 2, 7})
      net.nodes.push_back({n, "555-555-5555", "System " + std::to_string(n), 1,
                           static_cast<uint16_t>(n == 1 ? NODE_NC_FLAG : 0)});
    net.files = {{"SUBS.LST", "subs\r\n"}, {"FBACKHDR.NET", "feedback\r\n"}};
    fixture::give_clean_node_files(net);
    if (!connect.empty()) net.files["CONNECT.NET"] = connect;
    setup_.networks = {net};
    ASSERT_TRUE(fixture::build_bbs(root_->path(), setup_));
  }

  fixture::RunResult kel(const std::vector<std::string>& args, const std::string& keys = "") {
    auto result = fixture::run_program(fixture::program_path("kel"), args, root_->path(), keys);
    EXPECT_FALSE(result.timed_out) << result.out;
    return result;
  }

  // The updates in P2.NET: BBSLIST.NET, CONNECT.NET and FBACKHDR.NET for a full update.
  std::size_t updates() const {
    const auto path =
        fixture::find_file(fixture::host_dir(root_->path(), setup_, NET_DIR), "P2.NET");
    if (!path) return 0;
    const auto packets = fixture::split_packets(fixture::read_file(*path).value_or(""));
    return packets ? packets->size() : 0;
  }

  std::string log() const {
    const auto path =
        fixture::find_file(fixture::host_dir(root_->path(), setup_, setup_.data_dir), "kel.log");
    return path ? fixture::read_file(*path).value_or("") : "";
  }

  std::unique_ptr<fixture::TempDir> root_;
  fixture::BbsSetup setup_;
};

TEST_F(SendCheck, CleanFilesAreSentAsEverWithNothingOnStandardError) {
  build();
  const auto result = kel({"/F"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(updates(), 3u);
  EXPECT_EQ(log().find("network check"), std::string::npos) << log();
}

TEST_F(SendCheck, WarningsGoToStandardErrorAndTheSendGoesOnWithTheSameTranscript) {
  build();
  const std::string clean_transcript = kel({"/F"}).out;
  build(LEFTOVER_LINE);
  const auto result = kel({"/F"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, clean_transcript);
  EXPECT_NE(result.err.find("CONNECT.NET:4: warning: @9 has a line here but is in no BBSLIST.NET"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(updates(), 3u);
  EXPECT_NE(log().find("full update: sent BBSLIST.NET CONNECT.NET"), std::string::npos) << log();
  EXPECT_NE(log().find("; network check: 2 warnings\n"), std::string::npos) << log();
}

TEST_F(SendCheck, ErrorsStopABatchSendAndEndTheRunWith1) {
  build(DROPPED_LINE);
  const auto result = kel({"/F"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(updates(), 0u);
  EXPECT_NE(result.err.find("CONNECT.NET:1: error: the nodes drop the line of @1: entry \"7.1\" is "
                            "not NODE=COST"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.out.find("The full update was not sent: 1 error, 1 warning (kelcheck lists "
                            "them)"),
            std::string::npos)
      << result.out;
  EXPECT_NE(log().find("full update: refused (the network check found 1 error, 1 warning)\n"),
            std::string::npos)
      << log();
}

TEST_F(SendCheck, SubsListSendIsCheckedToo) {
  build(DROPPED_LINE);
  const auto result = kel({"/S"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("SUBS.LST was not sent: "), std::string::npos) << result.out;
  EXPECT_NE(log().find("SUBS.LST: refused (the network check found"), std::string::npos) << log();
}

TEST_F(SendCheck, Unchecked_SendsDespiteErrorsAndStillListsThem) {
  build(DROPPED_LINE);
  const auto result = kel({"/F", "/U"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(updates(), 3u);
  EXPECT_NE(result.err.find("error: the nodes drop the line of @1"), std::string::npos);
  EXPECT_NE(log().find("; network check: 1 error, 1 warning, sent unchecked\n"), std::string::npos)
      << log();
}

TEST_F(SendCheck, StandardErrorListsTwentyFindingsAndCountsTheRest) {
  std::string connect = "@1 2=1 7=1\r\n@2 1=1\r\n@7 1=1\r\n";
  for (int n = 100; n < 125; ++n) connect += "@" + std::to_string(n) + " 1=1\r\n";
  build(connect);
  const auto result = kel({"/F"});
  EXPECT_EQ(result.exit_code, 0);
  std::size_t lines = 0;
  for (const char c : result.err) lines += c == '\n';
  EXPECT_EQ(lines, 21u) << result.err;
  EXPECT_NE(result.err.find("... and 30 more findings (kelcheck "), std::string::npos)
      << result.err;
}

TEST_F(SendCheck, InTheMenusErrorsAreShownAndTheQuestionDecides) {
  struct Answer {
    const char* key;
    std::size_t updates;
    const char* logged;
  };
  for (const Answer& answer : {Answer{"N", 0, "refused (the network check found 1 error"},
                               Answer{"\r", 0, "refused (the network check found 1 error"},
                               Answer{"Y", 3, "sent unchecked"}}) {
    SCOPED_TRACE(answer.key);
    build(DROPPED_LINE);
    const auto result = kel({}, std::string(" NF") + answer.key + "QQY");
    EXPECT_EQ(result.exit_code, 0) << result.out;
    fixture::expect_in_order(
        result.out, {"CONNECT.NET:1: error: the nodes drop the line of @1", "Send anyway? "});
    EXPECT_EQ(updates(), answer.updates);
    EXPECT_NE(log().find(answer.logged), std::string::npos) << log();
  }
}

// The keys end at the question: the run ends there, with nothing sent, told
// or logged, as at any other question.
TEST_F(SendCheck, KeysEndingAtTheQuestionEndTheRunThere) {
  for (const char* keys : {" NF", " SS"}) {
    SCOPED_TRACE(keys);
    build(DROPPED_LINE);
    const auto result = kel({}, keys);
    EXPECT_EQ(result.exit_code, 1) << result.out;
    EXPECT_EQ(result.err, "kel: keyboard input ended\n");
    fixture::expect_in_order(
        result.out, {"CONNECT.NET:1: error: the nodes drop the line of @1", "Send anyway? "});
    EXPECT_EQ(result.out.find("was not sent"), std::string::npos) << result.out;
    EXPECT_EQ(updates(), 0u);
    EXPECT_EQ(log(), "");
  }
}

TEST_F(SendCheck, InTheMenusWarningsAreOneLineBeforeTheSend) {
  build(LEFTOVER_LINE);
  const auto result = kel({}, " NFQQY");
  EXPECT_EQ(result.exit_code, 0);
  fixture::expect_in_order(
      result.out, {"2 warnings in the network's files (kelcheck lists them)", "Reading File"});
  EXPECT_EQ(result.out.find("Send anyway?"), std::string::npos);
  EXPECT_EQ(updates(), 3u);
}

TEST_F(SendCheck, TheInformationScreenCountsTheFindings) {
  build(DROPPED_LINE);
  const auto result = kel({}, " IQY");
  EXPECT_NE(result.out.find("Network Files : 1 error, 1 warning (kelcheck lists them)"),
            std::string::npos)
      << result.out;
  build();
  EXPECT_NE(kel({}, " IQY").out.find("Network Files : no findings"), std::string::npos);
}

}  // namespace
