// kel's batch switches /F, /S and /P as a sysop's nightly script runs them:
// the packets they leave in the network directory, byte for byte, and what
// they write on the screen.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "testing/bbs_fixture.h"
#include "testing/le_bytes.h"
#include "testing/packets.h"
#include "testing/settings_bytes.h"

using records::SET_EXPERT;
using records::SET_SEND_SSM;
using records::SET_SUPER_FAST;

namespace {

using fixture::le16;
using fixture::le32;
using fixture::lower;
using fixture::settings_bytes;
using fixture::split_packets;
using fixture::u16_at;
using fixture::u32_at;

constexpr uint16_t NODE_NC_FLAG = 0x0200;
const std::string NET_DIR = "NETS\\TESTNET\\";

// Builds the 24 header bytes kel should write: four fixed words, then main type at offset 8, minor
// type at 10, list length at 12, date at 14, content length at 18 and method at 22. The word at
// offset 4 is the sending node and is fixed at 1, so this fits only packets of a BBS built as node
// 1.
std::string net_header(uint16_t main_type, uint16_t minor_type, uint16_t list_length, uint32_t date,
                       uint32_t length, uint16_t method) {
  return le16(0) + le16(1) + le16(1) + le16(1) + le16(main_type) + le16(minor_type) +
         le16(list_length) + le32(date) + le32(length) + le16(method);
}

// Must stay defined above BBSLIST and CONNECT, which are built from it while the file's constants
// are initialised in order. Four nodes take 8 bytes of node list; 300 is 2C 01 in little-endian
// form, so it also shows a swapped or dropped high byte.
const std::vector<uint16_t> NODES = {1, 2, 7, 300};

std::string node_list() {
  std::string list;
  for (uint16_t n : NODES) list += le16(n);
  return list;
}

// Only node 1 carries NODE_NC_FLAG, so the default own node of build() makes this BBS the
// coordinator, and own = 7 makes it an ordinary node.
std::vector<fixture::NodeSetup> node_setups() {
  std::vector<fixture::NodeSetup> nodes;
  for (uint16_t n : NODES) {
    nodes.push_back({n, "555-555-5555", "System " + std::to_string(n), 1,
                     static_cast<uint16_t>(n == 1 ? NODE_NC_FLAG : 0)});
  }
  return nodes;
}

// BBSLIST.NET and CONNECT.NET as a clean network of NODES, whose NC is node 1,
// has them: what the check before a send passes.
const std::string BBSLIST = fixture::node_list_text(node_setups(), 1);
const std::string CONNECT = fixture::connect_text(node_setups(), 1);

class BatchTest : public testing::Test {
 protected:
  // This BBS is node `own` of TESTNET, whose NC is node 1.
  void build(uint16_t flags, uint16_t own = 1,
             std::map<std::string, std::string> files = {
                 {"BBSLIST.NET", BBSLIST}, {"CONNECT.NET", CONNECT}, {"SUBS.LST", "subs\r\n"}}) {
    // Each call starts on a new directory and a blank setup, so a test that builds once per case
    // finds no packets of the case before.
    root_ = std::make_unique<fixture::TempDir>();
    setup_ = fixture::BbsSetup{};
    fixture::NetworkSetup net;
    net.name = "TESTNET";
    net.directory = NET_DIR;
    net.own_node = own;
    net.nodes = node_setups();
    net.files = std::move(files);
    setup_.networks = {net};
    std::string settings = settings_bytes(flags);
    setup_.config_kel = std::vector<uint8_t>(settings.begin(), settings.end());
    ASSERT_TRUE(fixture::build_bbs(root_->path(), setup_));
  }

  // Notes the time in whole seconds on both sides of the run; expect_date_of_run needs both
  // values, so it holds only for packets of the latest run.
  fixture::RunResult kel(const std::vector<std::string>& args, const std::string& keys = "") {
    before_ = static_cast<uint32_t>(std::time(nullptr));
    auto result = fixture::run_program(fixture::program_path("kel"), args, root_->path(), keys);
    after_ = static_cast<uint32_t>(std::time(nullptr));
    return result;
  }

  // A file of the network directory in either case: kel creates new files
  // in lower case.
  std::optional<std::string> net_file(const std::string& name) const {
    // The name as given is tried first, then its lower-case form; nothing comes back only when
    // neither can be read.
    for (const std::string& form : {name, lower(name)}) {
      auto content = fixture::read_file(fixture::host_path(root_->path(), setup_, NET_DIR + form));
      if (content) return content;
    }
    return std::nullopt;
  }

