// The node list kept between the sends and pings of one run: every change of
// BBSDATA.NET between two of them is seen by the second.
#include "netupdate/node_list_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "netupdate/ping.h"
#include "netupdate/sender.h"
#include "testing/network_fixture.h"
#include "testing/recording_send_view.h"

namespace netupdate {

using packet::MINOR_BBSLIST;
using records::NetworkRecord;
using records::NodeRecord;
using records::RecordFile;

namespace {

using namespace std::chrono_literals;

const std::vector<uint16_t> FIRST = {7, 1, 12};

// Lists kept from their first read on: the tests wait for the file system's
// clock themselves (wait_for_file_clock) instead of the settle interval.
constexpr std::chrono::nanoseconds TRUSTED_AT_ONCE = 0ns;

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

std::optional<dos::FileIdentity> identity_of(const std::string& path) {
  dos::File file;
  if (!file.open_host(path, dos::OpenMode::read_only)) return std::nullopt;
  return file.identity();
}

// Until a file written now gets later times than `path` has: from then on a
// change of `path` shows in its times, however coarse the file system's clock.
void wait_for_file_clock(const std::string& path) {
  const auto written = identity_of(path);
  ASSERT_TRUE(written.has_value());
  const std::string probe = path + ".probe";
  for (;;) {
    ASSERT_TRUE(fixture::write_file(probe, "x"));
    const auto now = identity_of(probe);
    ASSERT_TRUE(now.has_value());
    if (now->modified_ns > written->modified_ns && now->changed_ns > written->changed_ns) break;
  }
  std::filesystem::remove(probe);
}

#ifndef _WIN32
// The bytes this process has read so far, from the kernel's I/O accounting.
std::optional<long long> bytes_read() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return std::nullopt;
}
#endif

struct ChangeCase {
  const char* what;
  std::function<void(const std::string& path)> change;
  std::vector<uint16_t> second;  // the node list of the second send; empty: nothing sent
};

class NodeListCacheTest : public nettest::NetworkFixture {
 protected:
  // One network per case, NETS\NET<i>\, all of the same nodes.
  void install_networks(std::size_t count, const std::vector<uint16_t>& nodes = FIRST) {
    fixture::BbsSetup setup;
    setup.resources = false;
    for (std::size_t i = 0; i < count; ++i) {
      auto net = nettest::test_network(nodes, 1);
      net.name = "NET" + std::to_string(i);
      net.directory = "NETS\\NET" + std::to_string(i) + "\\";
      net.files = {{"BBSLIST.NET", "list"}};
      setup.networks.push_back(net);
    }
    install(setup);
    select(count - 1);
    wait_for_file_clock(node_list_path());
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
                     node_lists, packet_files_, view_);
  }

  nettest::RecordingSendView view_;  // what the sends and pings told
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
    NodeListCache node_lists(TRUSTED_AT_ONCE);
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
  NodeListCache node_lists(TRUSTED_AT_ONCE);
  send(node_lists);
  keep_modification_time(node_list_path(), [&] {
    fixture::write_file(node_list_path(), node_list_bytes({7, 1, 99}));
  });
  ping_network(current_network, settings.flags, node_lists, packet_files_, view_);
  const auto pings = packets_of("P4.NET");
  ASSERT_EQ(pings.size(), 1u);
  EXPECT_EQ(pings[0].nodes(), (std::vector<uint16_t>{7, 1, 99}));
}

// A list is kept only once both its times lie further back than the settle
// interval; one changed more recently is read again at the next call.
TEST_F(NodeListCacheTest, AListIsKeptOnlyOnceBothItsTimesLieBeforeTheSettleInterval) {
#ifdef _WIN32
  GTEST_SKIP() << "the bytes read are counted through Linux's /proc/self/io";
#else
  if (!bytes_read()) GTEST_SKIP() << "no /proc/self/io";
  struct Case {
    const char* what;
    std::chrono::nanoseconds settle;
    std::chrono::hours modification_moved;  // from the time of writing
    bool kept;
  };
  const Case cases[] = {
      {"both before", TRUSTED_AT_ONCE, 0h, true},
      {"changed within, modified before", 1h, -2h, false},
      {"modified within", TRUSTED_AT_ONCE, 1h, false},
  };
  // Large enough to tell a reading of the list from the accounting's own.
  const std::vector<uint16_t> nodes = nettest::numbers_from(1, 1000);
  const long long list_bytes = static_cast<long long>(nodes.size() * sizeof(NodeRecord));
  install_networks(std::size(cases), nodes);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    select(i);
    const std::string path = node_list_path();
    std::filesystem::last_write_time(path,
                                     std::filesystem::last_write_time(path) + c.modification_moved);
    NodeListFile node_file;
    ASSERT_TRUE(node_file.open(current_network.directory(), "BBSDATA.NET"));
    NodeListCache node_lists(c.settle);
    ASSERT_TRUE(node_lists.records(current_network.directory(), node_file));

    const long long before = bytes_read().value();
    ASSERT_TRUE(node_lists.records(current_network.directory(), node_file));
    const long long read = bytes_read().value() - before;
    EXPECT_EQ(read < list_bytes, c.kept) << read << " bytes read";
  }
