// The node list kept between the sends and pings of one run: every change of
// BBSDATA.NET between two of them is seen by the second.
#include "netupdate/node_list_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "netupdate/network_fixture.h"
#include "netupdate/ping.h"
#include "netupdate/sender.h"

namespace {

const std::vector<uint16_t> FIRST = {7, 1, 12};

std::string node_list_bytes(const std::vector<uint16_t>& numbers) {
  const auto bytes = fixture::node_list_bytes(nettest::nodes_numbered(numbers));
  return {bytes.begin(), bytes.end()};
}

// Puts the modification time back to what it was: only the change time (and
// the inode, for a replaced file) then tells the new contents from the old.
void keep_modification_time(const std::string& path, const std::function<void()>& change) {
  const auto before = std::filesystem::last_write_time(path);
  change();
  std::filesystem::last_write_time(path, before);
}

struct ChangeCase {
  const char* what;
  std::function<void(const std::string& path)> change;
  std::vector<uint16_t> second;  // the node list of the second send; empty: nothing sent
};

class NodeListCacheTest : public nettest::NetworkFixture {
 protected:
  // One network per case, NETS\NET<i>\, all of nodes FIRST.
  void install_networks(std::size_t count) {
    fixture::BbsSetup setup;
    setup.resources = false;
    for (std::size_t i = 0; i < count; ++i) {
      auto net = nettest::test_network(FIRST, 1);
      net.name = "NET" + std::to_string(i);
      net.directory = "NETS\\NET" + std::to_string(i) + "\\";
      net.files = {{"BBSLIST.NET", "list"}};
      setup.networks.push_back(net);
    }
    install(setup);
    // A node list changed in the last two seconds is read again at every
    // send, whatever its identity; these must be kept and reused.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  }

  void select(std::size_t i) {
    RecordFile<NetworkRecord> networks;
    ASSERT_TRUE(networks.open(setup_.data_dir, "NETWORKS.DAT"));
    ASSERT_TRUE(networks.read(static_cast<long>(i), current_network.record));
    current_network.own_node = current_network.record.own_node;
  }

  std::string node_list_path() const {
    return *dos::resolve_path(current_network.directory() + "BBSDATA.NET");
  }

  void send(NodeListCache& node_lists) {
    send_update_file(current_network, settings.flags, "bbslist.net", MINOR_BBSLIST, "NC",
                     node_lists);
  }
};

TEST_F(NodeListCacheTest, ASecondSendSeesEveryChangeOfTheNodeList) {
  const std::string SAME_SIZE = node_list_bytes({7, 1, 13});
  const ChangeCase cases[] = {
      {"unchanged", [](const std::string&) {}, FIRST},
      {"rewritten in place, same size and modification time",
       [&](const std::string& path) {
         keep_modification_time(path, [&] { fixture::write_file(path, SAME_SIZE); });
       },
       {7, 1, 13}},
      {"replaced by another file of the same size and times",
       [&](const std::string& path) {
         keep_modification_time(path, [&] {
           fixture::write_file(path + ".new", SAME_SIZE);
           std::filesystem::rename(path + ".new", path);
         });
       },
       {7, 1, 13}},
      {"grown by a node",
       [](const std::string& path) {
         fixture::write_file(path, node_list_bytes({7, 1, 12, 30}));
       },
       {7, 1, 12, 30}},
      {"removed", [](const std::string& path) { std::filesystem::remove(path); }, {}},
  };
  install_networks(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ChangeCase& c = cases[i];
    SCOPED_TRACE(c.what);
    select(i);
    NodeListCache node_lists;
    send(node_lists);
    c.change(node_list_path());
    send(node_lists);

    const auto packets = packets_of("P2.NET");
    ASSERT_EQ(packets.size(), c.second.empty() ? 1u : 2u);
    EXPECT_EQ(packets[0].nodes(), FIRST);
    if (!c.second.empty()) {
      EXPECT_EQ(packets[1].nodes(), c.second);
    }
  }
}

// The ping in normal mode takes its list from the same cache as the sends.
TEST_F(NodeListCacheTest, APingAfterASendSeesAChangedNodeList) {
  install_networks(1);
  select(0);
  NodeListCache node_lists;
  send(node_lists);
  keep_modification_time(node_list_path(), [&] {
    fixture::write_file(node_list_path(), node_list_bytes({7, 1, 99}));
  });
  ping_network(current_network, settings.flags, node_lists);
  const auto pings = packets_of("P4.NET");
  ASSERT_EQ(pings.size(), 1u);
  EXPECT_EQ(pings[0].nodes(), (std::vector<uint16_t>{7, 1, 99}));
}

}  // namespace
