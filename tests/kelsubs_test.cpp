// The sub coordinator's round: kel pings the network, the network software
// appends each host's answer to SUBS.INF (played here by the test), kelsubs
// compiles SUBS.LST from them, and kel sends it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/network_files.h"
#include "testing/bbs_fixture.h"
#include "testing/host_files.h"
#include "testing/le_bytes.h"
#include "testing/packets.h"
#include "testing/text_lines.h"

namespace {

namespace fs = std::filesystem;

// Spelled as the BBS configuration spells it, with backslashes. The tests reach the same directory
// on the host through net_dir().
const std::string NET_DIR = "NETS\\TESTNET\\";
constexpr std::size_t UPDATE_HEADER_SIZE = 98;

// Each sub here meets a different fate. Host 2 answers with a new description for GENCHAT, host 7
// answers without OLDSUB, and host 9 gives no answer about QUIET. The two lines at the top must
// survive a round, and so must the loose spacing of the QUIET line, byte for byte.
const std::string OLD_LIST =
    " TESTNET subs, kept by the sub coordinator\r\n"
    "\r\n"
    "GENCHAT     2 R     General Chat~0\r\n"
    "OLDSUB      7       Retired sub~1\r\n"
    "QUIET 9 R Sub of a host that does not answer~2\r\n";

// Each answer as a host's network software sends it: lines joined by CR LF,
// none after the last; the receiving side appends it to SUBS.INF as it is.
const std::vector<std::string> ANSWERS = {
    "GENCHAT     2 R     General Chat, renamed~0\r\n"
    "SYSOPS      2 RN    Sysops only~4",
    "1001        7       Numbered sub~0",
    "ANSI      300 A     ANSI art~12\r\n"
    "PROGRAM   300 R     Programming~7",
};

// The subs come out sorted by name, not by host: 1001 of host 7 precedes ANSI of host 300, which
// precedes GENCHAT of host 2.
const std::string NEW_LIST =
    " TESTNET subs, kept by the sub coordinator\r\n"
    "\r\n"
    "1001        7       Numbered sub~0\r\n"
    "ANSI      300 A     ANSI art~12\r\n"
    "GENCHAT     2 R     General Chat, renamed~0\r\n"
    "PROGRAM   300 R     Programming~7\r\n"
    "QUIET 9 R Sub of a host that does not answer~2\r\n"
    "SYSOPS      2 RN    Sysops only~4\r\n";

// The counts must agree with the two lists: the old one has 3 subs, OLDSUB goes and 4 are added,
// so 3 - 1 + 4 = 6. GENCHAT counts as changed, not as dropped and added.
const std::string SUMMARY =
    "Answers read: 3\n"
    "Hosts that answered: 3 (2, 7, 300)\n"
    "Added: 4\n"
    "  1001    @7\n"
    "  ANSI    @300\n"
    "  PROGRAM @300\n"
    "  SYSOPS  @2\n"
    "Changed: 1\n"
    "  GENCHAT @2\n"
    "Dropped, no longer offered by their host: 1\n"
    "  OLDSUB  @7\n"
    "Kept from silent hosts: 1\n"
    "  QUIET   @9\n"
    "Dropped from silent hosts: 0\n"
    "Subs in the new SUBS.LST: 6\n";

// Every line of the list but those kept from its top is a sub the BBS carries.
void expect_bbs_carries_every_sub(const std::string& list) {
  for (const std::string& line : fixture::crlf_lines(list)) {
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there, compare
    // below the space and be skipped unchecked.
    if (line.empty() || static_cast<unsigned char>(line[0]) <= ' ') continue;
    EXPECT_EQ(records::subs_line_fault(line), "") << line;
  }
}

// Runs the real kel and kelsubs programs over a BBS built in a fresh temporary directory for each
// test. The helpers read root_ and setup_, so they are usable only after build(), which SetUp()
// calls.
class KelsubsTest : public testing::Test {
 protected:
  void SetUp() override { build({{"SUBS.LST", OLD_LIST}}); }

  // Maps file names to contents for the network directory; an empty map gives a network with no
  // SUBS.LST. A test may call it again to start over in a new directory, after which net_dir()
  // points there. It returns void because ASSERT_TRUE requires that.
  void build(std::map<std::string, std::string> files) {
    root_ = std::make_unique<fixture::TempDir>();
    setup_ = fixture::BbsSetup{};
    fixture::NetworkSetup net;
    net.name = "TESTNET";
    net.directory = NET_DIR;
    net.own_node = 1;
    // Node 9 hosts a sub but never answers the ping.
    for (const int n : {1, 2, 7, 9, 300})
      net.nodes.push_back(
          {static_cast<uint16_t>(n), "555-555-5555", "System " + std::to_string(n), 1, 0});
    net.files = std::move(files);
    // Has to come before net is copied into setup_.networks, since later changes to net would not
    // reach the BBS that is built.
    fixture::give_clean_node_files(net);
    setup_.networks = {net};
    ASSERT_TRUE(fixture::build_bbs(root_->path(), setup_));
  }

  std::string net_dir() const { return fixture::host_dir(root_->path(), setup_, NET_DIR); }

