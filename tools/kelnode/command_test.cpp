/*
 * Runs kelnode commands against a small network in a temporary directory and checks the exit
 * status, the text for both output streams and the exact bytes of the three network files. The
 * fixture writes a known network before a test starts; a test may overwrite it, then calls `run`,
 * which fills `output_`, and reads the files back to compare them. Tests of failing disks put
 * hooks into the `dos` layer that make a chosen rename or write fail. Those hooks outlive the
 * fixture object, so they are cleared after each test.
 */
#include "tools/kelnode/command.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "testing/bbs_fixture.h"
#include "testing/host_files.h"
#include "testing/test_networks.h"

namespace kelnode {
namespace {

using test_networks::PRAIRIE_BBSLIST;
using test_networks::PRAIRIE_BINKP;
using test_networks::PRAIRIE_CONNECT;

// A network directory with the three files under their DOS-era names.
class Command : public testing::Test {
 protected:
  void SetUp() override { write_network(PRAIRIE_BBSLIST, PRAIRIE_CONNECT, PRAIRIE_BINKP); }
  // The hooks are set through free functions, and the tests' lambdas hold references to their own
  // local variables. A hook left in place would let the next test's renames and writes use
  // variables that no longer exist.
  void TearDown() override {
    dos::set_rename_hook(nullptr);
    dos::set_write_hook(nullptr);
  }

  // Returns void because gtest's ASSERT macros need it. A failed ASSERT leaves only this helper,
  // not the test that called it.
  void write_network(const std::string& bbslist, const std::string& connect,
                     const std::string& binkp) {
    ASSERT_TRUE(fixture::write_file(path("BBSLIST.NET"), bbslist));
    ASSERT_TRUE(fixture::write_file(path("CONNECT.NET"), connect));
    ASSERT_TRUE(fixture::write_file(path("BINKP.NET"), binkp));
  }

  std::string path(const std::string& name) const { return dir_.path() + "/" + name; }
  // A file that cannot be read gives "<missing>", so a comparison fails with a readable text
  // instead of ending the program.
  std::string file(const std::string& name) const {
    return fixture::read_file(path(name)).value_or("<missing>");
  }
  // Taken before and after a command, two of these snapshots compare the files byte by byte, line
  // ends included.
  std::vector<std::string> files() const {
    return {file("BBSLIST.NET"), file("CONNECT.NET"), file("BINKP.NET")};
  }

  // Puts `-C` and the directory ahead of the test's own arguments, and empties `output_` so that a
  // test can run several commands without seeing an earlier one's text.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", dir_.path()});
    output_ = {};
    return run_command(args, output_);
  }

  // gtest makes a new fixture object for each test, so no test sees files another one wrote.
  fixture::TempDir dir_;
  Output output_;
};

// A warning does not change the status of `list`. Columns are as wide as their widest text plus
// two blanks: "hub.example.net:24554" has 21 characters, so "two.example.net" with 15 is followed
// by eight blanks. A missing host shows as "-".
TEST_F(Command, ListsTheNodesMergedAndTheFindingsAfterThem) {
  write_network(PRAIRIE_BBSLIST, PRAIRIE_CONNECT, "@1 hub.example.net:24554\n@2 two.example.net\n");
  EXPECT_EQ(run({"list"}), EXIT_DONE);
  EXPECT_EQ(output_.out,
            "@1  <&  Prairie Hub  555-555-0001  hub.example.net:24554  2=0.0 3=0.0\n"
            "@2  <   Node Two     555-555-0002  two.example.net        1=0.0\n"
            "@3  -   Node Three   555-555-0003  -                      1=0.0\n"
            "BBSLIST.NET:4: warning: @3 has no entry in BINKP.NET\n"
            "3 nodes, 1 warning\n");
  EXPECT_EQ(output_.err, "");
}

TEST_F(Command, NextGivesTheLowestNumberNoFileUses) {
  // @4 stands only as a link of @1, and @6 only in BINKP.NET. The answer 5 is therefore right only
  // if all three files count as using a number. The start is itself a candidate: from 6 the answer
  // is 7, from 100 it is 100.
  write_network(PRAIRIE_BBSLIST, "@1 2=0.0 3=0.0 4=0.0\r\n@2 1=0.0\r\n@3 1=0.0\r\n",
                std::string(PRAIRIE_BINKP) + "@6 six.example.net\n");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"next"}, "5\n"},
      {{"next", "2"}, "5\n"},
      {{"next", "6"}, "7\n"},
      {{"next", "100"}, "100\n"}};
  for (const auto& [args, answer] : cases) {
    EXPECT_EQ(run(args), EXIT_DONE) << args.size();
    EXPECT_EQ(output_.out, answer);
  }
  // The range from 32767 holds a single number and it is taken, so the search must end in a
  // refusal instead of starting over from 1.
  write_network("@32767 *555-555-0001 & \"Last\"\n", "@32767\n", "");
  EXPECT_EQ(run({"next", "32767"}), EXIT_REFUSED);
  EXPECT_EQ(output_.err, "kelnode: no node number from 32767 to 32767 is free\n");
}

