// kelnode, the built program, on a network directory: what it writes, what
// it refuses, and that --dry-run writes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/bbs_fixture.h"
#include "testing/test_networks.h"

namespace {

namespace fs = std::filesystem;

// Runs the built node editor inside a temporary network directory that SetUp fills with the same
// three files for each test. A test reads results from the exit status and output, from a further
// run that lists the network, or from two content() maps taken before and after. Equal maps mean
// that no file was added, removed or altered, which is how refusals and dry runs are checked.
class KelNode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture::write_file(net + "/BBSLIST.NET", test_networks::PRAIRIE_BBSLIST));
    ASSERT_TRUE(fixture::write_file(net + "/CONNECT.NET", test_networks::PRAIRIE_CONNECT));
    ASSERT_TRUE(fixture::write_file(net + "/BINKP.NET", test_networks::PRAIRIE_BINKP));
  }

  // kelnode run in the network directory itself.
  fixture::RunResult kelnode(const std::vector<std::string>& args) {
    return fixture::run_program(fixture::program_path("kelnode"), args, net, "");
  }

  // Maps file names to bytes. A file that cannot be read shows as "?", so it still counts as
  // present.
  std::map<std::string, std::string> content() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(net))
      files[entry.path().filename().string()] = fixture::read_file(entry.path()).value_or("?");
    return files;
  }

  fixture::TempDir dir;
  // Initialised from `dir`, so it must stay declared after it: members are built in order of
  // declaration.
  std::string net = dir.path();
};

TEST_F(KelNode, AddsANodeToEveryFile) {
  const auto added =
      kelnode({"add", "4", "--name", "Four", "--link", "2", "--host", "four.example.net"});
  EXPECT_EQ(added.exit_code, 0) << added.err;
  EXPECT_EQ(added.out, "@4 added: BBSLIST.NET, CONNECT.NET and BINKP.NET written\n");
  const auto listed = kelnode({"list"});
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_NE(listed.out.find("@4  -   Four         000-000-0000  four.example.net         2=0.0\n"),
            std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("4 nodes, no findings\n"), std::string::npos);
  // Run from another directory, so that only -C can lead it to the network. With @4 added, 5 is
  // the next number.
  const auto next = fixture::run_program(fixture::program_path("kelnode"), {"-C", net, "next"},
                                         fs::temp_directory_path().string(), "");
  EXPECT_EQ(next.out, "5\n");
}

TEST_F(KelNode, EndsWithOneWhenRefusedAndTwoForAWrongCommandLine) {
  const auto before = content();
  const auto in_use = kelnode({"add", "2", "--name", "Two"});
  EXPECT_EQ(in_use.exit_code, 1);
  EXPECT_EQ(in_use.err,
            "kelnode: refused: @2 is in use (BBSLIST.NET line 3); `kelnode next` gives a free "
            "number\n");
  // Without this link @3 could not be reached from the NC, so the command is refused with 1 rather
  // than carried out with a warning.
  const auto cut_off = kelnode({"unlink", "1", "3"});
  EXPECT_EQ(cut_off.exit_code, 1);
  EXPECT_NE(cut_off.err.find("no route from the NC @1 reaches @3"), std::string::npos);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"add"}, {"grow", "4"}, {"remove", "x"}}) {
    const auto wrong = kelnode(args);
    EXPECT_EQ(wrong.exit_code, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(wrong.err.find("kelnode --help"), std::string::npos);
  }
  // One comparison covers the refused commands and the wrong command lines alike.
  EXPECT_EQ(content(), before);
}

TEST_F(KelNode, DryRunWritesNothing) {
  const auto before = content();
  const auto dry = kelnode({"remove", "3", "--dry-run"});
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  // rfind with position 0 tests for a prefix. The hunk shrinks from 4 lines to 3, as one node line
  // goes.
  EXPECT_EQ(dry.out.rfind("--- a/BBSLIST.NET\n+++ b/BBSLIST.NET\n@@ -1,4 +1,3 @@\n", 0), 0u)
      << dry.out;
  EXPECT_NE(dry.out.find("-@3 three.example.net:24555\n"), std::string::npos);
  EXPECT_EQ(content(), before);
  // The same command without the option must change the files, or the unchanged content above
  // would prove nothing.
  const auto done = kelnode({"remove", "3"});
  EXPECT_EQ(done.exit_code, 0) << done.err;
  EXPECT_NE(content(), before);
}

}  // namespace
