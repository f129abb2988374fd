// kelcheck, the built program, on network directories as a network's
// repository keeps them: what it prints, on which stream, and its exit
// status for each kind of directory and command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/bbs_fixture.h"

namespace {

// Runs the built checker as a child process over small networks written to temporary directories,
// and compares its exit status and the text on both output streams. A test starts from the default
// texts of five files, which give no findings, and may change one of them to provoke a warning or
// an error. The files then go to disk under upper or lower case names, paired with their texts by
// position. Directories are mostly passed relative to the working directory, so the expected
// output holds fixed names.
fixture::RunResult kelcheck(const std::vector<std::string>& args, const std::string& cwd) {
  return fixture::run_program(fixture::program_path("kelcheck"), args, cwd, "");
}

// A network of three nodes, @1 its NC, each linked both ways, every file there.
struct NetworkText {
  std::string bbslist =
      "@1 *555-555-0001 #9600 &\"Hub\"\r\n"
      "@2 *555-555-0002 #9600 \"Two\"\r\n"
      "@3 *555-555-0003 #9600 \"Three\"\r\n";
  // A link is written from both ends, such as 2=0 on the line of @1 and 1=0 on that of @2.
  std::string connect = "@1 2=0 3=0\r\n@2 1=0\r\n@3 1=0\r\n";
  std::string binkp = "@1 hub.example.net\n@2 two.example.net\n@3 three.example.net:24555\n";
  std::string subs = "GENCHAT     1 R     General chat~1\n";
  std::string categ = "1 General\n";
};

// Writes the files into `dir` under the names given, in that case.
bool write_network(const std::string& dir, const NetworkText& text,
                   const std::vector<std::string>& names) {
  // Text i goes under name i, so this order must match UPPER and LOWER. More than five names would
  // read past the end of the array.
  const std::string* const texts[] = {&text.bbslist, &text.connect, &text.binkp, &text.subs,
                                      &text.categ};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!fixture::write_file(dir + "/" + names[i], *texts[i])) return false;
  }
  return true;
}

// Same order as the texts in write_network. The test of both cases also picks the SUBS name by
// index 3 and the CATEG name by index 4.
const std::vector<std::string> UPPER = {"BBSLIST.NET", "CONNECT.NET", "BINKP.NET", "SUBS.LST",
                                        "CATEG.NET"};
const std::vector<std::string> LOWER = {"bbslist.net", "connect.net", "binkp.net", "subs.lst",
                                        "categ.net"};

NetworkText with_warnings() {
  NetworkText text;
  text.binkp = "@1 hub.example.net\n@2 two.example.net\n";  // @3 has no entry
  return text;
}

// One wrong character costs @3 its whole line, so this network yields a routing warning beside the
// error.
NetworkText with_error() {
  NetworkText text;
  text.connect = "@1 2=0 3=0\r\n@2 1=0\r\n@3 1.0\r\n";  // '.' for '='
  return text;
}