  // The host path of a file of the network directory in whatever case it has
  // on disk; the lower-case name when there is none.
  std::string net_path(const std::string& name) const {
    return fixture::find_file(net_dir(), name).value_or(net_dir() + "/" + fixture::lower(name));
  }

  // A missing file gives nullopt and an empty one gives "", a difference the tests rely on for
  // SUBS.INF after a ping and for an absent SUBS.BAK.
  std::optional<std::string> net_file(const std::string& name) const {
    return fixture::read_file(net_path(name));
  }

  // Names come back in their case on disk, unlike lookups through net_path(), so comparisons of
  // this set also pin the case and reveal leftover files.
  std::set<std::string> net_entries() const { return fixture::entry_names(net_dir()); }

  void append_answers(const std::vector<std::string>& answers) const {
    std::ofstream out(net_path("SUBS.INF"), std::ios::binary | std::ios::app);
    // No separator is written, so the last line of one answer runs into the first of the next:
    // "Sysops only~4" and "1001        7" become "Sysops only~41001        7". kelsubs has to
    // split them again for NEW_LIST to come out.
    for (const std::string& answer : answers) out << answer;
  }

  fixture::RunResult kelsubs(std::vector<std::string> args) const {
    return fixture::run_program(fixture::program_path("kelsubs"), args, root_->path(), "");
  }

  fixture::RunResult kel(const std::vector<std::string>& args, const std::string& keys = "") const {
    return fixture::run_program(fixture::program_path("kel"), args, root_->path(), keys);
  }