// Some of these options are good ones in the wrong place: `--link` belongs to `add` but not to
// `set`, and `--dry-run` is no option of `list`. `set` with nothing to set is wrong too, as is a
// value given to the switch `--dry-run`.
TEST_F(Command, WrongCommandLinesEndWithStatusTwoAndTouchNothing) {
  const std::vector<std::vector<std::string>> cases{
      {},
      {"frobnicate"},
      {"add"},
      {"add", "x", "--name", "X"},
      {"add", "40000", "--name", "X"},
      {"add", "0", "--name", "X"},
      {"add", "4", "--name"},
      {"add", "4", "--name", "X", "--link", "two"},
      {"add", "4", "--name", "X", "--frobnicate"},
      {"list", "--name", "X"},
      {"list", "--dry-run"},
      {"set", "2"},
      {"set", "2", "--link", "3"},
      {"link", "1"},
      {"link", "1", "2", "3", "4"},
      {"unlink", "1", "2", "3"},
      {"remove", "2", "3"},
      {"--dry-run=yes", "remove", "2"},
  };
  // One snapshot serves the whole loop: a write by any of the cases would show in the comparison
  // after it.
  const std::vector<std::string> before = files();
  for (const auto& args : cases) {
    std::string line;
    for (const std::string& arg : args) line += arg + " ";
    EXPECT_EQ(run(args), EXIT_USAGE) << line;
    EXPECT_EQ(output_.out, "") << line;
    EXPECT_NE(output_.err.find("kelnode --help"), std::string::npos) << line << output_.err;
  }
  EXPECT_EQ(files(), before);
}

// An argument that looks like an option is not one when it is the value of the option before it,
// as after `--name`, or when it follows `--`.
TEST_F(Command, HelpAndVersionAreFoundWhereOptionsStand) {
  EXPECT_EQ(help_or_version_asked({"add", "4", "--help"}), "--help");
  EXPECT_EQ(help_or_version_asked({"-h"}), "-h");
  EXPECT_EQ(help_or_version_asked({"list", "--version"}), "--version");
  EXPECT_EQ(help_or_version_asked({"add", "4", "--name", "--help"}), std::nullopt);
  EXPECT_EQ(help_or_version_asked({"add", "4", "--", "-h"}), std::nullopt);
}

// @1 already has the '&' flag, so giving it to @2 makes a second NC. The refusal goes to standard
// error and leaves the files alone; with `--force` the same finding is reported on standard output
// after the write.
TEST_F(Command, RefusesAChangeThatAddsAFindingAndForceWritesIt) {
  const std::vector<std::string> before = files();
  EXPECT_EQ(run({"set", "2", "--flags", "<&"}), EXIT_REFUSED);
  EXPECT_EQ(output_.err,
            "kelnode: refused: changing @2 adds 1 finding of the network check:\n"
            "BBSLIST.NET:3: warning: more than one node has the NC flag '&': @1, @2\n"
            "kelnode: --force writes it anyway\n");
  EXPECT_EQ(files(), before);
  EXPECT_EQ(run({"set", "2", "--flags", "<&", "--force"}), EXIT_DONE);
  EXPECT_EQ(output_.out,
            "@2 changed: BBSLIST.NET written\n"
            "Written with --force; the change adds 1 finding:\n"
            "BBSLIST.NET:3: warning: more than one node has the NC flag '&': @1, @2\n");
  // "<&" is one character longer than "<", so one of the four blanks after it goes and the name
  // keeps its column.
  EXPECT_NE(file("BBSLIST.NET").find("@2     *555-555-0002  #9600 <&   \"Node Two\"\r\n"),
            std::string::npos);
}

// Only findings that the change adds count against it, so the standing warning about @3 needs no
// `--force`.
TEST_F(Command, AFindingThatWasThereBeforeDoesNotStopAChange) {
  // @3 has no BINKP.NET entry before and after; its line moves down by one.
  write_network(PRAIRIE_BBSLIST, PRAIRIE_CONNECT, "@1 hub.example.net\n@2 two.example.net\n");
  EXPECT_EQ(run({"add", "4", "--name", "Four", "--link", "1", "--host", "four.example.net"}),
            EXIT_DONE)
      << output_.err;
  // The new line ends in a bare "\n" because this BINKP.NET does.
  EXPECT_EQ(file("BINKP.NET"), "@1 hub.example.net\n@2 two.example.net\n@4 four.example.net\n");
}

