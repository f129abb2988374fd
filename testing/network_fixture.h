#pragma once
// Shared by the tests of network selection, the sender, the notice writer and
// the ping: a temporary BBS made by the fixture builder with the program's
// globals pointed at it, the in-memory screen, and readers for packet files
// that take them apart by their headers' lengths.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "netupdate/node_list_cache.h"
#include "packet/packet_file.h"
#include "platform/dos_file.h"
#include "records/bbs_path.h"
#include "records/network_records.h"
#include "records/record_file.h"
#include "records/settings_record.h"
#include "resources/string_file.h"
#include "testing/bbs_fixture.h"
#include "testing/le_bytes.h"
#include "testing/packets.h"
#include "testing/test_screen.h"

namespace nettest {

using fixture::u16_at;
using fixture::u32_at;

// Little-endian bytes put together field by field, for expected packets.
struct Bytes {
  std::vector<uint8_t> data;
  Bytes& u8(unsigned value) {
    data.push_back(static_cast<uint8_t>(value));
    return *this;
  }
  Bytes& u16(unsigned value) { return u8(value & 0xFF).u8(value >> 8 & 0xFF); }
  Bytes& u32(uint32_t value) { return u16(value & 0xFFFF).u16(value >> 16); }
  Bytes& text(const std::string& characters) {
    data.insert(data.end(), characters.begin(), characters.end());
    return *this;
  }
  Bytes& raw(const std::vector<uint8_t>& bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes& nodes(const std::vector<uint16_t>& numbers) {
    for (uint16_t n : numbers) u16(n);
    return *this;
  }
};

// The 24 bytes of a NetHeader as the network software reads them.
inline std::vector<uint8_t> header_bytes(uint16_t from, uint16_t main_type, uint16_t minor_type,
                                         uint16_t list_length, uint32_t date, uint32_t length,
                                         uint16_t method) {
  return Bytes()
      .u16(0)
      .u16(1)
      .u16(from)
      .u16(1)
      .u16(main_type)
      .u16(minor_type)
      .u16(list_length)
      .u32(date)
      .u32(length)
      .u16(method)
      .data;
}

struct Packet {
  std::size_t offset = 0;  // in the packet file
  std::vector<uint8_t> bytes;

  std::vector<uint8_t> header() const { return {bytes.begin(), bytes.begin() + 24}; }
  uint16_t from_system() const { return u16_at(bytes, 4); }
  uint16_t main_type() const { return u16_at(bytes, 8); }
  uint16_t minor_type() const { return u16_at(bytes, 10); }
  uint16_t list_length() const { return u16_at(bytes, 12); }
  uint32_t date() const { return u32_at(bytes, 14); }
  uint32_t length() const { return u32_at(bytes, 18); }
  std::vector<uint16_t> nodes() const {
    std::vector<uint16_t> list;
    for (std::size_t i = 0; i < list_length(); ++i) list.push_back(u16_at(bytes, 24 + 2 * i));
    return list;
  }
  std::vector<uint8_t> content() const {
    return {bytes.begin() + 24 + 2 * list_length(), bytes.end()};
  }
};

// The packets of a packet file, walked by their headers; nothing when the file
// does not end exactly where its last packet ends.
inline std::optional<std::vector<Packet>> split_packets(const std::vector<uint8_t>& file) {
  auto pieces = fixture::split_packets(std::string(file.begin(), file.end()));
  if (!pieces) return std::nullopt;
  std::vector<Packet> packets;
  std::size_t at = 0;
  for (const std::string& piece : *pieces) {
    packets.push_back({at, {piece.begin(), piece.end()}});
    at += piece.size();
  }
  return packets;
}

inline std::vector<fixture::NodeSetup> nodes_numbered(const std::vector<uint16_t>& numbers) {
  std::vector<fixture::NodeSetup> nodes;
  for (uint16_t n : numbers) nodes.push_back({n, "555-555-5555", "System " + std::to_string(n)});
  return nodes;
}

inline std::vector<uint16_t> numbers_from(uint16_t first, std::size_t count) {
  std::vector<uint16_t> numbers;
  for (std::size_t i = 0; i < count; ++i) numbers.push_back(static_cast<uint16_t>(first + i));
  return numbers;
}

// A WWIV-type network "TESTNET" in NETS\TESTNET\ whose own node is the NC.
inline fixture::NetworkSetup test_network(const std::vector<uint16_t>& numbers, uint16_t own) {
  fixture::NetworkSetup net;
  net.name = "TESTNET";
  net.directory = "NETS\\TESTNET\\";
  net.own_node = own;
  net.nodes = nodes_numbered(numbers);
  for (auto& node : net.nodes) {
    if (node.node == own) node.flags = records::NODE_NC;
  }
  return net;
}

class NetworkFixture : public ::testing::Test {
 protected:
  NetworkFixture() : current_network(own_network_), settings(own_settings_) {}
  // For the program's own tests: the operations see the program's state.
  NetworkFixture(records::CurrentNetwork& net, records::Settings& options)
      : current_network(net), settings(options) {}

