/*
 * Tests the network check mainly through its printed lines, so wording, severity, file, line
 * number and order are all pinned at once. The usual path starts at a small network that gives no
 * finding, replaces one or more of its texts, runs check_network and turns the report into lines
 * with format_finding. A parameterized table carries the bulk of the cases; separate tests cover
 * the context, the list of cut-off nodes, the counts and the reading from disk. Since the table
 * and several tests build on the same clean texts, a change to one of those shifts the expected
 * findings in many places.
 */
#include "netcheck/network_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "testing/temp_dir.h"

namespace netcheck {
namespace {

// A small clean network: the NC @1 and two nodes, each linked both ways.
const char* const CLEAN_BBSLIST =
    "~1700000000\r\n"
    "@1     *555-555-0001  #9600 <&   \"Prairie Hub\"\r\n"
    "@2     *555-555-0002  #9600 <    \"Node Two\"\r\n"
    "@3     *555-555-0003  #9600      \"Node Three\"\r\n";
// Here @N stands at line N, while in the clean BBSLIST.NET the leading "~" line moves @N to line
// N+1. A finding about @3 is thus at CONNECT.NET:3 but at BBSLIST.NET:4. Each link is listed from
// both ends; dropping one end gives a one-way warning.
const char* const CLEAN_CONNECT =
    "@1 2=0.0 3=0.0\r\n"
    "@2 1=0.0\r\n"
    "@3 1=0.0\r\n";
const char* const CLEAN_BINKP =
    "; where the nodes are called\n"
    "@1 hub.example.net:24554\n"
    "@2 two.example.net\n"
    "@3 three.example.net:24555\n";
const char* const CLEAN_SUBS =
    "Prairie subs list\n"
    "\n"
    "GENCHAT     1 R     General chat~1\n"
    "TECH        2       Technical talk~0\n";
// Lists category 1 alone, which GENCHAT uses ("~1"). TECH has "~0", and the clean network shows
// that 0 needs no entry here, whereas "~5" in the warnings table does.
const char* const CLEAN_CATEG = "1 General\n";

// Returns a new object on each call, so a test may change its copy freely. The file names keep
// their defaults, which is why findings print the upper-case names.
NetworkFiles clean_network() {
  NetworkFiles files;
  files.bbslist.text = CLEAN_BBSLIST;
  files.connect.text = CLEAN_CONNECT;
  files.binkp.text = CLEAN_BINKP;
  files.subs.text = CLEAN_SUBS;
  files.categ.text = CLEAN_CATEG;
  return files;
}

// Keeps the order of the report, so comparing the result with a list also checks that findings
// come file by file and in line order.
std::vector<std::string> printed(const Report& report) {
  std::vector<std::string> lines;
  for (const Finding& finding : report.findings) lines.push_back(format_finding(finding));
  return lines;
}

// The baseline for the other tests: if the clean texts gave a finding of their own, it would turn
// up in each table case that keeps those texts.
TEST(NetworkCheckTest, CleanNetworkHasNoFinding) {
  const Report report = check_network(clean_network());
  EXPECT_EQ(printed(report), std::vector<std::string>{});
  EXPECT_EQ(format_summary(report, "nets/prairie"), "no findings in nets/prairie");
}

// One row of the table: up to four replaced texts and the full list of lines they must give.
// CATEG.NET has no field, so it stays clean in each row.
struct Case {
  const char* what;
  const char* bbslist;  // null: the clean file
  const char* connect;
  const char* binkp;  // null: the clean file; "-": no such file
  const char* subs;
  // Compared as a whole, order included; an empty list demands that the check finds nothing.
  std::vector<std::string> expected;
};

// Tests for null, not for emptiness: "" is a given text and stands for a file that exists but is
// empty. The "no node line at all" row relies on this for CONNECT.NET.
const char* pick(const char* given, const char* clean) {
  return given != nullptr ? given : clean;
}

// Turns a table entry into one of three states: null gives the clean text, "-" a missing file,
// anything else that text. Missing and empty must stay apart, since the check reports "there is no
// CONNECT.NET" for the one and "no node line" for the other.
void set_file(NetworkFile& file, const char* given, const char* clean) {
  const char* text = pick(given, clean);
  if (std::string(text) == "-") {
    file.text.reset();
  } else {
    // Only the text changes; the name remains the default one that the expected lines begin with.
    file.text = text;
  }
}

// Adds nothing to the gtest base; it exists so that the two instantiations, Errors and Warnings,
// can run the same test body over their own rows.
class FindingTable : public testing::TestWithParam<Case> {};

TEST_P(FindingTable, PrintsExactlyTheseFindings) {
  const Case& c = GetParam();
  // Starting from the clean network means a row has to spell out just the files it is about. An
  // unexpected extra finding fails the row as surely as a missing one.
  NetworkFiles files = clean_network();
  set_file(files.bbslist, c.bbslist, CLEAN_BBSLIST);
  set_file(files.connect, c.connect, CLEAN_CONNECT);
  set_file(files.binkp, c.binkp, CLEAN_BINKP);
  set_file(files.subs, c.subs, CLEAN_SUBS);
  // The row's description goes into the failure message, as gtest otherwise names a row by its
  // index.
  EXPECT_EQ(printed(check_network(files)), c.expected) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Errors, FindingTable, testing::Values(
  Case{"an entry with '.' where '=' was meant drops the NC's line and cuts off both nodes",
       nullptr, "@1 2=0.0 3.0\n@2 1=0.0\n@3 1=0.0\n", nullptr, nullptr,
       {"BBSLIST.NET:3: warning: no route from the NC @1 reaches @2, @3: they get no update",
        "CONNECT.NET:1: error: the nodes drop the line of @1: entry \"3.0\" is not NODE=COST, "
        "and every connection of @1 with it"}},
  Case{"the real shape: 207.0 for 207=0.0, and an entry without a cost at the line's end",
       nullptr, "@1 2=0.0 3=0.0\n@2 1=0.0 207.0\n@3 1=0.0 2\n", nullptr, nullptr,
       {"BBSLIST.NET:3: warning: no route from the NC @1 reaches @2, @3: they get no update",
        "CONNECT.NET:2: error: the nodes drop the line of @2: entry \"207.0\" is not NODE=COST, "
        "and every connection of @2 with it",
        "CONNECT.NET:3: error: the nodes drop the line of @3: entry \"2\" has no '=COST', "
        "and every connection of @3 with it"}},
  Case{"entries read as something else",
       nullptr, "@1 2=0.0 3=0.0\n@2 1=0.0 =1\n@3 1= 40000=1\n", nullptr, nullptr,
       {"CONNECT.NET:2: error: the line of @2: entry \"=1\" has no node number and is read as @0",
        "CONNECT.NET:2: warning: @2 connects to @0, which is no node",
        "CONNECT.NET:3: error: the line of @3: entry \"1=\" has no cost and is read as cost 0",
        "CONNECT.NET:3: error: the line of @3: entry \"40000=1\" names a node above 32767"}},
  Case{"a node given twice in BBSLIST.NET and CONNECT.NET: the first is kept",
       "@1 *555-555-0001 &\"Hub\"\n@2 *555-555-0002 \"Two\"\n@3 *555-555-0003 \"Three\"\n"
       "@2 *555-555-0099 \"Two again\"\n",
       "@1 2=0 3=0\n@2 1=0\n@3 1=0\n@3 1=5\n", nullptr, nullptr,
       {"BBSLIST.NET:4: error: @2 is given again (first at line 2); the nodes keep the first",
        "CONNECT.NET:4: error: @3 is given again (first at line 3); the nodes keep the first"}},
  Case{"node numbers out of range",
       "@1 *555-555-0001 &\"Hub\"\n@2 *555-555-0002 \"Two\"\n@3 *555-555-0003 \"Three\"\n"
       "@0 *555-555-0000 \"Zero\"\n@40000 *555-555-0004 \"Big\"\n",
       "@1 2=0 3=0\n@2 1=0\n@3 1=0\n@ 1=0\n", nullptr, nullptr,
       {"BBSLIST.NET:4: error: node number @0 is outside 1 to 32767 (the nodes read the line as @0)",
        "BBSLIST.NET:5: error: node number @40000 is outside 1 to 32767 (the nodes read the line "
        "as @40000)",
        "CONNECT.NET:4: error: node number @0 is outside 1 to 32767 (the nodes read the line as @0)"}},
  Case{"no node line at all", "; nothing yet\n", "", nullptr, nullptr,
       {"BBSLIST.NET: error: no node line (no line begins with '@')",
        "CONNECT.NET: error: no node line (no line begins with '@')",
        "BINKP.NET:2: warning: @1 is in no BBSLIST.NET",
        "BINKP.NET:3: warning: @2 is in no BBSLIST.NET",
        "BINKP.NET:4: warning: @3 is in no BBSLIST.NET",
        "SUBS.LST:3: warning: the host of sub GENCHAT of @1 is in no BBSLIST.NET",
        "SUBS.LST:4: warning: the host of sub TECH of @2 is in no BBSLIST.NET"}},
  Case{"a phone at the end of a line makes the nodes' reader run past it",
       "@1 \"Hub\" & *555-555-0001\n@2 *555-555-0002 \"Two\"\n@3 *555-555-0003 \"Three\"\n",
       nullptr, nullptr, nullptr,
       {"BBSLIST.NET:1: error: the nodes' reader runs past the end of the line of @1: the phone "
        "after '*' ends the line"}},
  Case{"BINKP.NET: a port after a blank, a phone as the host, bbslist text pasted in",
       nullptr, nullptr,
       "@1 hub.example.net 6502\n@2 555-555-0002\n@3 &\n", nullptr,
       {"BINKP.NET:1: error: the line of @1 gives the port after a blank: the nodes call port 24554",
        "BINKP.NET:2: error: the line of @2 gives a phone number as the host",
        "BINKP.NET:3: error: the line of @3 gives BBSLIST.NET text (\"&\") as the host"}},
  Case{"BINKP.NET: bad ports, too many words, a number the nodes never look up, twice",
       nullptr, nullptr,
       "@1 hub.example.net:0\n@2 two.example.net:port\n@3 three:24554 extra words\n"
       "@03 three.example.net\n@2 two.example.net:24554\n", nullptr,
       {"BINKP.NET:1: error: the line of @1 has port \"0\", not a number from 1 to 65535",
        "BINKP.NET:2: error: the line of @2 has port \"port\", not a number from 1 to 65535",
        "BINKP.NET:2: error: @2 is given again at line 5; the nodes keep the last",
        "BINKP.NET:3: error: the line of @3 has 4 words where \"@N host[:port]\" has two",
        "BINKP.NET:4: error: the line of @03 names node \"03\", which the nodes never look up "
        "(they look up a number as 1 to 32767 without leading zeros)"}},
  Case{"BINKP.NET: a number above 65535 is not taken for @65535, given twice",
       nullptr, nullptr,
       "@1 hub.example.net\n@2 two.example.net\n@3 three.example.net\n@99999 big.example.net\n"
       "@65535 top.example.net\n", nullptr,
       {"BINKP.NET:4: error: the line of @99999 names node \"99999\", which the nodes never look "
        "up (they look up a number as 1 to 32767 without leading zeros)",
        "BINKP.NET:5: error: the line of @65535 names node \"65535\", which the nodes never look "
        "up (they look up a number as 1 to 32767 without leading zeros)"}},
  Case{"SUBS.LST: flags read as description, a description read as flags, a long subtype",
       nullptr, nullptr, nullptr,
       "GENCHAT     1      R    General chat~1\nTECH 2 Technical talk\nLONGSUBTYPE 1 R Long\n",
       {"SUBS.LST:1: error: the line of sub GENCHAT of @1 has 4 blanks or more after the host, so "
        "the BBS reads the flags \"R\" as part of the description",
        "SUBS.LST:2: error: the line of sub TECH of @2 has \"Technical\" where the flags stand: the "
        "BBS reads it as flags (fewer than 4 blanks after the host), not as the description",
        "SUBS.LST:3: error: the line of sub LONGSUBTYPE of @1 has subtype \"LONGSUBTYPE\", longer "
        "than 7 characters"}}));

INSTANTIATE_TEST_SUITE_P(Warnings, FindingTable, testing::Values(
  Case{"a node without a connect line, a line for a node not listed, a connection to node 0",
       "@1 *555-555-0001 &\"Hub\"\n@2 *555-555-0002 \"Two\"\n@3 *555-555-0003 \"Three\"\n"
       "@4 *555-555-0004 \"Four\"\n",
       "@1 2=0 3=0 0=1\n@2 1=0\n@3 1=0\n@9 1=0\n", nullptr, nullptr,
       {"BBSLIST.NET:4: warning: @4 has no line in CONNECT.NET",
        "BBSLIST.NET:4: warning: no route from the NC @1 reaches @4: it gets no update",
        "BBSLIST.NET:4: warning: @4 has no entry in BINKP.NET",
        "CONNECT.NET:1: warning: @1 connects to @0, which is no node",
        "CONNECT.NET:4: warning: @9 has a line here but is in no BBSLIST.NET",
        "CONNECT.NET:4: warning: @9 connects to @1, but the line of @1 does not list @9 "
        "(a one-way connection)"}},
  Case{"a one-way link that cuts a node off: the NC lists @3 nowhere",
       nullptr, "@1 2=0\n@2 1=0\n@3 1=0\n", nullptr, nullptr,
       {"BBSLIST.NET:4: warning: no route from the NC @1 reaches @3: it gets no update",
        "CONNECT.NET:3: warning: @3 connects to @1, but the line of @1 does not list @3 "
        "(a one-way connection)"}},
  Case{"a node reached only by an entry on another's line, with no line of its own",
       nullptr, "@1 2=0 3=0\n@2 1=0\n@3\n", nullptr, nullptr,
       {"BBSLIST.NET:4: warning: no route from the NC @1 reaches @3: it gets no update",
        "CONNECT.NET:1: warning: @1 connects to @3, but the line of @3 does not list @1 "
        "(a one-way connection)"}},
  Case{"no NC flag, two NC flags",
       "@1 *555-555-0001 \"Hub\"\n@2 *555-555-0002 \"Two\"\n@3 *555-555-0003 \"Three\"\n",
       nullptr, nullptr, nullptr,
       {"BBSLIST.NET: warning: no node has the NC flag '&'"}},
  Case{"two NC flags",
       "@1 *555-555-0001 &\"Hub\"\n@2 *555-555-0002 & \"Two\"\n@3 *555-555-0003 \"Three\"\n",
       nullptr, nullptr, nullptr,
       {"BBSLIST.NET:2: warning: more than one node has the NC flag '&': @1, @2"}},
  Case{"a name and a phone too long for the record, flags inside the brackets",
       "@1 *555-555-0001 &\"Hub\"\n@2 *+1-555-555-00002 \"A name that is far too long for the "
       "node's record\"\n@3 *555-555-0003 [&<] \"Three\"\n",
       nullptr, nullptr, nullptr,
       {"BBSLIST.NET:2: warning: the name of @2 has 49 characters; the nodes keep 39",
        "BBSLIST.NET:2: warning: the phone of @2 has 16 characters; the nodes keep 12",
        "BBSLIST.NET:3: warning: @3 has \"[&<]\", which the nodes read as a registration "
        "number: what stands in the brackets is lost"}},
  Case{"BINKP.NET lacks a node and has one that is in no BBSLIST.NET",
       nullptr, nullptr, "@1 hub.example.net\n@2 two.example.net\n@7 seven.example.net\n",
       nullptr,
       {"BBSLIST.NET:4: warning: @3 has no entry in BINKP.NET",
        "BINKP.NET:3: warning: @7 is in no BBSLIST.NET"}},
  Case{"no BINKP.NET: no finding of entries",
       nullptr, nullptr, "-", nullptr, {}},
  Case{"SUBS.LST: a host in no BBSLIST.NET, a category CATEG.NET lacks",
       nullptr, nullptr, nullptr, "GENCHAT     9 R     General chat~1\nTECH        2       Tech~5\n",
       {"SUBS.LST:1: warning: the host of sub GENCHAT of @9 is in no BBSLIST.NET",
        "SUBS.LST:2: warning: sub TECH of @2 is in category 5, which CATEG.NET lacks"}}));
// clang-format on

TEST(NetworkCheckTest, CompiledListThatLagsBehindIsOneFinding) {
  CheckContext context;
  // Against the nodes 1, 2 and 3 of the clean list this lacks 3 and has 63 too many, so both kinds
  // of difference occur in one run.
  context.compiled_nodes = std::vector<uint16_t>{1, 2, 63};
  const Report report = check_network(clean_network(), context);
  // The two literals join into one string: both differences belong to a single finding, placed at
  // the line of the missing @3.
  EXPECT_EQ(printed(report),
            std::vector<std::string>{
                "BBSLIST.NET:4: warning: the compiled node list (BBSDATA.NET) lacks @3 and still "
                "has @63: the sends go to the compiled list; compile the node list first"});
  // A count of zero errors is left out of the summary, and one warning takes the singular.
  EXPECT_EQ(format_summary(report, "nets/prairie"), "1 warning in nets/prairie");
}

TEST(NetworkCheckTest, RoutesStartAtTheOwnNodeWhenNoNodeIsTheNc) {
  NetworkFiles files = clean_network();
  files.bbslist.text =
      "@1 *555-555-0001 \"Hub\"\n@2 *555-555-0002 \"Two\"\n@3 *555-555-0003 \"x\"\n";
  // @1 does not list @3, so a walk from @1 reaches @2 and stops. That makes @3 the node to be
  // reported once a starting point is known.
  files.connect.text = "@1 2=0\n@2 1=0\n@3 1=0\n";
  const std::string cut_off =
      "BBSLIST.NET:3: warning: no route from the NC @1 reaches @3: it gets no update";
  // With neither '&' nor an own node there is nowhere to start. Other warnings remain, such as the
  // missing NC flag, so the test looks for the one line instead of comparing the whole list.
  const auto bare = printed(check_network(files));
  EXPECT_EQ(std::find(bare.begin(), bare.end(), cut_off), bare.end());
  CheckContext context;
  // The same files now give the warning, and its text calls @1 the NC although the number came
  // from the context.
  context.own_node = 1;
  const auto on_bbs = printed(check_network(files, context));
  EXPECT_NE(std::find(on_bbs.begin(), on_bbs.end(), cut_off), on_bbs.end());
}

// The nodes the "no route" warning names, as numbers for a program to act on.
TEST(NetworkCheckTest, NamesTheCutOffNodes) {
  NetworkFiles files = clean_network();
  EXPECT_EQ(check_network(files).cut_off, std::vector<unsigned>{});
  files.bbslist.text = std::string(CLEAN_BBSLIST) + "@4 *555-555-0004 \"Four\"\r\n";
  files.binkp.text = std::string(CLEAN_BINKP) + "@4 four.example.net\n";
  // @4 is reached over two hops, @1 to @2 to @4, so only @3 is left over: its own entry for @1
  // does not help while @1 lacks the entry back.
  files.connect.text = "@1 2=0.0\n@2 1=0.0 4=0.0\n@3 1=0.0\n@4 2=0.0\n";
  EXPECT_EQ(check_network(files).cut_off, std::vector<unsigned>{3});
  // Splits the network into the pairs 1-3 and 2-4. The second pair is linked both ways within
  // itself but not to the NC, so both of its nodes are cut off, in node list order. The extra
  // parentheses below keep the macro from splitting at the comma.
  files.connect.text = "@1 3=0.0\n@2 4=0.0\n@3 1=0.0\n@4 2=0.0\n";
  EXPECT_EQ(check_network(files).cut_off, (std::vector<unsigned>{2, 4}));
}

TEST(NetworkCheckTest, CountsAndSummary) {
  NetworkFiles files = clean_network();
  // The bad entry "3.0" costs @1 its whole line, which is the error; @2 and @3 then lose their
  // route, and one warning covers both.
  files.connect.text = "@1 2=0.0 3.0\n@2 1=0.0\n@3 1=0.0\n";
  const Report report = check_network(files);
  EXPECT_EQ(report.errors, 1u);
  EXPECT_EQ(report.warnings, 1u);
  EXPECT_EQ(format_summary(report, "net"), "1 error, 1 warning in net");
  // @3 has a line without entries, giving two warnings: no route to @3, and a one-way connection
  // from @1.
  files.connect.text = "@1 2=0.0 3=0.0\n@2 1=0.0\n@3\n";
  EXPECT_EQ(count_text(check_network(files)), "2 warnings");
}

// Binary mode keeps "\r\n" as written, so the text can be compared byte for byte. The temporary
// stream closes at the end of the statement, before a test reads the file.
void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Writes just two of the five files, in differing case. The read must still succeed, take the
// names found on disk, and leave BINKP.NET with its default name and no text. The last check shows
// that the absence of the other three files gives no finding.
TEST(NetworkCheckTest, ReadsTheFilesOfADirectoryWhateverTheirCase) {
  fixture::TempDir dir;
  write(dir.path() + "/bbslist.net", CLEAN_BBSLIST);
  write(dir.path() + "/Connect.Net", CLEAN_CONNECT);
  NetworkFiles files;
  std::string error;
  ASSERT_TRUE(read_network_files(dir.path(), files, error)) << error;
  EXPECT_EQ(files.bbslist.name, "bbslist.net");
  EXPECT_EQ(files.connect.name, "Connect.Net");
  EXPECT_EQ(files.bbslist.text, CLEAN_BBSLIST);
  EXPECT_FALSE(files.binkp.text);
  EXPECT_EQ(files.binkp.name, "BINKP.NET");
  const auto lines = printed(check_network(files));
  EXPECT_EQ(lines, std::vector<std::string>{});
}

// The reason is matched by a part of its text, so the rest of the message may change without
// breaking the test.
TEST(NetworkCheckTest, MissingDirectoryCannotBeRead) {
  NetworkFiles files;
  std::string error;
  EXPECT_FALSE(read_network_files("/nonexistent/kel-network", files, error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

// A default NetworkFiles has no texts at all. Just the node list and the connections are demanded,
// and their absence must not set off further findings.
TEST(NetworkCheckTest, MissingNodeListIsAnError) {
  NetworkFiles files;
  const auto lines = printed(check_network(files));
  EXPECT_EQ(lines, (std::vector<std::string>{"BBSLIST.NET: error: there is no BBSLIST.NET",
                                             "CONNECT.NET: error: there is no CONNECT.NET"}));
}

}  // namespace
}  // namespace netcheck
