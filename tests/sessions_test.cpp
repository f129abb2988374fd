// Whole interactive sessions of kel, its keys given on standard input and
// its screen read back as a transcript: the menus and their quit questions,
// the refusals, switching networks, the sends and the ping from the SC and
// NC menus with the packets they leave, and the options and colours that
// reach CONFIG.KEL when kel ends.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/network_records.h"
#include "records/settings_record.h"
#include "testing/bbs_fixture.h"
#include "testing/blackbox.h"
#include "testing/host_files.h"
#include "testing/le_bytes.h"
#include "testing/packets.h"
#include "testing/settings_bytes.h"
#include "testing/text_lines.h"

using records::NET_TYPE_FIDONET;
using records::NODE_NC;
using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_MONO;
using records::SET_OWN_COLORS;
using records::SET_SEND_SSM;

namespace {

using fixture::find_file;
using fixture::split_packets;
using fixture::u16_at;
using fixture::u32_at;
using fixture::wwiv_network;

// The trailing space is part of the match: kel writes its answer straight after it, so the Escape
// test can look for this text followed by "No".
constexpr char QUIT_QUESTION[] = "Are you sure you want to quit? ";
// Cursor keys reach kel as two bytes, a zero and then a scan code. The explicit length 2 is needed
// because a string built from the bare literal would stop at the zero byte and come out empty.
const std::string UP("\0\x48", 2);
const std::string DOWN("\0\x50", 2);
const std::string RIGHT("\0\x4D", 2);

// This node is the NC of AlphaNet, node 42 of BetaNet, and in a Fidonet one.
fixture::BbsSetup three_network_bbs() {
  fixture::BbsSetup setup;
  fixture::NetworkSetup fido;
  fido.type = NET_TYPE_FIDONET;
  fido.name = "FidoLand";
  fido.directory = "NETS\\FIDO\\";
  fido.own_node = 0;
  // The tests rely on this order. A session without switches starts on AlphaNet; + goes on to
  // BetaNet, then FidoLand, then round to AlphaNet again, and - goes the other way. AlphaNet must
  // also stay at index 0, where the test of the sends looks up its files.
  setup.networks = {wwiv_network("AlphaNet", "NETS\\ALPHA\\", 1, NODE_NC),
                    wwiv_network("BetaNet", "NETS\\BETA\\", 42, 0), fido};
  return setup;
}

// A test first calls build(), then session() with its keys, and then checks the transcript or
// reads back what kel left on disk through file() and packets(), which take DOS directory names.
class Sessions : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test starts without its
  // directory.
  void SetUp() override { ASSERT_TRUE(fixture::fresh_dir(dir_)); }

  // The setup is kept because host_dir() needs it later to turn DOS directories into host ones, so
  // build() comes before file() or packets(). It returns void because the ASSERT macros cannot be
  // used in a function that returns a value.
  void build(const fixture::BbsSetup& setup) {
    setup_ = setup;
    ASSERT_TRUE(fixture::build_bbs(dir_->path(), setup_));
  }

  // A session: past the banner's pause, the keys, then Q and Y at the main
  // menu unless the keys end it themselves.
  fixture::RunResult session(const std::string& keys, const std::vector<std::string>& args = {}) {
    // Only the leading space is added to the keys, for the banner's pause. The caller's keys must
    // include their own way out, such as QY; when the input runs out first, kel ends with exit
    // code 1.
    auto result =
        fixture::run_program(fixture::program_path("kel"), args, dir_->path(), " " + keys);
    EXPECT_FALSE(result.timed_out) << result.out;
    return result;
  }

  std::string host_dir(const std::string& dos_prefix) const {
    return fixture::host_dir(dir_->path(), setup_, dos_prefix);
  }

  // An absent file gives nullopt, so comparing the result with the expected bytes also checks that
  // the file exists.
  std::optional<std::string> file(const std::string& dos_dir, const std::string& name) const {
    const auto path = find_file(host_dir(dos_dir), name);
    if (!path) return std::nullopt;
    return fixture::read_file(*path);
  }

