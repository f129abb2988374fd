// kelpkt, the built program, on the packet files that kel itself writes in a
// fixture BBS, on those files cut short, and on files that are no packet files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/bbs_fixture.h"
#include "testing/host_files.h"
#include "testing/le_bytes.h"
#include "testing/packets.h"
#include "testing/settings_bytes.h"
#include "testing/test_packets.h"

using packet::MINOR_BBSLIST;
using packet::MINOR_SUBS;
using records::SET_SEND_SSM;

namespace {

namespace fs = std::filesystem;
namespace tp = test_packets;

// Runs the built packet reader on two kinds of input. KelPackets builds a BBS, lets kel send into
// its network directory, and checks the listing, the extraction and the verdict on cut files
// against the packets in P2.NET, P4.NET and P7.NET. HostileInput needs no BBS: it puts together
// sound and damaged files from packet builders and checks messages, exit status and what is left
// in the target directory. Exit status 2 stands for a wrong command line, 1 for input or a target
// that cannot be used.
const char* const NET_DIR = "NETS\\TESTNET\\";
// More than the eight nodes that a listing spells out, so the shortened form "1 2 3 4 5 6 7 8 ...
// (20 nodes)" is tested.
constexpr unsigned NODES = 20;

// TZ is fixed so that the output cannot depend on the time zone of the machine.
fixture::RunResult kelpkt(const std::vector<std::string>& args, const std::string& cwd) {
  return fixture::run_program(fixture::program_path("kelpkt"), args, cwd, "", {{"TZ", "UTC"}});
}

// A final newline adds no empty line, so the size is the number of lines printed.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The keys keep the case of the names on disk, so two directories are equal only if the names
// agree in case as well as the bytes.
std::map<std::string, std::string> directory_content(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = fixture::read_file(entry.path()).value_or("?");
  return files;
}

// A BBS that is the network coordinator of a network of 20 nodes, SSM notices on.
class KelPackets : public ::testing::Test {
 protected:
  void SetUp() override {
    auto network = fixture::numbered_network("TESTNET", NET_DIR, NODES);
    fixture::give_clean_node_files(network);
    network.files["SUBS.LST"] = "Subs, first\r\n";
    setup.networks.push_back(network);
    setup.config_kel = fixture::to_bytes(fixture::settings_bytes(SET_SEND_SSM));
    ASSERT_TRUE(fixture::build_bbs(bbs.path(), setup));
    net_dir = fixture::host_dir(bbs.path(), setup, NET_DIR);
  }

  // A failed ASSERT returns from this helper only. The test itself runs on and fails again at
  // whatever the send should have left.
  void kel(const std::string& action) {
    const auto run = fixture::run_program(fixture::program_path("kel"), {action}, bbs.path(), "n");
    ASSERT_EQ(run.exit_code, 0) << action << "\n" << run.out << run.err;
  }

  std::string packet_file(const std::string& name) {
    const auto path = fixture::find_file(net_dir, name);
    EXPECT_TRUE(path) << name;
    // After the failed expectation the test goes on with a path that should not exist, instead of
    // reading an empty optional.
    return path.value_or(net_dir + "/missing");
  }