  // A missing file and an empty one both give an empty string here; use net_file where the
  // difference matters.
  std::string packet_file(const std::string& name) const { return net_file(name).value_or(""); }

  void expect_date_of_run(const std::string& packet) const {
    EXPECT_GE(u32_at(packet, 14), before_);
    EXPECT_LE(u32_at(packet, 14), after_);
  }

  // The whole update, but for the 60 bytes of the UpdateHeader that no
  // reader looks at (the text after its terminator, the reserved bytes).
  void expect_update(const std::string& packet, uint16_t minor, const std::string& role,
                     const std::string& body) const {
    expect_date_of_run(packet);
    // The date is copied from the packet itself, since its exact second can't be known beforehand;
    // the check above has already bounded it. The content length counts the 98 bytes of the
    // UpdateHeader as well as the body.
    std::string header =
        net_header(22, minor, static_cast<uint16_t>(NODES.size()), u32_at(packet, 14),
                   static_cast<uint32_t>(body.size()) + 98, 42);
    // The same header stands twice, once before the node list and once inside the UpdateHeader.
    // The string of FF bytes needs its explicit length because of the zero in it.
    std::string lead = header + node_list() + std::string("\xFF\x00\xFF\xFF", 4) + "KELP" + header +
                       std::string(1, '\0') + role + std::string(1, '\0');
    // The last 36 bytes of lead belong to the UpdateHeader: 4 + 4 + 24 + 1 + 2 + 1, which holds
    // only for a role of two letters. With four nodes the packet is 24 + 8 + 98 bytes plus the
    // body. A wrong size returns here, before the substr calls below could start past the end.
    ASSERT_EQ(packet.size(), lead.size() - 36 + 98 + body.size());
    EXPECT_EQ(packet.substr(0, lead.size()), lead);
    // The last 2 of the 98 bytes: 24 + 8 + 96 = 128 with four nodes, so the body starts at 130.
    std::size_t trailer_at = 24 + 2 * NODES.size() + 96;
    EXPECT_EQ(packet.substr(trailer_at, 2), std::string("\0\xFF", 2));
    EXPECT_EQ(packet.substr(trailer_at + 2), body);
  }

  std::unique_ptr<fixture::TempDir> root_;
  fixture::BbsSetup setup_;
  uint32_t before_ = 0;
  uint32_t after_ = 0;
};

TEST_F(BatchTest, FullUpdateWithNoticesLeavesUpdatesAndNotices) {
  build(SET_SEND_SSM);
  auto run = kel({"/F"});
  EXPECT_EQ(run.exit_code, 0) << run.err;

  auto updates = split_packets(packet_file("P2.NET"));
  ASSERT_TRUE(updates.has_value());
  ASSERT_EQ(updates->size(), 2u);
  expect_update((*updates)[0], 1, "NC", BBSLIST);
  expect_update((*updates)[1], 2, "NC", CONNECT);

  auto notices = split_packets(packet_file("P7.NET"));
  ASSERT_TRUE(notices.has_value());
  ASSERT_EQ(notices->size(), 2u);
  const char* names[] = {"bbslist.net", "connect.net"};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string& notice = (*notices)[i];
    // The text is all that follows the node list, and its size must equal the length in the
    // header.
    std::string text = notice.substr(24 + 2 * NODES.size());
    expect_date_of_run(notice);
    EXPECT_EQ(notice.substr(0, 24 + 2 * NODES.size()),
              net_header(15, 0, 4, u32_at(notice, 14), static_cast<uint32_t>(text.size()), 0) +
                  node_list());
    EXPECT_NE(text.find(names[i]), std::string::npos) << text;
  }
  EXPECT_NE(run.out.find("....\nReading File\n....\nReading File\n"), std::string::npos) << run.out;
}