  // An absent file and one that does not split into whole packets both give an empty list, but the
  // second also fails the test. Callers check the size before they index the result.
  std::vector<std::string> packets(const std::string& dos_dir, const std::string& name) const {
    const auto bytes = file(dos_dir, name);
    if (!bytes) return {};
    auto split = split_packets(*bytes);
    EXPECT_TRUE(split.has_value()) << name << " ends inside a packet";
    return split.value_or(std::vector<std::string>{});
  }

  // The search resumes one character after each hit, so overlapping occurrences would count
  // separately.
  static std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  static void expect_in_order(const std::string& text, const std::vector<std::string>& fragments) {
    fixture::expect_in_order(text, fragments);
  }

  std::unique_ptr<fixture::TempDir> dir_;
  fixture::BbsSetup setup_;
};

TEST_F(Sessions, EveryMenuWithItsScreenAndQuitQuestions) {
  build(three_network_bbs());
  // The A is no command of the main menu and should just bring the prompt back. The quit question
  // is then asked by Q and refused with N, asked by Escape and refused with a small n, and at last
  // asked by Q and answered Y.
  const auto result = session(
      "G?Q"
      "N?Q"
      "S?Q"
      "R?VQ"
      "O?Q"
      "AQN"
      "\033n"
      "QY");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // Each sub-menu's title is listed twice, once for the screen drawn on entry and once for the one
  // that ? draws again.
  expect_in_order(result.out, {"KEL Main Menu",
                               "@1 AlphaNet Main Menu",
                               "KEL GC Menu",
                               "GC Menu [?=Menu]: ?",
                               "KEL GC Menu",
                               "GC Menu [?=Menu]: Q",
                               "KEL Main Menu",
                               "KEL NC Menu",
                               "NC Menu [?=Menu]: ?",
                               "KEL NC Menu",
                               "KEL Main Menu",
                               "KEL SC Menu",
                               "SC Menu [?=Menu]: ?",
                               "KEL SC Menu",
                               "KEL Main Menu",
                               "KEL Information Menu",
                               "KEL Information Menu",
                               "Durmaven v0.65",
                               "KEL Main Menu",
                               "KEL Options Menu",
                               "Options Menu [?=Menu]: ?",
                               "KEL Options Menu",
                               "Options Menu [?=Menu]: Q",
                               "KEL Main Menu",
                               "Main Menu [?=Menu]: A",
                               "Main Menu [?=Menu]: Q",
                               QUIT_QUESTION,
                               "Main Menu [?=Menu]: ",
                               QUIT_QUESTION,
                               QUIT_QUESTION,
                               "Thank you for using KEL. Good-bye!"});
  EXPECT_EQ(count(result.out, QUIT_QUESTION), 3u);
}