  void SetUp() override {
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    old_cwd_ = here;
    ASSERT_FALSE(dir_.path().empty());
    termtest::reset_terminal();
    settings = records::Settings{};
    current_network = records::CurrentNetwork{};
  }

  void TearDown() override {
    dos::set_write_hook(nullptr);
    EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
  }

  // Builds the BBS, enters its main directory and takes network 0 of its
  // NETWORKS.DAT as the selected network.
  void install(const fixture::BbsSetup& setup) {
    setup_ = setup;
    ASSERT_TRUE(fixture::build_bbs(dir_.path(), setup));
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    current_network.count = static_cast<int16_t>(setup.networks.size());
    select_first_network(setup);
    display::take_transcript();
  }

  // Takes network 0 of NETWORKS.DAT as the selected one.
  virtual void select_first_network(const fixture::BbsSetup& setup) {
    records::RecordFile<records::NetworkRecord> networks;
    if (networks.open(setup.data_dir, "NETWORKS.DAT") && networks.read(0, current_network.record))
      current_network.own_node = current_network.record.own_node;
  }

  void install_network(const fixture::NetworkSetup& net) {
    fixture::BbsSetup setup;
    setup.resources = false;
    setup.networks = {net};
    install(setup);
  }

  // The test network of `numbers` in WWIV 5's form, in nets/testnet/ as WWIV 5
  // names it, with node 7 unreachable (as its BBSDATA.NET marks a node no
  // route reaches) and the files given.
  void install_wwiv5_network(const std::vector<uint16_t>& numbers, uint16_t own,
                             const std::map<std::string, std::string>& files) {
    auto net = test_network(numbers, own);
    net.directory = "nets/testnet/";
    for (auto& node : net.nodes) {
      if (node.node == 7) node.forward_to = records::NODE_UNREACHABLE;
    }
    net.files = files;
    install_network(net);
    current_network.packet_form = records::PacketForm::wwiv5;
  }

  // A file of the selected network's directory; nothing when it is missing.
  std::optional<std::vector<uint8_t>> net_file(const std::string& name) const {
    auto host =
        dos::resolve_path(records::bbs_path(current_network.directory(), name).value_or(""));
    if (!host) return std::nullopt;
    auto content = fixture::read_file(*host);
    if (!content) return std::nullopt;
    return fixture::to_bytes(*content);
  }

  std::vector<Packet> packets_of(const std::string& name) const {
    auto bytes = net_file(name);
    if (!bytes) return {};
    auto packets = split_packets(*bytes);
    EXPECT_TRUE(packets.has_value()) << name << " ends inside a packet";
    return packets.value_or(std::vector<Packet>{});
  }

  // Writes a file into the selected network's directory (host name as given).
  void put_net_file(const std::string& name, const std::string& content) const {
    std::string prefix = current_network.directory();
    if (!prefix.empty() && prefix.back() == '\\') prefix.pop_back();
    auto host_dir = dos::resolve_path(prefix);
    ASSERT_TRUE(host_dir.has_value());
    ASSERT_TRUE(fixture::write_file(*host_dir + "/" + name, content));
  }

  void remove_net_file(const std::string& name) const {
    dos::remove_file(records::bbs_path(current_network.directory(), name).value_or(""));
  }

  static std::string screen_output() { return display::take_transcript(); }

  fixture::TempDir dir_;
  fixture::BbsSetup setup_;
  // The node lists kept between the operations of one test, as in one run.
  netupdate::NodeListCache node_lists_;
  packet::PacketFileCache packet_files_;

  // The selected network and the options that the operations are given.
  records::CurrentNetwork& current_network;
  records::Settings& settings;

 private:
  records::CurrentNetwork own_network_;
  records::Settings own_settings_{};
  std::string old_cwd_;
};

}  // namespace nettest