#ifndef _WIN32
// A script may start kel with standard input or output closed. No file kel
// opens may take their place: the transcript would go into it, or the wait
// for keys would wait on it.
TEST_F(BatchTest, ClosedStandardStreamsTakeNoFileOfTheRun) {
  struct Case {
    const char* closing;
    std::vector<std::string> args;
    int exit_code;
  };
  const Case cases[] = {
      {"<&- >&-", {"/F"}, 0}, {">&-", {"/F"}, 0}, {"<&-", {}, 1},  // the menus: the keys have ended
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closing);
    build(SET_SEND_SSM);
    // The shell takes the program path as $0 and the switches as $@. With exec, kel replaces the
    // shell, so the exit code is kel's own.
    std::vector<std::string> args{"-c", std::string("exec \"$0\" \"$@\" ") + c.closing,
                                  fixture::program_path("kel")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The program started is the shell, so kel() can't be used and the times for expect_update are
    // taken by hand.
    before_ = static_cast<uint32_t>(std::time(nullptr));
    // The limit of 10 turns a kel that waits for keys forever into a timeout that the test
    // reports.
    const auto run = fixture::run_program("/bin/sh", args, root_->path(), "", {}, 10);
    after_ = static_cast<uint32_t>(std::time(nullptr));
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    if (c.args.empty()) continue;
    const auto updates = split_packets(packet_file("P2.NET"));
    ASSERT_TRUE(updates.has_value());
    ASSERT_EQ(updates->size(), 2u);
    expect_update((*updates)[0], 1, "NC", BBSLIST);
    expect_update((*updates)[1], 2, "NC", CONNECT);
  }
}
#endif

TEST_F(BatchTest, SwitchesRunFullUpdateThenSubsWhateverTheirOrder) {
  build(0);
  // A dash and lower-case letters must work like the slash forms, and the subs update must come
  // last although its switch is first.
  auto run = kel({"-s", "/f"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  auto updates = split_packets(packet_file("P2.NET"));
  ASSERT_TRUE(updates.has_value());
  ASSERT_EQ(updates->size(), 3u);
  expect_update((*updates)[0], 1, "NC", BBSLIST);
  expect_update((*updates)[1], 2, "NC", CONNECT);
  expect_update((*updates)[2], 3, "SC", "subs\r\n");
  EXPECT_EQ(packet_file("P7.NET"), "");
}

// A refusal is no success: the run ends with exit code 1, after the sends
// that were admitted.
TEST_F(BatchTest, FullUpdateIsRefusedOffTheCoordinatorButSubsGo) {
  build(SET_EXPERT, 7);
  auto run = kel({"/F", "/S"});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.out.find("This is for network NCs only"), std::string::npos) << run.out;
  auto updates = split_packets(packet_file("P2.NET"));
  ASSERT_TRUE(updates.has_value());
  ASSERT_EQ(updates->size(), 1u);
  // Minor type 3 is the subs update. The fields are read singly because expect_update expects node
  // 1 as the sender, and here it is node 7.
  EXPECT_EQ(u16_at((*updates)[0], 10), 3);
  EXPECT_EQ(u16_at((*updates)[0], 4), 7);
}

TEST_F(BatchTest, PingAsksAboutSubsInfAndAppendsThePing) {
  struct Case {
    const char* name;
    uint16_t flags;
    std::string keys;
    std::string subs_inf_after;
  };
  const Case cases[] = {
      {"normal, keep", 0, "n", "old"},
      {"normal, delete", 0, "y", ""},
      {"fast, keep on Enter", SET_SUPER_FAST, "\r", "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This map replaces the three default files, so the ping must go out without BBSLIST.NET and
    // CONNECT.NET being supplied.
    build(c.flags, 1, {{"SUBS.INF", "old"}});
    auto run = kel({"/P"}, c.keys);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("SUBS.INF exists, do you wish to delete it? "), std::string::npos);
    // An absent file never equals a string, not even an empty one, so the delete case expects
    // SUBS.INF to be there with no bytes.
    EXPECT_EQ(net_file("SUBS.INF"), c.subs_inf_after);
    std::string ping = packet_file("P4.NET");
    ASSERT_EQ(ping.size(), 24 + 2 * NODES.size());
    expect_date_of_run(ping);
    EXPECT_EQ(ping, net_header(20, 0, 4, u32_at(ping, 14), 0, 0) + node_list());
    bool fast = c.flags & SET_SUPER_FAST;
    // The two modes exclude each other: the fast run prints its own line and no line of dots, the
    // normal run the reverse.
    EXPECT_EQ(run.out.find("Quick Pinging net\n") != std::string::npos, fast) << run.out;
    EXPECT_EQ(run.out.find("....\n") != std::string::npos, !fast) << run.out;
  }
}

}  // namespace