TEST_F(Command, RefusesARemovalThatCutsNodesOffUnlessForced) {
  // The links form a chain, @1 to @2 to @3, so @2 is the only way from the NC to @3.
  write_network(PRAIRIE_BBSLIST, "@1 2=0.0\r\n@2 1=0.0 3=0.0\r\n@3 2=0.0\r\n", PRAIRIE_BINKP);
  const std::vector<std::string> before = files();
  EXPECT_EQ(run({"remove", "2"}), EXIT_REFUSED);
  EXPECT_EQ(output_.err,
            "kelnode: refused: removing @2 leaves @3 with no route from the NC, and adds 1 "
            "finding of the network check:\n"
            "BBSLIST.NET:3: warning: no route from the NC @1 reaches @3: it gets no update\n"
            "kelnode: --force writes it anyway\n");
  EXPECT_EQ(files(), before);
  EXPECT_EQ(run({"remove", "2", "--force"}), EXIT_DONE);
  EXPECT_EQ(output_.out,
            "@2 removed: BBSLIST.NET, CONNECT.NET and BINKP.NET written\n"
            "Written with --force, leaving @3 with no route from the NC; the change adds 1 "
            "finding:\n"
            "BBSLIST.NET:3: warning: no route from the NC @1 reaches @3: it gets no update\n");
  // The links to @2 go from its neighbours' lines too. Nodes left without links keep their line
  // with the number alone.
  EXPECT_EQ(file("CONNECT.NET"), "@1\r\n@3\r\n");
}

TEST_F(Command, DryRunShowsTheDiffAndWritesNothing) {
  const std::set<std::string> names = fixture::entry_names(dir_.path());
  const std::vector<std::string> before = files();
  // `3=2` is a link to @3 at cost 2, written on both sides: @3 gains "4=2.0" and @4 gets "3=2.0".
  // A node added without phone or flags gets a phone of zeros and no flags.
  EXPECT_EQ(run({"--dry-run", "add", "4", "--name", "Four", "--link", "3=2", "--host",
                 "four.example.net"}),
            EXIT_DONE);
  EXPECT_EQ(output_.out,
            "--- a/BBSLIST.NET\n"
            "+++ b/BBSLIST.NET\n"
            "@@ -2,3 +2,4 @@\n"
            " @1     *555-555-0001  #9600 <&   \"Prairie Hub\"\r\n"
            " @2     *555-555-0002  #9600 <    \"Node Two\"\r\n"
            " @3     *555-555-0003  #9600      \"Node Three\"\r\n"
            "+@4     *000-000-0000  #9600      \"Four\"\r\n"
            "--- a/CONNECT.NET\n"
            "+++ b/CONNECT.NET\n"
            "@@ -1,3 +1,4 @@\n"
            " @1 2=0.0 3=0.0\r\n"
            " @2 1=0.0\r\n"
            "-@3 1=0.0\r\n"
            "+@3 1=0.0 4=2.0\r\n"
            "+@4 3=2.0\r\n"
            "--- a/BINKP.NET\n"
            "+++ b/BINKP.NET\n"
            "@@ -2,3 +2,4 @@\n"
            " @1 hub.example.net:24554\n"
            " @2 two.example.net\n"
            " @3 three.example.net:24555\n"
            "+@4 four.example.net\n");
  EXPECT_EQ(output_.err, "");
  EXPECT_EQ(files(), before);
  // The same names in the directory show that no temporary file was left behind either.
  EXPECT_EQ(fixture::entry_names(dir_.path()), names);
}

// The diff still goes to standard output when the change is refused, with the reason on standard
// error. The last line says "would write" here, as a dry run writes nothing even with `--force`.
TEST_F(Command, DryRunOfARefusedChangeShowsItAndSaysSo) {
  EXPECT_EQ(run({"--dry-run", "unlink", "1", "3"}), EXIT_REFUSED);
  EXPECT_EQ(output_.out,
            "--- a/CONNECT.NET\n+++ b/CONNECT.NET\n@@ -1,3 +1,3 @@\n"
            "-@1 2=0.0 3=0.0\r\n+@1 2=0.0\r\n @2 1=0.0\r\n-@3 1=0.0\r\n+@3\r\n");
  EXPECT_EQ(output_.err,
            "kelnode: refused: unlinking @1 and @3 leaves @3 with no route from the NC, and adds "
            "1 finding of the network check:\n"
            "BBSLIST.NET:4: warning: no route from the NC @1 reaches @3: it gets no update\n"
            "kelnode: --force would write it anyway\n");
  EXPECT_EQ(file("CONNECT.NET"), PRAIRIE_CONNECT);
}