  fixture::TempDir bbs;
  fixture::BbsSetup setup;
  std::string net_dir;
};

TEST_F(KelPackets, ListsEveryPacketKelWrites) {
  // The order of sends fixes the order in P2.NET: /F puts in BBSLIST.NET and CONNECT.NET, then /S
  // adds SUBS.LST.
  kel("/F");
  kel("/S");
  kel("/P");
  const std::string p2 = packet_file("P2.NET");
  const std::string p4 = packet_file("P4.NET");
  const std::string p7 = packet_file("P7.NET");
  const auto run = kelpkt({p2, p4, p7}, bbs.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 5u + 3 + 5) << run.out;  // each file: its name, its packets, the summary

  const std::string nodes = "from 1.1, list 20: 1 2 3 4 5 6 7 8 ... (20 nodes), ";
  EXPECT_EQ(lines[0], p2);
  const char* const files[] = {"1 BBSLIST.NET", "2 CONNECT.NET", "3 SUBS.LST"};
  const char* const roles[] = {"NC", "NC", "SC"};  // SUBS.LST goes out as the sub coordinator
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(lines[1 + i]);
    EXPECT_NE(lines[1 + i].find(": update, minor " + std::string(files[i]) + ", " + nodes),
              std::string::npos);
    EXPECT_NE(lines[1 + i].find(", method 42, magic \"KELP\", role \"" + std::string(roles[i]) +
                                "\", copy agrees"),
              std::string::npos);
  }
  EXPECT_EQ(lines[1].rfind("0: update", 0), 0u);
  const auto p2_size = fs::file_size(p2);
  EXPECT_EQ(lines[4], p2 + ": 3 packets, " + std::to_string(p2_size) + " bytes, all whole");
  EXPECT_EQ(lines[5], p4);
  EXPECT_EQ(lines[6].rfind("0: ping, minor 0, " + nodes, 0), 0u) << lines[6];
  EXPECT_NE(lines[6].find(", length 0, method 0"), std::string::npos);
  // A ping has no content, so its size is the 24-byte header and 20 list entries of 2 bytes: 24 +
  // 40 = 64.
  EXPECT_EQ(lines[7], p4 + ": 1 packet, 64 bytes, all whole");
  EXPECT_EQ(lines[8], p7);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(lines[9 + i]);
    EXPECT_NE(lines[9 + i].find(": notice, minor 0, " + nodes), std::string::npos);
    EXPECT_NE(lines[9 + i].find(", text \""), std::string::npos);
  }
  EXPECT_EQ(lines[12].rfind(p7 + ": 3 packets, ", 0), 0u);

  for (const std::string& file : {p2, p4, p7}) {
    const auto check = kelpkt({"--check", file}, bbs.path());
    EXPECT_EQ(check.exit_code, 0) << check.err;
    // With --check the packet lines are dropped and one line per file is left.
    EXPECT_EQ(lines_of(check.out).size(), 1u) << check.out;
  }
}