TEST(Kelcheck, ExitStatusForEachKindOfDirectoryAndCommandLine) {
  fixture::TempDir root;
  const std::string clean = root.path() + "/clean";
  const std::string warned = root.path() + "/warned";
  const std::string broken = root.path() + "/broken";
  const std::string missing = root.path() + "/missing";
  // The first element has to spell out std::pair: the braced ones after it take their type from
  // it, and the loop would not compile without it.
  for (const auto& [dir, text] :
       {std::pair{clean, NetworkText{}}, {warned, with_warnings()}, {broken, with_error()}}) {
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    ASSERT_TRUE(write_network(dir, text, UPPER));
  }
  // The worst directory decides the status: a broken one after a sound one still gives 1. Warnings
  // count only under --werror, before or after the directory, and a wrong command line gives 2.
  const struct {
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {{clean}, 0},
      {{"--werror", clean}, 0},
      {{warned}, 0},
      {{"--werror", warned}, 1},
      {{warned, "--werror"}, 1},
      {{broken}, 1},
      {{"--werror", broken}, 1},
      {{missing}, 1},
      {{clean, missing}, 1},
      {{clean, broken}, 1},
      {{clean, warned}, 0},
      {{"--strict", clean}, 2},
      {{"-w", clean}, 2},
      {{}, 2},
      {{"--werror"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const auto run = kelcheck(c.args, root.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    if (c.exit_code == 2) {
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find("Usage: kelcheck [--werror] DIR..."), std::string::npos) << run.err;
    }
  }
}

TEST(Kelcheck, PrintsTheFindingsThenTheSummaryOfEachDirectory) {
  fixture::TempDir root;
  ASSERT_TRUE(std::filesystem::create_directory(root.path() + "/a"));
  ASSERT_TRUE(std::filesystem::create_directory(root.path() + "/b"));
  ASSERT_TRUE(write_network(root.path() + "/a", with_error(), UPPER));
  ASSERT_TRUE(write_network(root.path() + "/b", with_warnings(), UPPER));
  const auto run = kelcheck({"a", "b"}, root.path());
  EXPECT_EQ(run.exit_code, 1);
  // Findings stand in file order, not by severity: the BBSLIST.NET warning comes before the
  // CONNECT.NET error that causes it. A summary leaves out a count of zero, as for b.
  EXPECT_EQ(run.out,
            "BBSLIST.NET:3: warning: no route from the NC @1 reaches @3: it gets no update\n"
            "CONNECT.NET:3: error: the nodes drop the line of @3: entry \"1.0\" is not "
            "NODE=COST, and every connection of @3 with it\n"
            "1 error, 1 warning in a\n"
            "BBSLIST.NET:3: warning: @3 has no entry in BINKP.NET\n"
            "1 warning in b\n");
  EXPECT_EQ(run.err, "");
}

TEST(Kelcheck, NamesADirectoryThatCannotBeReadOnStandardError) {
  fixture::TempDir root;
  ASSERT_TRUE(write_network(root.path(), NetworkText{}, UPPER));
  // The unreadable directory comes first, to show that the run goes on to the next one and still
  // ends with 1.
  const auto run = kelcheck({"no-such-dir", "."}, root.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "no findings in .\n");
  EXPECT_EQ(run.err, "kelcheck: no-such-dir cannot be read\n");
}

// A network's repository keeps the names in lower case, a DOS BBS in upper
// case: either way every file is found and checked, and named as on disk.
TEST(Kelcheck, FindsTheFilesInUpperAndLowerCase) {
  for (const auto& names : {UPPER, LOWER}) {
    SCOPED_TRACE(names[0]);
    fixture::TempDir dir;
    NetworkText text;
    // This warning needs both SUBS.LST and CATEG.NET to be found, since it compares category 7
    // with a list that holds only 1.
    text.subs = "GENCHAT     1 R     General chat~7\n";  // a category CATEG.NET lacks
    ASSERT_TRUE(write_network(dir.path(), text, names));
    const auto run = kelcheck({"."}, dir.path());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, names[3] + ":1: warning: sub GENCHAT of @1 is in category 7, which " +
                           names[4] + " lacks\n1 warning in .\n");
  }
}

// Without BBSLIST.NET and CONNECT.NET there is no network to check.
TEST(Kelcheck, AnEmptyDirectoryIsAnError) {
  fixture::TempDir dir;
  const auto run = kelcheck({"."}, dir.path());
  EXPECT_EQ(run.exit_code, 1);
  // The other three files are absent too, but bring no finding.
  EXPECT_EQ(run.out,
            "BBSLIST.NET: error: there is no BBSLIST.NET\n"
            "CONNECT.NET: error: there is no CONNECT.NET\n"
            "2 errors in .\n");
}

TEST(Kelcheck, TakesMinusHForHelp) {
  fixture::TempDir dir;
  const auto help = kelcheck({"--help"}, dir.path());
  const auto h = kelcheck({"-h"}, dir.path());
  EXPECT_EQ(h.exit_code, 0);
  EXPECT_EQ(h.out, help.out);
  EXPECT_NE(h.out.find("-h, --help"), std::string::npos) << h.out;
  EXPECT_EQ(h.err, "");
}

}  // namespace