// These refusals come from the edit, not from the network check, so their messages do not offer
// `--force`.
TEST_F(Command, RefusalsOfTheEditItselfEndWithStatusOne) {
  const std::vector<std::string> before = files();
  EXPECT_EQ(run({"add", "2", "--name", "Two"}), EXIT_REFUSED);
  EXPECT_EQ(output_.err,
            "kelnode: refused: @2 is in use (BBSLIST.NET line 3); `kelnode next` gives a free "
            "number\n");
  EXPECT_EQ(run({"set", "2", "--phone", "555-555-000002"}), EXIT_REFUSED);
  EXPECT_EQ(output_.err,
            "kelnode: refused: the phone \"555-555-000002\" has 14 characters; a node's record "
            "keeps 12\n");
  EXPECT_EQ(files(), before);
  // Asking for a link that is already there is no error: the status is that of success and nothing
  // is written.
  EXPECT_EQ(run({"link", "1", "2"}), EXIT_DONE);
  EXPECT_EQ(output_.out, "Nothing to change: the files already say so\n");
  // `run` has already put a `-C` in front; the message names the missing directory, so the later
  // `-C` counts.
  EXPECT_EQ(run({"-C", dir_.path() + "/missing", "list"}), EXIT_REFUSED);
  EXPECT_EQ(output_.err, "kelnode: " + dir_.path() + "/missing cannot be read\n");
}

TEST_F(Command, SaysWhenTheCompiledNodeListMustBeMadeAgain) {
  EXPECT_EQ(run({"set", "3", "--name", "Third"}), EXIT_DONE);
  EXPECT_EQ(output_.out, "@3 changed: BBSLIST.NET written\n");
  // The reminder depends on this file being in the directory. It is written here in lower case,
  // and is still found.
  ASSERT_TRUE(fixture::write_file(path("bbsdata.net"), std::string(10, '\0')));
  EXPECT_EQ(run({"set", "3", "--name", "Node Three"}), EXIT_DONE);
  EXPECT_EQ(output_.out,
            "@3 changed: BBSLIST.NET written\n"
            "BBSDATA.NET, the compiled node list, is not changed: run the node-list compiler "
            "before the next send\n");
  EXPECT_EQ(file("BBSLIST.NET"), PRAIRIE_BBSLIST);
}

// The third rename fails: the two files replaced before it get their old
// text back, and no temporary file is left.
TEST_F(Command, ReplacesAllFilesOrNone) {
  const std::vector<std::string> before = files();
  const std::set<std::string> names = fixture::entry_names(dir_.path());
  std::vector<std::string> renamed;
  // The hook sees each rename's target before it happens, and returning false makes it fail. Only
  // the third call fails, so the two that put the old texts back go through.
  dos::set_rename_hook([&](const std::string&, const std::string& to) {
    renamed.push_back(to);
    return renamed.size() != 3;
  });
  EXPECT_EQ(run({"add", "4", "--name", "Four", "--link", "1", "--host", "four.example.net"}),
            EXIT_REFUSED);
  EXPECT_EQ(output_.err, "kelnode: cannot replace " + path("BINKP.NET") + "; no file changed\n");
  // Three attempts in the order of the files, then BBSLIST.NET and CONNECT.NET again as their old
  // text returns. BINKP.NET was never replaced and needs no rename back.
  EXPECT_EQ(renamed,
            (std::vector<std::string>{path("BBSLIST.NET"), path("CONNECT.NET"), path("BINKP.NET"),
                                      path("BBSLIST.NET"), path("CONNECT.NET")}));
  EXPECT_EQ(files(), before);
  EXPECT_EQ(fixture::entry_names(dir_.path()), names);
}

TEST_F(Command, SaysWhereTheOldTextIsWhenItCannotBePutBack) {
  const std::string old_connect = file("CONNECT.NET");
  int renames = 0;
  // Fails the third rename and those after it, so putting the old texts back fails as well.
  dos::set_rename_hook([&](const std::string&, const std::string&) { return ++renames < 3; });
  EXPECT_EQ(run({"add", "4", "--name", "Four", "--link", "1", "--host", "four.example.net"}),
            EXIT_REFUSED);
  // The old text stays in a temporary file beside the original. The 2 in its name goes with
  // CONNECT.NET, the second file of the change.
  const std::string kept = dos::temp_path_beside(path("CONNECT.NET"), "kelnode-old-2");
  EXPECT_NE(
      output_.err.find(path("CONNECT.NET") + " could not be put back: its old text is in " + kept),
      std::string::npos)
      << output_.err;
  // The message is of use only if the file it names really holds the old text.
  EXPECT_EQ(fixture::read_file(kept), old_connect);
}