#endif
}

TEST(CurrentListLength, EndsAtTheFirstEntryNotAboveTheOneBefore) {
  struct Case {
    const char* what;
    std::vector<uint16_t> nodes;
    std::size_t current;
  };
  const Case cases[] = {
      {"empty", {}, 0},
      {"rising throughout", {1, 3, 5, 300}, 4},
      {"shrunk from 8 to 5", {1, 2, 4, 6, 9, 5, 7, 9}, 5},
      {"a node twice in a row", {1, 4, 4, 5}, 2},
      {"0 entries stand outside the order", {0, 1, 3, 0, 0, 300, 2}, 6},
      {"a fall right after a 0 entry", {1, 5, 0, 5}, 3},
      {"only 0 entries", {0, 0}, 2},
      {"the highest node number last", {1, 65535}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(current_list_length(c.nodes), c.current);
  }
}

// The stale tail is cut from the records as they are read, and only there:
// the whole records stay what the classic form lists.
TEST_F(NodeListCacheTest, CurrentRecordsStopAtAStaleTailAndFollowItsChanges) {
  install_networks(1, {1, 3, 5, 7, 9, 11, 13, 15});
  select(0);
  NodeListCache node_lists(TRUSTED_AT_ONCE);
  NodeListFile node_file;
  ASSERT_TRUE(node_file.open(current_network.directory(), "BBSDATA.NET"));
  const auto numbers = [](std::span<const NodeRecord> records) {
    std::vector<uint16_t> out;
    for (const NodeRecord& record : records) out.push_back(record.node);
    return out;
  };
  auto current = node_lists.current_records(current_network.directory(), node_file);
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ(numbers(*current), (std::vector<uint16_t>{1, 3, 5, 7, 9, 11, 13, 15}));

  // The list shrank to five nodes, written over the old one's first records.
  keep_modification_time(node_list_path(), [&] {
    fixture::write_file(node_list_path(), node_list_bytes({1, 3, 9, 12, 14, 11, 13, 15}));
  });
  current = node_lists.current_records(current_network.directory(), node_file);
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ(numbers(*current), (std::vector<uint16_t>{1, 3, 9, 12, 14}));
  const auto all = node_lists.node_numbers(current_network.directory(), node_file);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->size(), 8u);
}

}  // namespace

namespace {

TEST_F(NodeListCacheTest, TheNodeListAndItsIndexAreReadByTheirOneReader) {
  // Rising, so that the current list is the whole of it; with 7, 1 after a
  // stale tail would begin at 1.
  const std::vector<uint16_t> nodes = {3, 7, 12};
  install_networks(1, nodes);
  const std::string directory = current_network.directory();
  EXPECT_EQ(read_node_index(directory), std::optional<std::vector<uint16_t>>(nodes));
  const std::optional<NodeRecord> second = read_node_record(directory, 1);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->node, 7);
  EXPECT_FALSE(read_node_record(directory, nodes.size()).has_value());
  NodeListCache node_lists(TRUSTED_AT_ONCE);
  EXPECT_EQ(read_current_nodes(directory, node_lists), std::optional<std::vector<uint16_t>>(nodes));
  EXPECT_FALSE(read_node_index("NETS\\NONE\\").has_value());
  EXPECT_FALSE(read_node_record("NETS\\NONE\\", 0).has_value());
  EXPECT_FALSE(read_current_nodes("NETS\\NONE\\", node_lists).has_value());
}

}  // namespace

}  // namespace netupdate