  std::unique_ptr<fixture::TempDir> root_;
  fixture::BbsSetup setup_;
};

TEST_F(KelsubsTest, PingRoundGivesTheListThatKelSends) {
  const auto ping = kel({"/P"});
  ASSERT_EQ(ping.exit_code, 0) << ping.out << ping.err;
  // The ping must leave an empty SUBS.INF, not a missing one; the two cases give different errors.
  ASSERT_EQ(net_file("SUBS.INF"), "");

  // No host has answered yet: nothing to compile from.
  auto run = kelsubs({net_dir()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("is empty"), std::string::npos) << run.err;
  EXPECT_EQ(net_file("SUBS.LST"), OLD_LIST);

  append_answers(ANSWERS);
  run = kelsubs({net_dir()});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  // Only the start is compared, because a run that writes may print more after the summary. The
  // dry run test compares the whole output.
  EXPECT_EQ(run.out.substr(0, SUMMARY.size()), SUMMARY);
  EXPECT_EQ(net_file("SUBS.LST"), NEW_LIST);
  EXPECT_EQ(net_file("SUBS.BAK"), OLD_LIST);
  EXPECT_EQ(net_entries(),
            (std::set<std::string>{"BBSDATA.IND", "BBSDATA.NET", "BBSLIST.NET", "CONNECT.NET",
                                   "SUBS.LST", "p4.net", "subs.bak", "subs.inf"}));
  expect_bbs_carries_every_sub(net_file("SUBS.LST").value_or(""));

  const auto send = kel({"/S"});
  ASSERT_EQ(send.exit_code, 0) << send.out << send.err;
  const auto packets = fixture::split_packets(net_file("P2.NET").value_or(""));
  ASSERT_TRUE(packets.has_value());
  ASSERT_EQ(packets->size(), 1u);
  const std::string& packet = (*packets)[0];
  EXPECT_EQ(fixture::u16_at(packet, 8), 22);  // an update
  EXPECT_EQ(fixture::u16_at(packet, 10), 3);  // of SUBS.LST
  // The list text follows a 24-byte header, two bytes for each entry counted at offset 12, and the
  // update header. With no entries it starts at 24 + 0 + 98 = 122, with four at 130.
  const std::size_t body_at =
      24 + 2 * std::size_t{fixture::u16_at(packet, 12)} + UPDATE_HEADER_SIZE;
  EXPECT_EQ(packet.substr(body_at), NEW_LIST);
}

TEST_F(KelsubsTest, DryRunShowsTheSummaryAndWritesNothing) {
  append_answers(ANSWERS);
  // Taken after the answers are appended, since that creates SUBS.INF.
  const auto before = net_entries();
  const auto run = kelsubs({"--dry-run", net_dir()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, SUMMARY + "Dry run: nothing written\n");
  EXPECT_EQ(net_entries(), before);
  EXPECT_EQ(net_file("SUBS.LST"), OLD_LIST);
}

TEST_F(KelsubsTest, DropSilentLeavesOutTheSubsOfHostsThatDidNotAnswer) {
  append_answers(ANSWERS);
  const auto run = kelsubs({"--drop-silent", net_dir()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("Kept from silent hosts: 0\nDropped from silent hosts: 1\n  QUIET   @9\n"),
            std::string::npos)
      << run.out;
  std::string expected = NEW_LIST;
  const std::string quiet = "QUIET 9 R Sub of a host that does not answer~2\r\n";
  // If NEW_LIST ever lost this exact line, find() would return npos and erase() would throw, so
  // the expectation cannot silently stay whole.
  expected.erase(expected.find(quiet), quiet.size());
  EXPECT_EQ(net_file("SUBS.LST"), expected);
}

TEST_F(KelsubsTest, NeverWritesThroughASymbolicLink) {
  append_answers(ANSWERS);
  const std::string elsewhere = root_->path() + "/elsewhere.txt";
  ASSERT_TRUE(fixture::write_file(elsewhere, "not a list of subs\n"));
  for (const char* name : {"SUBS.LST", "SUBS.BAK"}) {
    SCOPED_TRACE(name);
    const std::string link = net_dir() + "/" + name;
    const std::string kept = net_dir() + "/kept";
    // symlink_status looks at the entry itself, not at what a link points to. The real file must
    // move aside first, because symlink() fails on an existing name. Only the SUBS.LST pass has
    // one to move.
    if (fs::exists(fs::symlink_status(link))) fs::rename(link, kept);
    ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);
    const auto before = net_entries();
    const auto run = kelsubs({net_dir()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("is a symbolic link; nothing written"), std::string::npos) << run.err;
    EXPECT_EQ(fixture::read_file(elsewhere), "not a list of subs\n");
    // The link must also not have been replaced by a regular file, which would leave its target
    // intact and pass the check above.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(net_entries(), before);
    // Removes the link, not its target. Restoring the real SUBS.LST lets the SUBS.BAK pass begin
    // from an ordinary list.
    fs::remove(link);
    if (fs::exists(kept)) fs::rename(kept, link);
  }
}

TEST_F(KelsubsTest, BadAnswersAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* name;
    // nullopt leaves the file uncreated, while "" creates it empty.
    std::optional<std::string> subs_inf;
    std::string message;
  };
  // The last case is 16,777,217 bytes, one past the limit. In the junk case the TOOLONGSUB line
  // has a host and a description like a good line, but a ten-character name.
  const Case cases[] = {
      {"missing", std::nullopt, "is missing"},
      {"empty", "", "is empty"},
      {"junk only", "not an answer\r\n\r\nTOOLONGSUB  2 R x~0\r\n", "holds no answer line"},
      {"over 16 MB", std::string(16 * 1024 * 1024 + 1, 'x'), "is over 16 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so that no SUBS.INF is left from the one before.
    build({{"SUBS.LST", OLD_LIST}});
    if (c.subs_inf) {
      ASSERT_TRUE(fixture::write_file(net_path("SUBS.INF"), *c.subs_inf));
    }
    const auto before = net_entries();
    const auto run = kelsubs({net_dir()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(net_entries(), before);
    EXPECT_EQ(net_file("SUBS.LST"), OLD_LIST);
  }
}

TEST_F(KelsubsTest, BadLinesAreReportedAndTheRestGoesOn) {
  append_answers({"garbage line\r\n" + ANSWERS[0] + "\r\n", "BIGHOST  70000 R  x~0\r\n", ANSWERS[1],
                  ANSWERS[2]});
  const auto run = kelsubs({net_dir()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("subs.inf line 1: has no host number\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("subs.inf line 4: has the host 70000, outside 1..65,534\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("Answer lines skipped: 2\n"), std::string::npos) << run.out;
  EXPECT_EQ(net_file("SUBS.LST"), NEW_LIST);
}

TEST_F(KelsubsTest, FirstRoundWithoutAListAndARoundThatChangesNothing) {
  // With no old list there are no top lines to keep and no QUIET to carry over, so the result
  // holds just the five subs answered.
  build({});
  append_answers(ANSWERS);
  auto run = kelsubs({net_dir()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string first = net_file("SUBS.LST").value_or("");
  EXPECT_EQ(first,
            "1001        7       Numbered sub~0\r\n"
            "ANSI      300 A     ANSI art~12\r\n"
            "GENCHAT     2 R     General Chat, renamed~0\r\n"
            "PROGRAM   300 R     Programming~7\r\n"
            "SYSOPS      2 RN    Sysops only~4\r\n");
  EXPECT_FALSE(net_file("SUBS.BAK").has_value());
  EXPECT_TRUE(fs::exists(net_dir() + "/subs.lst"));

  // SUBS.INF still holds the same answers, so the compiled list equals the one on disk. A needless
  // rewrite would show up as a SUBS.BAK.
  run = kelsubs({net_dir()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("SUBS.LST is unchanged; nothing written\n"), std::string::npos);
  EXPECT_FALSE(net_file("SUBS.BAK").has_value());
}

TEST_F(KelsubsTest, CommandLine) {
  auto run = kelsubs({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.rfind("kelsubs ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find_first_of("0123456789"), std::string::npos) << run.out;
  // The first line end is also the last character, so the output is exactly one line.
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
  run = kelsubs({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("Usage: kelsubs [--drop-silent] [--dry-run] NETWORK_DIR"),
            std::string::npos);
  // No directory, an unknown option and two directories are usage errors with exit code 2;
  // failures met while working, such as the missing directory below, give 1.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"--frobnicate", net_dir()}, {net_dir(), net_dir()}}) {
    run = kelsubs(args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err, "");
  }
  run = kelsubs({root_->path() + "/no-such-dir"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("is not a directory"), std::string::npos);
}

}  // namespace
