// kel on a BBS laid out as WWIV 5's setup program lays it out: lower-case
// names, "data" and "gfiles" without a separator, config.json in place of
// CONFIG.DAT, STATUS.DAT with zeros, WWIV 5's role bits and an unreachable
// node. The batch switches must run as on a WWIV 4 BBS, and what they leave
// is checked byte for byte: pending files of network-information packets
// that carry whole files to every reachable node but the own, nothing
// appended, nothing left behind; and a node running WWIV 5's network
// software, played here as its receiver files those packets, must find the
// sender's files whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/bbs_records.h"
#include "records/network_records.h"
#include "records/settings_record.h"
#include "testing/bbs_fixture.h"
#include "testing/host_files.h"
#include "testing/le_bytes.h"
#include "testing/packets.h"
#include "testing/settings_bytes.h"

using records::NODE_NC;
using records::NODE_UNREACHABLE;
using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_FBACK_WITH_SUBS;
using records::SET_SEND_SSM;
using records::SET_SUPER_FAST;
using records::WWIV5_NODE_NC;

namespace {

namespace fs = std::filesystem;
using fixture::le16;
using fixture::le32;
using fixture::lower;
using fixture::split_packets;
using fixture::u16_at;
using fixture::u32_at;

constexpr uint16_t OWN = 5;
// What WWIV 5's router delivers: not the own node 5, not the unreachable 7,
// not the 0 entry.
const std::vector<uint16_t> REACHABLE = {1, 3, 300};
const std::vector<uint16_t> ALL_RECORDS = {1, 3, 5, 7, 0, 300};

// The records of TESTNET's BBSDATA.NET: node 7 unreachable, a record of 0.
const std::vector<fixture::NodeSetup> RECORDS = {
    {1, "555-555-0001", "Plain", 1, 0},
    {3, "555-555-0003", "Network server", 1, 0x0200},
    {5, "555-555-0005", "The NC", 1, WWIV5_NODE_NC},
    {7, "555-555-0007", "Unreachable", 1, 0, NODE_UNREACHABLE},
    {0, "", "", 0, 0},
    {300, "555-555-0300", "Far", 2, 0}};

// The nodes among the records: all but the records of 0.
std::vector<fixture::NodeSetup> nodes_of(std::vector<fixture::NodeSetup> records) {
  std::erase_if(records, [](const fixture::NodeSetup& record) { return record.node == 0; });
  return records;
}

// The network's files as the check before a send passes them, of the nodes
// of RECORDS with node 5 as the NC.
const std::string BBSLIST =
    fixture::node_list_text(nodes_of(RECORDS), 5, 45000);  // beyond the classic 30,000 bytes
const std::string CONNECT = fixture::connect_text(nodes_of(RECORDS), 5);
const std::string SUBS = "NEWS        1 R     News~1\r\n";
const std::string FBACKHDR = "Feedback header\r\n";
const std::string BINKP =
    "@1 nc.example.org\r\n@3 bbs3.example.net:24555\r\n@5 bbs5.example.net\r\n"
    "@7 bbs7.example.net\r\n@300 bbs300.example.net\r\n";
const std::string CATEG = "1 General\r\n2 Sysops\r\n";

std::string header(uint16_t from, uint16_t main_type, uint16_t minor_type, uint16_t list_length,
                   uint32_t date, uint32_t length, uint16_t method) {
  return le16(0) + le16(1) + le16(from) + le16(1) + le16(main_type) + le16(minor_type) +
         le16(list_length) + le32(date) + le32(length) + le16(method);
}

std::string node_list(const std::vector<uint16_t>& nodes) {
  std::string list;
  for (uint16_t n : nodes) list += le16(n);
  return list;
}

// A packet of WWIV 5's form from the own node to the reachable nodes.
std::string listed_packet(uint16_t main_type, uint16_t minor_type, uint32_t date,
                          const std::string& text) {
  return header(OWN, main_type, minor_type, static_cast<uint16_t>(REACHABLE.size()), date,
                static_cast<uint32_t>(text.size()), 0) +
         node_list(REACHABLE) + text;
}

std::string named_file(const std::string& name, const std::string& content) {
  return le16(1) + name + std::string(1, '\0') + content;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Byte for byte, reporting the first difference rather than the bytes.
void expect_same(const std::string& got, const std::string& expected) {
  const auto differ = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  EXPECT_TRUE(differ.first == got.end() && differ.second == expected.end())
      << got.size() << " bytes where " << expected.size() << " were expected; they differ at "
      << (differ.first - got.begin());
}

fixture::NetworkSetup wwiv5_network(uint16_t own) {
  fixture::NetworkSetup net;
  net.name = "TESTNET";
  net.directory = "nets/testnet";  // as WWIV 5 may store it: no separator
  net.own_node = own;
  net.nodes = RECORDS;
  net.files = {{"BBSLIST.NET", BBSLIST},
               {"CONNECT.NET", CONNECT},
               {"SUBS.LST", SUBS},
               {"FBACKHDR.NET", FBACKHDR}};
  return net;
}

// Node 5 of TESTNET is the NC by its '&' bit; node 3 carries the bit that
// the classic software reads as NC, and is a network server.
fixture::BbsSetup wwiv5_setup(uint16_t flags, uint16_t own = OWN) {
  fixture::BbsSetup setup = fixture::wwiv5_layout();
  setup.networks = {wwiv5_network(own)};
  setup.config_kel = fixture::to_bytes(fixture::settings_bytes(flags));
  return setup;
}

struct Received {
  std::map<std::string, std::string> files;  // name -> content, as stored
  std::string dead;                          // what went to dead.net
};

// WWIV 5's receiving side as far as our packets go: a network-information
// packet of minor type 1, 2, 3, 7 or 16 is written under that file's name
// (bbslist.net, connect.net, subs.lst, categ.net, binkp.net); minor
// type 9 is a named file (flags word, name of 1 to 8 characters, NUL, the
// bytes) stored as the lower-case name plus ".net", or in dead.net when
// its text is under 4 bytes or its name is bad; any other minor type goes
// to dead.net. Notices and pings are handled elsewhere.
void receive_packet(const std::string& packet, Received& received) {
  const std::size_t list_length = u16_at(packet, 12);
  const std::string text = packet.substr(24 + 2 * list_length);
  if (u16_at(packet, 8) != 1) return;
  switch (u16_at(packet, 10)) {
    case 1:
      received.files["bbslist.net"] = text;
      return;
    case 2:
      received.files["connect.net"] = text;
      return;
    case 3:
      received.files["subs.lst"] = text;
      return;
    case 7:
      received.files["categ.net"] = text;
      return;
    case 16:
      received.files["binkp.net"] = text;
      return;
    case 9: {
      if (text.size() < 4) break;
      const std::string name = text.substr(2, text.find('\0', 2) - 2);
      const std::size_t content_at = 2 + name.size() + 1;
      if (name.empty() || name.size() > 8 || content_at > text.size()) break;
      const bool zip = (u16_at(text, 0) & 0x02) != 0;
      received.files[lower(name) + (zip ? ".zip" : ".net")] = text.substr(content_at);
      return;
    }
    default:
      break;
  }
  received.dead += packet;
}

class Wwiv5Test : public testing::Test {
 protected:
  void build(const fixture::BbsSetup& setup) {
    root_ = std::make_unique<fixture::TempDir>();
    setup_ = setup;
    ASSERT_TRUE(fixture::build_bbs(root_->path(), setup_));
  }

  fixture::RunResult kel(const std::vector<std::string>& args, const std::string& keys = "",
                         const std::map<std::string, std::string>& env = {}) {
    before_ = static_cast<uint32_t>(std::time(nullptr));
    auto result =
        fixture::run_program(fixture::program_path("kel"), args, root_->path(), keys, env);
    after_ = static_cast<uint32_t>(std::time(nullptr));
    return result;
  }

  std::string net_dir() const { return root_->path() + "/nets/testnet"; }

  std::string pending(const std::string& name) const {
    return fixture::read_file(net_dir() + "/" + name).value_or("");
  }

  std::vector<std::string> packets_in(const std::string& name) const {
    auto packets = split_packets(pending(name));
    EXPECT_TRUE(packets.has_value()) << name << " ends inside a packet";
    return packets.value_or(std::vector<std::string>{});
  }

  uint32_t date_of(const std::string& packet) const {
    const uint32_t date = u32_at(packet, 14);
    EXPECT_GE(date, before_);
    EXPECT_LE(date, after_);
    return date;
  }

  // The update and, when notices are on, its notice, in one pending file.
  void expect_pending_update(const std::string& name, uint16_t minor_type, const std::string& text,
                             const char* notice_names) const {
    SCOPED_TRACE(name);
    const auto packets = packets_in(name);
    ASSERT_EQ(packets.size(), notice_names ? 2u : 1u);
    expect_same(packets[0], listed_packet(1, minor_type, date_of(packets[0]), text));
    if (!notice_names) return;
    const std::string notice_text = packets[1].substr(24 + 2 * REACHABLE.size());
    EXPECT_EQ(packets[1], listed_packet(15, 0, date_of(packets[1]), notice_text));
    EXPECT_NE(notice_text.find(notice_names), std::string::npos) << notice_text;
    EXPECT_NE(notice_text.find("TESTNET"), std::string::npos) << notice_text;
  }

  void expect_no_packet_file_but(const std::vector<std::string>& pending_names) const {
    std::vector<std::string> packet_files;
    for (const std::string& name : fixture::entry_names(net_dir())) {
      const std::string l = lower(name);
      if ((l.size() > 4 && l[0] == 'p' && l.substr(l.size() - 4) == ".net") ||
          l.find(".tmp") != std::string::npos)
        packet_files.push_back(name);
    }
    EXPECT_EQ(packet_files, pending_names);
  }

  std::unique_ptr<fixture::TempDir> root_;
  fixture::BbsSetup setup_;
  uint32_t before_ = 0;
  uint32_t after_ = 0;
};

TEST_F(Wwiv5Test, FullUpdateSendsWholeFilesToTheReachableNodesInPendingFiles) {
  build(wwiv5_setup(SET_SEND_SSM | SET_FBACK_ON_UPDATE));
  const auto run = kel({"/F"});
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  EXPECT_EQ(run.out.find("This is for network NCs only"), std::string::npos) << run.out;

  expect_no_packet_file_but({"p1-k-0.net", "p1-k-1.net", "p1-k-2.net"});
  expect_pending_update("p1-k-0.net", 1, BBSLIST, "bbslist.net");
  expect_pending_update("p1-k-1.net", 2, CONNECT, "connect.net");
  expect_pending_update("p1-k-2.net", 9, named_file("fbackhdr", FBACKHDR), "FBACKHDR.NET");
  EXPECT_NE(run.out.find("...\nReading File\n...\nReading File\n...\nReading File\n"),
            std::string::npos)
      << run.out;

  // The settings went to the data directory; no glued name anywhere.
  EXPECT_TRUE(fs::exists(root_->path() + "/data/config.kel"));
  EXPECT_EQ(fixture::entry_names(root_->path()),
            (std::set<std::string>{"config.json", "data", "gfiles", "nets"}));
}

TEST_F(Wwiv5Test, SubsListAndPingNormalAndFast) {
  for (const uint16_t flags : {uint16_t{0}, SET_SUPER_FAST}) {
    SCOPED_TRACE(flags ? "fast" : "normal");
    build(wwiv5_setup(flags | SET_FBACK_WITH_SUBS));
    const auto run = kel({"/P", "/S"});
    EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
    expect_no_packet_file_but({"p1-k-0.net", "p1-k-1.net", "p1-k-2.net"});
    expect_pending_update("p1-k-0.net", 3, SUBS, nullptr);
    expect_pending_update("p1-k-1.net", 9, named_file("fbackhdr", FBACKHDR), nullptr);
    const auto ping = packets_in("p1-k-2.net");
    ASSERT_EQ(ping.size(), 1u);
    EXPECT_EQ(ping[0], listed_packet(20, 0, date_of(ping[0]), ""));
    EXPECT_EQ(fixture::read_file(net_dir() + "/subs.inf"), "");
    EXPECT_NE(run.out.find(flags ? "Quick Pinging net\n" : "\n...\n"), std::string::npos)
        << run.out;
  }
}

TEST_F(Wwiv5Test, ANetworkServerIsNoNc) {
  build(wwiv5_setup(SET_EXPERT, 3));
  const auto run = kel({"/F"});
  EXPECT_EQ(run.exit_code, 1) << run.err;  // refused
  EXPECT_NE(run.out.find("This is for network NCs only"), std::string::npos) << run.out;
  expect_no_packet_file_but({});
}

TEST_F(Wwiv5Test, Wwiv5IsRecognisedAndPassesTheVersionTest) {
  struct Case {
    const char* name;
    bool config_json;
    bool signature;
    uint16_t net_version;
    bool runs;
  };
  const Case cases[] = {
      {"config.json, zeros in STATUS.DAT", true, false, 0, true},
      {"config.json, NET53", true, false, 53, true},
      {"CONFIG.DAT with WWIV 5's signature, zeros", false, true, 0, true},
      {"CONFIG.DAT, NET53", false, false, 53, true},
      {"CONFIG.DAT, zeros: a BBS too old", false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::BbsSetup setup = wwiv5_setup(0);
    if (!c.config_json) {
      setup.config_json.reset();
      setup.write_config = true;
    }
    setup.wwiv5_signature = c.signature;
    setup.net_version = c.net_version;
    build(setup);
    const auto run = kel({"/F"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.find("KEL Needs WWIV 4.22+ and NET31+ to run") == std::string::npos, c.runs)
        << run.out;
    expect_no_packet_file_but(c.runs ? std::vector<std::string>{"p1-k-0.net", "p1-k-1.net"}
                                     : std::vector<std::string>{});
  }
}

TEST_F(Wwiv5Test, ConfigJsonStandsBeforeCONFIGDAT) {
  struct Case {
    const char* name;
    std::optional<std::string> json;  // nothing: as the layout has it
    bool config_dat;                  // a CONFIG.DAT pointing at old/
    std::string settings_in;          // where CONFIG.KEL is made; empty: kel ends
  };
  fixture::ConfigJsonSetup no_data_dir{std::nullopt, "gfiles", 1024};
  const Case cases[] = {
      {"config.json only", std::nullopt, false, "data"},
      {"a stale CONFIG.DAT", std::nullopt, true, "data"},
      {"a key missing: CONFIG.DAT's", fixture::config_json_text(no_data_dir), true, "old"},
      {"a key missing, no CONFIG.DAT", fixture::config_json_text(no_data_dir), false, ""},
      {"damaged config.json: CONFIG.DAT's", std::string("{\"config\": {"), true, "old"},
      {"damaged config.json, no CONFIG.DAT", std::string("{\"config\": {"), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::BbsSetup setup = wwiv5_setup(0);
    if (c.json) setup.extra_files["config.json"] = *c.json;
    if (c.config_dat) {
      fixture::BbsSetup old;
      old.data_dir = "old\\";
      old.gfiles_dir = "gfiles\\";
      const auto bytes = fixture::config_dat_bytes(old);
      setup.extra_files["config.dat"] = std::string(bytes.begin(), bytes.end());
      setup.extra_files["old/networks.dat"] = "";
    }
    build(setup);
    // old/ names no network: updates go only where data/ is read.
    const auto run = kel({"/F"});
    if (c.settings_in.empty()) {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_NE(run.out.find("CONFIG.DAT NOT FOUND.\nKEL Must be run in the main bbs directory.\n"),
                std::string::npos)
          << run.out;
      continue;
    }
    // Without a network in old/ there is no NC, and the full update is refused.
    EXPECT_EQ(run.exit_code, c.settings_in == "data" ? 0 : 1) << run.err;
    EXPECT_TRUE(fs::exists(root_->path() + "/" + c.settings_in + "/config.kel"));
    expect_no_packet_file_but(c.settings_in == "data"
                                  ? std::vector<std::string>{"p1-k-0.net", "p1-k-1.net"}
                                  : std::vector<std::string>{});
  }
}

TEST_F(Wwiv5Test, KelNetFormatChoosesThePacketsNeverTheRoles) {
  // net3x on WWIV 5: the classic packets, appended, to every record; the NC
  // still found by WWIV 5's bit.
  build(wwiv5_setup(0));
  auto run = kel({"/S", "/F"}, "", {{"KEL_NET_FORMAT", "net3x"}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  expect_no_packet_file_but({"p2.net"});
  auto updates = split_packets(pending("p2.net"));
  ASSERT_TRUE(updates.has_value());
  ASSERT_EQ(updates->size(), 3u);
  const uint16_t minors[] = {1, 2, 3};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& update = (*updates)[i];
    EXPECT_EQ(update.substr(0, 24 + 2 * ALL_RECORDS.size()),
              header(OWN, 22, minors[i], static_cast<uint16_t>(ALL_RECORDS.size()), date_of(update),
                     u32_at(update, 18), 42) +
                  node_list(ALL_RECORDS));
  }
  EXPECT_EQ(u32_at((*updates)[0], 18), 30098u);

  // wwiv5 on a WWIV 4 BBS: the pending files; node 2 the NC by the classic bit.
  fixture::BbsSetup classic;
  fixture::NetworkSetup net = fixture::numbered_network("TESTNET", "NETS\\TESTNET\\", 3);
  net.own_node = 2;
  net.nodes[0].flags = 0;
  net.nodes[1].flags = NODE_NC;
  const std::string list = fixture::node_list_text(net.nodes, 2, BBSLIST.size());
  net.files = {{"BBSLIST.NET", list}, {"CONNECT.NET", fixture::connect_text(net.nodes, 2)}};
  classic.networks = {net};
  classic.config_kel = wwiv5_setup(0).config_kel;
  build(classic);
  run = kel({"/F"}, "", {{"KEL_NET_FORMAT", "wwiv5"}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(fixture::entry_names(root_->path() + "/NETS/TESTNET"),
            (std::set<std::string>{"BBSDATA.IND", "BBSDATA.NET", "BBSLIST.NET", "CONNECT.NET",
                                   "p1-k-0.net", "p1-k-1.net"}));
  const auto sent = fixture::read_file(root_->path() + "/NETS/TESTNET/p1-k-0.net");
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->substr(0, 24),
            header(2, 1, 1, 2, u32_at(*sent, 14), static_cast<uint32_t>(list.size()), 0));
  expect_same(sent->substr(24), le16(1) + le16(3) + list);
}

TEST_F(Wwiv5Test, ABadKelNetFormatEndsKelBeforeAnyFile) {
  build(wwiv5_setup(0));
  fs::remove(root_->path() + "/data/config.kel");
  for (const char* value : {"WWIV5", "net38", "x"}) {
    SCOPED_TRACE(value);
    const auto run = kel({"/F", "/P"}, "", {{"KEL_NET_FORMAT", value}});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("net3x"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("wwiv5"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(root_->path() + "/data/config.kel"));
    expect_no_packet_file_but({});
    EXPECT_FALSE(fs::exists(net_dir() + "/subs.inf"));
  }
}

// The same BBS with CONFIG.DAT only and NET31: today's packets, byte for byte.
TEST_F(Wwiv5Test, WithConfigDatOnlyAndNet31TheClassicPacketsStay) {
  fixture::BbsSetup setup = wwiv5_setup(SET_SEND_SSM);
  setup.config_json.reset();
  setup.write_config = true;
  setup.bbs_version = 422;
  setup.net_version = 31;
  build(setup);
  const auto run = kel({"/S", "/P"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  expect_no_packet_file_but({"p2.net", "p4.net", "p7.net"});

  const std::string update = pending("p2.net");
  const std::string net_header =
      header(OWN, 22, 3, 6, date_of(update), static_cast<uint32_t>(98 + SUBS.size()), 42);
  const std::string lead = net_header + node_list(ALL_RECORDS) +
                           std::string("\xFF\x00\xFF\xFF", 4) + "KELP" + net_header +
                           std::string(1, '\0') + "SC" + std::string(1, '\0');
  ASSERT_EQ(update.size(), 24 + 2 * ALL_RECORDS.size() + 98 + SUBS.size());
  EXPECT_EQ(update.substr(0, lead.size()), lead);
  EXPECT_EQ(update.substr(update.size() - SUBS.size() - 2), std::string("\0\xFF", 2) + SUBS);

  const std::string notice = pending("p7.net");
  EXPECT_EQ(notice.substr(0, 24 + 2 * ALL_RECORDS.size()),
            header(OWN, 15, 0, 6, date_of(notice), static_cast<uint32_t>(notice.size() - 36), 0) +
                node_list(ALL_RECORDS));
  const std::string ping = pending("p4.net");
  EXPECT_EQ(ping, header(OWN, 20, 0, 6, date_of(ping), 0, 0) + node_list(ALL_RECORDS));
}

TEST_F(Wwiv5Test, LeftoversAreRemovedAndOlderPendingFilesKept) {
  fixture::BbsSetup setup = wwiv5_setup(0);
  setup.networks[0].files["p1-k-0.net"] = "the router's";
  setup.networks[0].files["kel-pending-2147483646.tmp"] = "half a packet";
  build(setup);
  const auto run = kel({"/S"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  expect_no_packet_file_but({"p1-k-0.net", "p1-k-1.net"});
  EXPECT_EQ(pending("p1-k-0.net"), "the router's");
  expect_pending_update("p1-k-1.net", 3, SUBS, nullptr);
}

TEST_F(Wwiv5Test, AWwiv5ReceiverFindsTheSendersFilesWhole) {
  build(wwiv5_setup(SET_SEND_SSM | SET_FBACK_ON_UPDATE | SET_FBACK_WITH_SUBS));
  const auto run = kel({"/F", "/S"});
  EXPECT_EQ(run.exit_code, 0) << run.err;

  Received received;
  std::size_t pending_files = 0;
  for (const std::string& name : fixture::entry_names(net_dir())) {
    if (name.rfind("p1-k-", 0) != 0) continue;
    ++pending_files;
    for (const std::string& packet : packets_in(name)) receive_packet(packet, received);
  }
  EXPECT_EQ(pending_files, 5u);
  EXPECT_EQ(received.dead, "");
  ASSERT_EQ(received.files.size(), 4u);
  expect_same(received.files["bbslist.net"], BBSLIST);
  EXPECT_EQ(received.files["connect.net"], CONNECT);
  EXPECT_EQ(received.files["subs.lst"], SUBS);
  EXPECT_EQ(received.files["fbackhdr.net"], FBACKHDR);
}

// Today's WWIV 5 network has six files: BINKP.NET goes with a full update
// after CONNECT.NET, CATEG.NET with SUBS.LST; without them the sends are as
// before.
TEST_F(Wwiv5Test, BinkpAndCategTravelAfterConnectAndSubsWhenThere) {
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present ? "with BINKP.NET and CATEG.NET" : "without them");
    fixture::BbsSetup setup = wwiv5_setup(SET_SEND_SSM | SET_FBACK_ON_UPDATE | SET_FBACK_WITH_SUBS);
    if (present) {
      setup.networks[0].files["BINKP.NET"] = BINKP;
      setup.networks[0].files["Categ.Net"] = CATEG;  // any case
    }
    build(setup);
    const auto run = kel({"/F", "/S"});
    EXPECT_EQ(run.exit_code, 0) << run.err << run.out;

    struct Sent {
      uint16_t minor_type;
      std::string text;
      const char* notice_names;
    };
    std::vector<Sent> sends = {{1, BBSLIST, "bbslist.net"}, {2, CONNECT, "connect.net"}};
    if (present) sends.push_back({16, BINKP, "BINKP.NET"});
    sends.push_back({9, named_file("fbackhdr", FBACKHDR), "FBACKHDR.NET"});
    sends.push_back({3, SUBS, "subs.lst"});
    if (present) sends.push_back({7, CATEG, "CATEG.NET"});
    sends.push_back({9, named_file("fbackhdr", FBACKHDR), "FBACKHDR.NET"});

    std::vector<std::string> names;
    for (std::size_t i = 0; i < sends.size(); ++i)
      names.push_back("p1-k-" + std::to_string(i) + ".net");
    expect_no_packet_file_but(names);
    for (std::size_t i = 0; i < sends.size(); ++i)
      expect_pending_update(names[i], sends[i].minor_type, sends[i].text, sends[i].notice_names);
    std::string screen;
    for (std::size_t i = 0; i < sends.size(); ++i) screen += "...\nReading File\n";
    EXPECT_NE(run.out.find(screen), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(screen + "..."), std::string::npos) << run.out;
  }
}

TEST_F(Wwiv5Test, AWwiv5ReceiverFilesBinkpAndCategWhole) {
  fixture::BbsSetup setup = wwiv5_setup(0);
  setup.networks[0].files["BINKP.NET"] = BINKP;
  setup.networks[0].files["CATEG.NET"] = CATEG;
  build(setup);
  const auto run = kel({"/F", "/S"});
  EXPECT_EQ(run.exit_code, 0) << run.err;

  Received received;
  for (const std::string& name : fixture::entry_names(net_dir())) {
    if (name.rfind("p1-k-", 0) != 0) continue;
    for (const std::string& packet : packets_in(name)) receive_packet(packet, received);
  }
  EXPECT_EQ(received.dead, "");
  EXPECT_EQ(received.files, (std::map<std::string, std::string>{{"bbslist.net", BBSLIST},
                                                                {"binkp.net", BINKP},
                                                                {"categ.net", CATEG},
                                                                {"connect.net", CONNECT},
                                                                {"subs.lst", SUBS}}));
}

// WWIV 5's node-list compiler rewrote BBSDATA.NET and BBSDATA.IND in place
// when the list shrank from eight nodes to five: the old list's last three
// records stay behind the new ones. Node 11 has left the network, node 12 is
// listed again, node 20 has left too.
TEST_F(Wwiv5Test, AStaleTailOfTheNodeListIsNeverSentTo) {
  fixture::NetworkSetup net = wwiv5_network(OWN);
  net.nodes = {{1, "555-555-0001", "The hub", 1, 0},
               {3, "555-555-0003", "Three", 1, 0},
               {5, "555-555-0005", "The NC", 1, WWIV5_NODE_NC},
               {9, "555-555-0009", "Nine", 1, 0},
               {12, "555-555-0012", "Twelve", 1, 0},
               {11, "555-555-0011", "Gone", 1, 0},
               {12, "555-555-0012", "Twelve, old", 1, 0},
               {20, "555-555-0020", "Gone too", 1, 0}};
  const std::vector<uint16_t> current = {1, 3, 9, 12};
  // The network's files list the five nodes of the current list, not its stale tail.
  const std::vector<fixture::NodeSetup> current_nodes(net.nodes.begin(), net.nodes.begin() + 5);
  net.files["BBSLIST.NET"] = fixture::node_list_text(current_nodes, 5);
  net.files["CONNECT.NET"] = fixture::connect_text(current_nodes, 5);
  const auto listed = [&](uint16_t main_type, uint16_t minor_type, uint32_t date,
                          const std::string& text) {
    return header(OWN, main_type, minor_type, static_cast<uint16_t>(current.size()), date,
                  static_cast<uint32_t>(text.size()), 0) +
           node_list(current) + text;
  };
  for (const uint16_t flags : {uint16_t{0}, SET_SUPER_FAST}) {
    SCOPED_TRACE(flags ? "fast ping" : "normal ping");
    fixture::BbsSetup setup = wwiv5_setup(flags | SET_SEND_SSM);
    setup.networks = {net};
    build(setup);
    const auto run = kel({"/F", "/S", "/P"});
    EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
    expect_no_packet_file_but({"p1-k-0.net", "p1-k-1.net", "p1-k-2.net", "p1-k-3.net"});
    const std::pair<uint16_t, std::string> updates[] = {
        {1, net.files.at("BBSLIST.NET")}, {2, net.files.at("CONNECT.NET")}, {3, SUBS}};
    for (std::size_t i = 0; i < 3; ++i) {
      const auto packets = packets_in("p1-k-" + std::to_string(i) + ".net");
      ASSERT_EQ(packets.size(), 2u);
      expect_same(packets[0], listed(1, updates[i].first, date_of(packets[0]), updates[i].second));
      EXPECT_EQ(packets[1], listed(15, 0, date_of(packets[1]), packets[1].substr(24 + 8)));
    }
    const auto ping = packets_in("p1-k-3.net");
    ASSERT_EQ(ping.size(), 1u);
    EXPECT_EQ(ping[0], listed(20, 0, date_of(ping[0]), ""));
    // Four dots a send: no node of the tail, none twice.
    EXPECT_EQ(count_of(run.out, "....\nReading File\n"), 3u) << run.out;
    EXPECT_EQ(count_of(run.out, "....."), 0u) << run.out;
    const std::string ping_screen = run.out.substr(run.out.rfind("Reading File\n") + 13);
    EXPECT_EQ(ping_screen.rfind(flags ? "Quick Pinging net\n" : "....\n", 0), 0u) << run.out;
  }

  // The information screen counts the five nodes of the current list.
  const auto shown = kel({}, " IQY");
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_NE(shown.out.find("Nodes in Net  : 5\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Net Coord.    : Yes\n"), std::string::npos) << shown.out;
}

// A node that left the network keeps its stale record behind the new list:
// its roles are no longer read from it.
TEST_F(Wwiv5Test, ANodeOnlyInTheStaleTailHasNoRoles) {
  fixture::NetworkSetup net = wwiv5_network(20);
  // The list {1, 2, 3, 7, 20} became {1, 3, 9}.
  net.nodes = {{1, "555-555-0001", "The hub", 1, 0},
               {3, "555-555-0003", "Three", 1, 0},
               {9, "555-555-0009", "Nine", 1, 0},
               {7, "555-555-0007", "Seven", 1, 0},
               {20, "555-555-0020", "Once the NC", 1, WWIV5_NODE_NC}};
  fixture::BbsSetup setup = wwiv5_setup(SET_EXPERT);
  setup.networks = {net};
  build(setup);
  const auto run = kel({"/F"});
  EXPECT_EQ(run.exit_code, 1) << run.err;  // a refused send
  EXPECT_NE(run.out.find("This is for network NCs only"), std::string::npos) << run.out;
  expect_no_packet_file_but({});
}

// WWIV 5 reads its networks from networks.json in the data directory before
// NETWORKS.DAT (which holds TESTNET, nets/testnet, node 5, here), and so
// does kel; a networks.json it cannot use is said in one line, and then
// NETWORKS.DAT counts.
TEST_F(Wwiv5Test, NetworksComeFromNetworksJsonWhenItIsUsable) {
  const auto json_of = [](const std::string& entry) {
    return "{\n  \"networks\": [\n    {" + entry + "}\n  ]\n}\n";
  };
  const std::string agreeing =
      json_of(R"("type": "wwivnet", "name": "TESTNET", "dir": "nets/testnet", "sysnum": 5)");
  const std::string different = json_of(
      R"("type": "wwivnet", "name": "JSONNET", "dir": "nets/jsonnet", "sysnum": 3, "uuid": "u")");
  const std::string fallback = "; the networks are read from NETWORKS.DAT\n";
  struct Case {
    const char* what;
    std::optional<std::string> json;  // nothing: no networks.json
    bool networks_dat;
    std::string message;  // the one line said, "": none
    std::string shown;    // the network selected, as the information screen shows it
  };
  const std::string testnet =
      "Network Name  : TESTNET\nDirectory     : nets/testnet\nOwn Node      : @5\n";
  const Case cases[] = {
      {"present and agreeing", agreeing, true, "", testnet},
      {"present and different", different, true, "",
       "Network Name  : JSONNET\nDirectory     : nets/jsonnet\nOwn Node      : @3\n"},
      {"not JSON", std::string("{\"networks\": [{\"name\": "), true, "not valid JSON", testnet},
      {"an entry without dir", json_of(R"("type": "wwivnet", "name": "X", "sysnum": 5)"), true,
       "network 0 has no \"dir\"", testnet},
      {"a dir too long for a path",
       json_of(R"("name": "X", "sysnum": 5, "dir": ")" + std::string(69, 'd') + "\""), true,
       "network 0 has a \"dir\" longer than 68 characters", testnet},
      {"a sysnum out of range", json_of(R"("name": "X", "dir": "nets/x", "sysnum": 65536)"), true,
       "network 0 has a \"sysnum\" that is not a node number (1 to 65535)", testnet},
      {"missing", std::nullopt, true, "", testnet},
      {"not JSON, no NETWORKS.DAT", std::string("]"), false, "not valid JSON", ""},
      {"present, no NETWORKS.DAT", different, false, "",
       "Network Name  : JSONNET\nDirectory     : nets/jsonnet\nOwn Node      : @3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::BbsSetup setup = wwiv5_setup(0);
    setup.write_networks = c.networks_dat;
    if (c.json) setup.extra_files["data/networks.json"] = *c.json;
    build(setup);
    const auto run = kel({}, " IQY");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string line = "data/networks.json: " + c.message + fallback;
    EXPECT_EQ(run.out.find(line) != std::string::npos, !c.message.empty()) << run.out;
    EXPECT_EQ(run.out.find("networks.json"),
              c.message.empty() ? std::string::npos : run.out.find(line) + 5)
        << run.out;
    if (c.shown.empty()) {
      EXPECT_NE(run.out.find("I'm sorry, but you need at least one network to use this program."),
                std::string::npos)
          << run.out;
      continue;
    }
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
  }
}

// A WWIV 4 BBS has no networks.json: one found there is not read.
TEST_F(Wwiv5Test, OnAWwiv4BbsNetworksJsonIsNotRead) {
  fixture::BbsSetup classic;
  classic.networks = {fixture::numbered_network("CLASSIC", "NETS\\CLASSIC\\", 3)};
  classic.extra_files["DATA/networks.json"] =
      R"({"networks": [{"type": "wwivnet", "name": "JSONNET", "dir": "nets/j", "sysnum": 3}]})";
  build(classic);
  const auto run = kel({}, " IQY");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("Network Name  : CLASSIC\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("JSONNET"), std::string::npos) << run.out;
}

// The classic network software has no BINKP.NET or CATEG.NET: in the classic
// form they stay where they are, and the updates are today's.
TEST_F(Wwiv5Test, TheClassicFormSendsNeitherBinkpNorCateg) {
  fixture::BbsSetup setup = wwiv5_setup(SET_SEND_SSM);
  setup.networks[0].files["BINKP.NET"] = BINKP;
  setup.networks[0].files["CATEG.NET"] = CATEG;
  build(setup);
  const auto run = kel({"/F", "/S"}, "", {{"KEL_NET_FORMAT", "net3x"}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  expect_no_packet_file_but({"p2.net", "p7.net"});
  const auto updates = split_packets(pending("p2.net"));
  ASSERT_TRUE(updates.has_value());
  ASSERT_EQ(updates->size(), 3u);
  const uint16_t minors[] = {1, 2, 3};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(u16_at((*updates)[i], 10), minors[i]);
  const auto notices = split_packets(pending("p7.net"));
  ASSERT_TRUE(notices.has_value());
  EXPECT_EQ(notices->size(), 3u);
  EXPECT_EQ(pending("p2.net").find(BINKP), std::string::npos);
  EXPECT_EQ(pending("p2.net").find(CATEG), std::string::npos);
}

// The networks of networks.json are the ones .N counts and sends go to.
TEST_F(Wwiv5Test, DotNCountsTheNetworksOfNetworksJson) {
  fixture::BbsSetup setup = wwiv5_setup(0);
  setup.networks[0].directory = "nets/old";  // NETWORKS.DAT's copy is stale
  setup.extra_files["data/networks.json"] = R"({"networks": [
      {"type": "fido", "name": "FidoNet", "dir": "nets/fido", "sysnum": 1},
      {"type": "wwivnet", "name": "TESTNET", "dir": "nets/testnet", "sysnum": 5}]})";
  build(setup);
  fs::create_directories(net_dir());
  for (const auto& [name, content] : wwiv5_network(OWN).files)
    ASSERT_TRUE(fixture::write_file(net_dir() + "/" + lower(name), content));
  for (const char* name : {"bbsdata.net", "bbsdata.ind"})
    fs::copy_file(root_->path() + "/nets/old/" + name, net_dir() + "/" + name);

  const auto run = kel({".1", "/F"});
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  expect_no_packet_file_but({"p1-k-0.net", "p1-k-1.net"});
  expect_pending_update("p1-k-0.net", 1, BBSLIST, nullptr);
  expect_pending_update("p1-k-1.net", 2, CONNECT, nullptr);
}

}  // namespace