// The first Escape is answered N and the second Y, so kel has to end straight from the sub-menu,
// without passing through the main menu.
TEST_F(Sessions, EscapeInASubMenuAsksAndNoStaysThere) {
  build(three_network_bbs());
  for (const char* menu : {"G", "N", "S", "R", "O"}) {
    SCOPED_TRACE(menu);
    const auto result = session(std::string(menu) +
                                "\033N"
                                "\033Y");
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(count(result.out, QUIT_QUESTION), 2u);
    // This finds the refused question, from which the next check searches onward. The main menu's
    // prompt from before the sub-menu was opened lies ahead of this point and does not disturb it.
    const auto no = result.out.find(std::string(QUIT_QUESTION) + "No");
    ASSERT_NE(no, std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Main Menu [", no), std::string::npos)
        << "no: back at the sub-menu's prompt, not the main menu";
  }
}

TEST_F(Sessions, RefusalsAndSwitchingNetworks) {
  build(three_network_bbs());
  // BetaNet: N and G refused with a pause; FidoLand: the SC menu refused.
  const auto result = session(
      "+N G "
      "+S"
      "+"
      "QY");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  expect_in_order(
      result.out,
      {"@1 AlphaNet Main Menu", "@42 BetaNet Main Menu", "This is for network NCs only", "[PAUSE]",
       "KEL Main Menu", "This is for network GCs only", "[PAUSE]", "KEL Main Menu",
       "FidoLand Main Menu", "KEL SC Menu", "These options only work for WWIV type networks",
       "KEL Main Menu", "FidoLand Main Menu [?=Menu]: +", "@1 AlphaNet Main Menu"});
  EXPECT_EQ(count(result.out, "[PAUSE]"), 3u) << "the banner's and the two refusals'";
  // A refused menu must not be drawn at all, so neither title may turn up anywhere in the
  // transcript.
  EXPECT_EQ(count(result.out, "KEL GC Menu") + count(result.out, "KEL NC Menu"), 0u);
}

TEST_F(Sessions, NetworkChosenInASubMenuStaysChosen) {
  build(three_network_bbs());
  // G is pressed while AlphaNet is selected, since on BetaNet the main menu refuses it. The +
  // inside the menu then changes the network without closing the menu, and Q carries the choice
  // back to the main menu.
  const auto result = session(
      "G+Q"
      "QY");
  EXPECT_EQ(result.exit_code, 0);
  expect_in_order(result.out, {"@1 AlphaNet GC Menu", "@42 BetaNet GC Menu",
                               "@42 BetaNet Main Menu", QUIT_QUESTION});
}

TEST_F(Sessions, SendsAndPingFromTheNcAndScMenus) {
  build(three_network_bbs());
  // Full update and FBACKHDR.NET alone as NC; SUBS.LST and a ping as SC,
  // keeping the SUBS.INF there is.
  const auto result = session(
      "NFSQ"
      "SSPnQ"
      "QY");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::string alpha = "NETS\\ALPHA\\";
  const auto updates = packets(alpha, "P2.NET");
  const auto& files = setup_.networks[0].files;
  // Listed in the order of sending: three bodies from the full update, then the feedback once more
  // from the NC menu's S, then the subs list. That makes five packets in P2.NET.
  const std::vector<std::string> bodies = {files.at("BBSLIST.NET"), files.at("CONNECT.NET"),
                                           "feedback of AlphaNet\r\n", "feedback of AlphaNet\r\n",
                                           "subs of AlphaNet\r\n"};
  // The loop below indexes bodies by the number of packets found, so a differing count has to stop
  // the test here.
  ASSERT_EQ(updates.size(), bodies.size());
  // Three nodes of two bytes each make the six bytes compared at offset 24, right behind the
  // packet header. The count of 3 is at offset 12 of that header.
  const std::string node_list = fixture::le16(1) + fixture::le16(9) + fixture::le16(12);
  for (std::size_t i = 0; i < updates.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& packet = updates[i];
    EXPECT_EQ(u16_at(packet, 4), 1u) << "from this node";
    EXPECT_EQ(u16_at(packet, 12), 3u) << "to every node of the list";
    EXPECT_EQ(packet.substr(24, 6), node_list);
    // Just the end of the packet is compared; what lies between the node list and the file's text
    // is not checked here.
    EXPECT_TRUE(packet.ends_with(bodies[i])) << packet;
  }
  // Five updates were sent, so five notices are expected; the ping must not add a sixth.
  EXPECT_EQ(packets(alpha, "P7.NET").size(), updates.size()) << "a notice with each update";
  const auto pings = packets(alpha, "P4.NET");
  ASSERT_EQ(pings.size(), 1u);
  EXPECT_EQ(u16_at(pings[0], 12), 3u);
  EXPECT_EQ(u32_at(pings[0], 18), 0u) << "a ping carries nothing";
  // The network was never switched, so nothing may be left in BetaNet's directory.
  EXPECT_FALSE(file("NETS\\BETA\\", "P2.NET").has_value());
}

TEST_F(Sessions, OptionsAndColoursReachConfigKelWhenKelEnds) {
  build(three_network_bbs());
  // Own colours on, SSM off, expert mode on (Up from the first option
  // wraps to the last); then colour 2 as yellow on blue, intense, blinking.
  const std::string options = "Y" + DOWN + DOWN + "N" + UP + UP + UP + "Y\033";
  // In the editor 2 picks the colour, 6 and 1 its foreground and background, and the three y's
  // stand for intense, blinking and save. One Q then leaves the editor, the next the options menu.
  const auto result = session("OO" + options +
                              "C261yyyQ"
                              "Q"
                              "QY");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("Color Saved"), std::string::npos) << result.out;
  std::string expected =
      fixture::default_settings_bytes(SET_FBACK_ON_UPDATE | SET_OWN_COLORS | SET_EXPERT);
  // The attribute is made up of 0x80 for blinking, 0x10 for the blue background, 0x08 for intense
  // and 0x06 for the foreground: 0x9E. The table starts at byte 1022 with one byte per colour, so
  // colour 2 is at 1024.
  expected[1022 + 2] = static_cast<char>(0x9E);
  EXPECT_EQ(file(setup_.data_dir, "CONFIG.KEL"), expected);

  // The next run starts with them: expert mode shows no menu screen.
  const auto next = session("QY");
  // The prompt reads "AlphaNet Main Menu", without "KEL" before it, so this search tells a drawn
  // menu screen from the prompt, which still appears.
  EXPECT_EQ(next.out.find("KEL Main Menu"), std::string::npos) << next.out;
  EXPECT_EQ(file(setup_.data_dir, "CONFIG.KEL"), expected);
}

TEST_F(Sessions, BlackAndWhiteColoursAreEditedInTheirOwnTable) {
  build(three_network_bbs());
  // Black and white and own colours on; colour 5 inversed, then colour 1
  // normal and intense.
  const auto result = session("OOY" + RIGHT +
                              "Y\033"
                              "C5ynny1nyny"
                              "QQ"
                              "QY");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::string expected = fixture::default_settings_bytes(SET_SEND_SSM | SET_FBACK_ON_UPDATE |
                                                         SET_OWN_COLORS | SET_MONO);
  // Black on white is 0x70, and intense white on black is 0x07 + 0x08 = 0x0F. This table starts at
  // byte 1032, ten bytes after the one for colours; comparing the whole record also proves that
  // the other table kept its defaults.
  expected[1032 + 5] = 0x70;
  expected[1032 + 1] = 0x0F;
  EXPECT_EQ(file(setup_.data_dir, "CONFIG.KEL"), expected);
  EXPECT_NE(result.out.find("5. Color #5 Inversed\n"), std::string::npos) << result.out;
}

TEST_F(Sessions, ColourEditorRefusedWithoutOwnColours) {
  build(three_network_bbs());
  // Own colours are off in a new CONFIG.KEL, so C is refused. The space answers the pause, one Q
  // leaves the options menu, and QY ends kel.
  const auto result = session("OC QQY");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  expect_in_order(result.out, {"You are not use KEL colors, so you realy don't need to change them",
                               "[PAUSE]", "KEL Options Menu"});
  EXPECT_EQ(file(setup_.data_dir, "CONFIG.KEL"),
            fixture::default_settings_bytes(SET_SEND_SSM | SET_FBACK_ON_UPDATE));
}

TEST_F(Sessions, InformationScreensShowTheNetworkAndTheProgram) {
  build(three_network_bbs());
  // The two minus signs go from BetaNet back to AlphaNet and then wrap round to FidoLand, the last
  // network.
  const auto result = session(
      "I"
      "P"
      "+I"
      "--I"
      "QY");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The fragment "compiled on " stops before the date, which changes with the build. For BetaNet
  // just the lines that tell it from AlphaNet are listed.
  expect_in_order(result.out,
                  {"Network Type  : WWIV\n", "Network Name  : AlphaNet\n",
                   "Directory     : NETS\\ALPHA\\\n", "Own Node      : @1\n", "Nodes in Net  : 3\n",
                   "Phone Number  : 306-555-0001\n", "System Name   : AlphaNet home\n",
                   "Group         : 1\n", "Area Code     : 306\n", "Net Coord.    : Yes\n",
                   "Group Coord.  : No\n", "Area Coord.   : No\n", "KEL v0.65 compiled on ",
                   "Own Node      : @42\n", "Net Coord.    : No\n", "Network Type  : Fidonet\n",
                   "Network Name  : FidoLand\n", "Directory     : NETS\\FIDO\\\n", QUIT_QUESTION});
  EXPECT_EQ(count(result.out, "KEL Main Menu"), 1u) << "I, P, + and - do not redraw the menu";
}

}  // namespace