// A write that fails or puts nothing down (a full disk) leaves every file as
// it was; one that comes back short is carried on.
TEST_F(Command, AFailedWriteChangesNoFile) {
  const std::vector<std::string> before = files();
  const std::set<std::string> names = fixture::entry_names(dir_.path());
  const std::vector<std::string> add{"add",    "4", "--name", "Four",
                                     "--link", "1", "--host", "four.example.net"};
  // -1 stands for a write that fails, 0 for one that puts nothing down. The second write is the
  // one hit, so the first has already put down text that must be cleaned up.
  for (const long allowed : {-1L, 0L}) {
    int writes = 0;
    dos::set_write_hook([&](const std::string&, std::size_t count) {
      return ++writes == 2 ? allowed : static_cast<long>(count);
    });
    EXPECT_EQ(run(add), EXIT_REFUSED) << allowed;
    EXPECT_NE(output_.err.find("cannot write"), std::string::npos) << output_.err;
    EXPECT_EQ(files(), before);
    EXPECT_EQ(fixture::entry_names(dir_.path()), names);
  }
  int writes = 0;
  // The loop's hook refers to a counter that is now out of scope, so a new one is set before the
  // next run. It lets the first write put down 5 bytes only; the rest must follow without loss or
  // repetition.
  dos::set_write_hook([&](const std::string&, std::size_t count) {
    return ++writes == 1 ? 5L : static_cast<long>(count);
  });
  EXPECT_EQ(run(add), EXIT_DONE) << output_.err;
  EXPECT_NE(file("BBSLIST.NET").find("\"Node Three\"\r\n@4     *000-000-0000"), std::string::npos);
}

// A network of the shape a real one has: each step is written, and going
// back step by step gives the very bytes it began with.
TEST_F(Command, EditsOfARealisticNetworkGoBackToTheSameBytes) {
  const test_networks::Network network = test_networks::sixty_nodes();
  write_network(network.bbslist, network.connect, network.binkp);
  EXPECT_EQ(run({"list"}), EXIT_DONE);
  // The network must start without findings, or a later refusal could not be told from a fault of
  // the sample.
  ASSERT_NE(output_.out.find("60 nodes, no findings\n"), std::string::npos) << output_.out;
  const std::vector<std::string> original = files();
  // `link` is undone by `unlink`, `add` by `remove`, and the first `set` of @7 by the second. The
  // `set` of @61 needs no step back because its line is removed. The phone "555-0007" has 8
  // characters against 12 in "000-000-0000", so the padding must grow and then shrink again.
  const std::vector<std::vector<std::string>> steps{
      {"add", "61", "--name", "Leaf Sixty-One", "--link", "3", "--link", "6=20", "--host",
       "node61.example.net"},
      {"link", "61", "12"},
      {"set", "61", "--name", "Leaf 61", "--phone", "555-555-0061", "--flags", "<"},
      {"set", "7", "--phone", "555-0007", "--flags", "<", "--name", "Leaf Seven"},
      {"set", "7", "--phone", "000-000-0000", "--flags", "", "--name", "Leaf 7"},
      {"unlink", "61", "12"},
      {"remove", "61"},
  };
  for (const auto& step : steps) {
    // Stops at the first failing step, since each step builds on the files the one before it left.
    ASSERT_EQ(run(step), EXIT_DONE) << step[0] << " " << step[1] << "\n" << output_.err;
    if (step[0] == "add") {
      EXPECT_EQ(output_.out, "@61 added: BBSLIST.NET, CONNECT.NET and BINKP.NET written\n");
      // The new line goes after the last node, ahead of the closing comment line, which must stay
      // last.
      EXPECT_NE(file("BBSLIST.NET")
                    .find("\"Leaf 60\"\r\n"
                          "@61    *000-000-0000  #9600      \"Leaf Sixty-One\"\r\n"
                          "; end of the list\r\n"),
                std::string::npos);
      EXPECT_NE(file("CONNECT.NET").find("@6 4=10.0 61=20.0\r\n"), std::string::npos);
    }
  }
  EXPECT_EQ(files(), original);
}

}  // namespace
}  // namespace kelnode