// The network software hands each update's content to kelrecv; kelpkt's
// extract must leave the very same files, the later of two updates winning.
TEST_F(KelPackets, ExtractsWhatKelrecvWritesOnANode) {
  kel("/F");
  kel("/S");
  // Changing the file between two sends puts two different SUBS.LST updates into P2.NET.
  ASSERT_TRUE(
      fixture::write_file(fixture::host_path(bbs.path(), setup, std::string(NET_DIR) + "SUBS.LST"),
                          "Subs, second and longer\r\n"));
  kel("/S");
  const std::string p2 = packet_file("P2.NET");
  const auto packets = fixture::split_packets(fixture::read_file(p2).value_or(""));
  ASSERT_TRUE(packets);
  // Two packets from /F and one from each /S.
  ASSERT_EQ(packets->size(), 4u);

  const std::string node = bbs.path() + "/node/";
  const std::string extracted = bbs.path() + "/extracted";
  fs::create_directories(node);
  fs::create_directories(extracted);
  int number = 0;
  for (const std::string& packet : *packets) {
    // The content follows the header and the node list. The list length stands at offset 12, so
    // for 20 nodes the content begins at 24 + 2 * 20 = 64.
    const std::size_t content_at = 24 + 2 * std::size_t{fixture::u16_at(packet, 12)};
    char name[16];
    std::snprintf(name, sizeof name, "upd%07d", ++number);
    ASSERT_TRUE(fixture::write_file(node + name, packet.substr(content_at)));
    // The results are expected beside the input file in node/, not in the working directory. The
    // input must also be gone afterwards, or the directory comparison below would find an extra
    // name.
    const auto run =
        fixture::run_program(fixture::program_path("kelrecv"), {node + name}, bbs.path(), "");
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  const auto run = kelpkt({"--extract", extracted, p2}, bbs.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Four packets give three lines, as two of them carry the same file.
  EXPECT_EQ(lines_of(run.out).size(), 3u) << run.out;
  EXPECT_EQ(directory_content(extracted), directory_content(node));
  EXPECT_EQ(fixture::read_file(extracted + "/subs.lst"), "Subs, second and longer\r\n");
}

// Every cut of a small packet file kel wrote: sound exactly where a packet
// ends, otherwise a fault at the offset of the packet that was cut.
TEST_F(KelPackets, TellsEveryCutOfAFileFromAWholeOne) {
  kel("/F");
  const std::string whole = fixture::read_file(packet_file("P2.NET")).value_or("");
  const auto packets = fixture::split_packets(whole);
  ASSERT_TRUE(packets);
  std::vector<std::size_t> ends;
  std::size_t end = 0;
  // Collects the running end offsets: packets of 100 and 80 bytes would give 100 and 180.
  for (const std::string& packet : *packets) ends.push_back(end += packet.size());
  const std::string cut_file = bbs.path() + "/cut.net";
  // Starts at 1 because an empty file has a message of its own, tested in HostileInput. The last
  // round is the whole file.
  for (std::size_t cut = 1; cut <= whole.size(); ++cut) {
    ASSERT_TRUE(fixture::write_file(cut_file, whole.substr(0, cut)));
    const auto run = kelpkt({"--check", cut_file}, bbs.path());
    // The first packet end at or after the cut. It may be dereferenced as long as the last end
    // equals the file size, which no cut exceeds.
    const auto next_end = std::lower_bound(ends.begin(), ends.end(), cut);
    if (*next_end == cut) {
      ASSERT_EQ(run.exit_code, 0) << "cut at " << cut << ": " << run.err;
      continue;
    }
    // With ends at 100 and 180, a cut at 150 falls in the packet that starts at 100, and a cut at
    // 60 in the one at 0.
    const std::size_t start = next_end == ends.begin() ? 0 : *(next_end - 1);
    ASSERT_EQ(run.exit_code, 1) << "cut at " << cut;
    ASSERT_EQ(run.out, "");
    // Only the start of the line is compared, since the reason differs with the place of the cut.
    ASSERT_EQ(
        run.err.rfind("kelpkt: " + cut_file + ": at offset " + std::to_string(start) + ": ", 0), 0u)
        << "cut at " << cut << ": " << run.err;
  }
}

class HostileInput : public ::testing::Test {
 protected:
  fixture::TempDir dir;
};

TEST_F(HostileInput, GetsOneClearLineAndExitCodeOneAndNothingWritten) {
  // 24 header bytes and two list entries make 28 bytes, the offset at which the cut header is
  // reported.
  const std::string sound = tp::ping({1, 2});
  // The sizes in the messages are header, list and content: 24 + 2 + 4 = 30 for the notice, and 24
  // + 131070 + 4294967295 = 4295098389 for the 0xFF bytes. The latter does not fit in 32 bits, so
  // a sum that wrapped would show.
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // none: a directory
    std::string line;
  } cases[] = {
      {"empty", "", "is empty: it holds no packets"},
      {"cut header", sound + sound.substr(0, 23),
       "at offset 28: the file ends inside a packet header (23 of 24 bytes)"},
      {"past the end", tp::notice({1}, "text").substr(0, 29),
       "at offset 0: the packet runs past the end of the file: list length 1 and length 4 "
       "make 30 bytes, 29 are left"},
      {"all 0xFF", std::string(64, '\xFF'),
       "at offset 0: the packet runs past the end of the file: list length 65535 and length "
       "4294967295 make 4295098389 bytes, 64 are left"},
      {"a directory", std::nullopt, "is a directory, not a packet file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path() + "/input";
    // The path is a file in one case and a directory in another, so the old one has to go first.
    fs::remove_all(path);
    if (c.bytes) {
      ASSERT_TRUE(fixture::write_file(path, *c.bytes));
    } else {
      fs::create_directory(path);
    }
    const std::string out = dir.path() + "/out";
    fs::create_directories(out);
    // Listing, checking and extracting must all refuse the input with the same single line.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{path}, {"--check", path}, {"--extract", out, path}}) {
      const auto run = kelpkt(args, dir.path());
      EXPECT_EQ(run.exit_code, 1) << args[0];
      EXPECT_EQ(run.err, "kelpkt: " + path + ": " + c.line + "\n") << args[0];
      EXPECT_TRUE(fs::is_empty(out)) << args[0];
    }
  }
}

TEST_F(HostileInput, ASoundFileBehindABrokenOneIsNotExtractedEither) {
  const std::string sound = dir.path() + "/sound.net";
  const std::string broken = dir.path() + "/broken.net";
  ASSERT_TRUE(fixture::write_file(sound, tp::update(MINOR_SUBS, {1}, "subs")));
  const std::string update = tp::update(MINOR_BBSLIST, {1}, "list");
  // A whole update followed by the same one less its last byte, so the fault lies at offset
  // update.size().
  ASSERT_TRUE(fixture::write_file(broken, update + update.substr(0, update.size() - 1)));
  const std::string out = dir.path() + "/out";
  fs::create_directories(out);
  // The sound file comes first: a program that wrote while it read would already have left its
  // content in `out`.
  const auto run = kelpkt({"--extract", out, sound, broken}, dir.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find(broken + ": at offset " + std::to_string(update.size())),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(HostileInput, ListingStopsAtTheFaultWithoutTheSoundSummary) {
  std::string copy_differs = tp::update(MINOR_SUBS, {1}, "x");
  // The content begins at 24 + 2 = 26, the copy of the header 8 bytes further on, and the length
  // is at offset 18 within it.
  copy_differs[24 + 2 + 8 + 18] = 1;  // the copy's length
  const std::string path = dir.path() + "/p2.net";
  ASSERT_TRUE(fixture::write_file(path, tp::ping({1}) + copy_differs));
  const auto run = kelpkt({path}, dir.path());
  EXPECT_EQ(run.exit_code, 1);
  const auto lines = lines_of(run.out);
  // The file name, the ping and the faulty update. A fourth line would be the summary, which must
  // not appear.
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_NE(lines[2].find("copy differs"), std::string::npos);
  EXPECT_EQ(run.err, "kelpkt: " + path +
                         ": at offset 26: the update header's copy of the packet header "
                         "differs from it\n");
}

TEST_F(HostileInput, WrongCommandLinesAndTargets) {
  const std::string path = dir.path() + "/p4.net";
  ASSERT_TRUE(fixture::write_file(path, tp::ping({1})));
  // A missing file or a target that is no directory ends with 1, as the command line itself is
  // well formed.
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string first_line;
  } cases[] = {
      {{}, 2, "kelpkt: no packet file given"},
      {{"--verbose", path}, 2, "kelpkt: unknown or repeated option --verbose"},
      {{"--check", "--check", path}, 2, "kelpkt: unknown or repeated option --check"},
      {{"--extract"}, 2, "kelpkt: --extract needs a directory"},
      {{"--extract", path, path}, 1, "kelpkt: " + path + ": not a directory"},
      {{dir.path() + "/missing"}, 1, "kelpkt: " + dir.path() + "/missing: cannot be opened"},
  };
  for (const auto& c : cases) {
    const auto run = kelpkt(c.args, dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << c.first_line;
    // at() throws on empty output, so a silent program fails the test instead of causing an access
    // out of range.
    EXPECT_EQ(lines_of(run.err).at(0), c.first_line);
  }
}

// WWIV 5's network-information files, as its receiver stores them.
TEST_F(HostileInput, ExtractsNetworkInformationFilesAsAWwiv5Node) {
  const std::string path = dir.path() + "/p1.net";
  // The order counts: the named CATEG arrives while the old file is still there, and minor type 7
  // comes after it. Minor types 1 and 3 become bbslist.net and subs.lst.
  ASSERT_TRUE(fixture::write_file(
      path, tp::net_info(1, {2, 3}, "bbs list") + tp::named_file(0x0001, "BINKP", {2}, "binkp") +
                tp::named_file(0x0000, "CATEG", {2}, "new categories") +
                tp::net_info(3, {2}, "subs") + tp::net_info(7, {2}, "networks")));
  const std::string out = dir.path() + "/out";
  fs::create_directories(out);
  // Stored in upper case on purpose: the new categ.net must take its place, not stand beside it.
  ASSERT_TRUE(fixture::write_file(out + "/CATEG.NET", "old categories"));
  const auto run = kelpkt({"--extract", out, path}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Comparing the whole directory also shows that no CATEG.NET is left over.
  EXPECT_EQ(directory_content(out), (std::map<std::string, std::string>{
                                        {"bbslist.net", "bbs list"},
                                        {"binkp.net", "binkp"},
                                        {"categ.net", "networks"},
                                        {"subs.lst", "subs"},
                                    }));
  // The named CATEG may not replace the old file; the later minor type 7 does.
  EXPECT_NE(run.out.find("wrote " + out + "/categ.net"), std::string::npos) << run.out;
}

}  // namespace
