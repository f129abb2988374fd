// An update from end to end: kel appends update packets to P2.NET on the
// sending BBS; this test plays the network software, which reads the packets
// by their headers and hands each one's content to kelrecv on a receiving
// node as a message file with a ten-character name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/settings.h"
#include "packet/packet.h"
#include "testing/bbs_fixture.h"
#include "testing/host_files.h"
#include "testing/settings_bytes.h"

using packet::MAX_UPDATE_BODY;
using packet::NET_HEADER_SIZE;
using packet::NetHeader;
using packet::UPDATE_MAIN_TYPE;
using records::SET_FBACK_WITH_SUBS;

namespace {

using fixture::find_file;

namespace fs = std::filesystem;

const char* const NET_DIR = "NETS\\TESTNET\\";

// Each line is 29 bytes plus the length of the label and the digits of the number, so the label
// and count set the file's size. "Sub" with 1000 lines gives 32 bytes plus 1 to 4 digits a line,
// 34,893 bytes in all. A label too long for the 80-byte buffer would be cut and lose its line end.
std::string numbered_lines(const char* what, int count) {
  std::string text;
  char line[80];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, "%s %05d: @%d.TESTNET, 555-%04d\r\n", what, i, i, i % 10000);
    text += line;
  }
  return text;
}

// The sending BBS: node 1, the network coordinator, of a network of five.
fixture::BbsSetup sending_bbs() {
  fixture::BbsSetup setup;
  fixture::NetworkSetup net;
  net.name = "TESTNET";
  net.directory = NET_DIR;
  net.own_node = 1;
  for (const int node : {1, 2, 7, 300, 32767}) {
    fixture::NodeSetup entry;
    entry.node = static_cast<uint16_t>(node);
    entry.system_name = "System " + std::to_string(node);
    if (node == 1) entry.flags = 0x0200;  // NODE_NC
    net.nodes.push_back(entry);
  }
  // Node lists that the check before a send passes, padded to a few
  // thousand bytes so that each update carries a body of some length.
  fixture::give_clean_node_files(net, 8000, 3000);
  net.files["SUBS.LST"] = numbered_lines("Sub", 1000);  // over 30,000 bytes
  net.files["FBACKHDR.NET"] = "Feedback to the sub host\r\n";
  setup.networks.push_back(net);
  setup.config_kel = fixture::to_bytes(fixture::settings_bytes(SET_FBACK_WITH_SUBS));
  return setup;
}

struct Packet {
  NetHeader header;
  std::string content;
};

// The network software's reading: packet after packet by the header's lengths.
std::vector<Packet> read_packets(const std::string& bytes) {
  std::vector<Packet> packets;
  std::size_t at = 0;
  while (at + NET_HEADER_SIZE <= bytes.size()) {
    Packet packet{};
    // Copied rather than cast, since a packet can start at any byte offset.
    std::memcpy(&packet.header, bytes.data() + at, NET_HEADER_SIZE);
    // The node list lies between header and content, two bytes an entry: a list of 3 moves the
    // content 6 bytes on.
    const std::size_t content_at = at + NET_HEADER_SIZE + 2u * packet.header.list_length;
    // Leaves at on the start of the cut packet, so the check after the loop fails for a short body
    // as it does for a short header.
    if (content_at + packet.header.length > bytes.size()) break;
    packet.content = bytes.substr(content_at, packet.header.length);
    packets.push_back(packet);
    at = content_at + packet.header.length;
  }
  // EXPECT, because a fatal assertion cannot be used in a function that returns a value.
  EXPECT_EQ(at, bytes.size()) << "P2.NET ends inside a packet";
  return packets;
}

TEST(EndToEnd, UpdatesSentByKelAreReceivedWholeOnANode) {
  fixture::TempDir sender;
  fixture::TempDir node;
  const fixture::BbsSetup setup = sending_bbs();
  // Keeps the cut at MAX_UPDATE_BODY under test: with a shorter SUBS.LST the last comparison would
  // pass without any cut.
  ASSERT_GT(setup.networks[0].files.at("SUBS.LST").size(), MAX_UPDATE_BODY);
  ASSERT_TRUE(fixture::build_bbs(sender.path(), setup));
  // Both runs work in the same directory, so their packets gather in one P2.NET.
  for (const char* action : {"/F", "/S"}) {
    const auto run =
        fixture::run_program(fixture::program_path("kel"), {action}, sender.path(), "");
    ASSERT_EQ(run.exit_code, 0) << action << "\n" << run.out << run.err;
  }

  const std::string net_dir = fixture::host_dir(sender.path(), setup, NET_DIR);
  const auto p2 = find_file(net_dir, "P2.NET");
  ASSERT_TRUE(p2.has_value());
  const std::vector<Packet> packets = read_packets(fixture::read_file(*p2).value_or(""));
  // One packet for each of the four files set up in sending_bbs.
  ASSERT_EQ(packets.size(), 4u);

  const std::string inbound = node.path() + "/net/";
  ASSERT_TRUE(fs::create_directories(inbound));
  int number = 0;
  for (const Packet& packet : packets) {
    EXPECT_EQ(packet.header.main_type, UPDATE_MAIN_TYPE);
    char name[16];
    // Three letters and seven digits make the ten characters: the first is upd0000001.
    std::snprintf(name, sizeof name, "upd%07d", ++number);
    ASSERT_TRUE(fixture::write_file(inbound + name, packet.content));
    const auto run =
        fixture::run_program(fixture::program_path("kelrecv"), {inbound + name}, node.path(), "");
    EXPECT_EQ(run.exit_code, 0) << name << "\n" << run.err;
    EXPECT_EQ(run.out, "KEL: Network update recived\n");
  }

  // A set, as directory order is unspecified. Comparing the whole listing also shows that no upd
  // message file remains.
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(inbound))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left,
            (std::set<std::string>{"bbslist.net", "connect.net", "fbackhdr.net", "subs.lst"}));
  for (const auto& [file, sent] : setup.networks[0].files) {
    SCOPED_TRACE(file);
    const auto received = find_file(inbound, file);
    ASSERT_TRUE(received.has_value());
    // Shorter files are compared whole; of SUBS.LST only the first MAX_UPDATE_BODY bytes are
    // expected to arrive.
    EXPECT_EQ(fixture::read_file(*received), sent.substr(0, MAX_UPDATE_BODY));
  }
}

}  // namespace
