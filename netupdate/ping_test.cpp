#include "netupdate/ping.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "testing/send_fixture.h"
#include "testing/recording_send_view.h"

namespace netupdate {

using records::NET_TYPE_FIDONET;
using records::SET_EXPERT;
using records::SET_SUPER_FAST;
using term::terminal;

namespace {

using nettest::Packet;

class PingTest : public nettest::SendFixture {
 protected:
  void SetUp() override {
    SendFixture::SetUp();
    install_network(nettest::test_network({7, 1, 12}, 1));
  }

  static std::string index_of(const std::vector<uint16_t>& numbers) {
    auto bytes = nettest::Bytes().nodes(numbers).data;
    return std::string(bytes.begin(), bytes.end());
  }

  void expect_one_ping_to(const std::vector<uint16_t>& nodes) {
    auto packets = packets_of("P4.NET");
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].header(),
              nettest::header_bytes(1, 20, 0, static_cast<uint16_t>(nodes.size()),
                                    packets[0].date(), 0, 0));
    EXPECT_EQ(packets[0].nodes(), nodes);
  }
};

TEST_F(PingTest, NormalModeListsEveryRecordWithADotEach) {
  uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
  uint32_t after = static_cast<uint32_t>(std::time(nullptr));
  auto file = net_file("P4.NET").value();
  EXPECT_EQ(file, nettest::Bytes()
                      .raw(nettest::header_bytes(1, 20, 0, 3, nettest::u32_at(file, 14), 0, 0))
                      .nodes({7, 1, 12})
                      .data);
  EXPECT_GE(nettest::u32_at(file, 14), before);
  EXPECT_LE(nettest::u32_at(file, 14), after);
  EXPECT_EQ(screen_output(), "...\n");
  EXPECT_TRUE(terminal.pause_enabled);
}

TEST_F(PingTest, FastModeCopiesTheIndex) {
  // Numbers unlike the node list's, to tell where the list came from.
  put_net_file("BBSDATA.IND", index_of({70, 10, 120}));
  settings.flags = SET_SUPER_FAST;
  ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
  expect_one_ping_to({70, 10, 120});
  EXPECT_EQ(screen_output(), "Quick Pinging net\n");
}

TEST_F(PingTest, FastModeTakesNodeListFileWhenIndexDoesNotMatch) {
  struct Case {
    const char* name;
    std::optional<std::string> index;
  };
  const Case cases[] = {
      {"missing index", std::nullopt},
      {"one entry short", index_of({70, 10})},
      {"one entry over", index_of({70, 10, 120, 130})},
      {"odd length", index_of({70, 10, 120}) + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    remove_net_file("P4.NET");
    remove_net_file("BBSDATA.IND");
    remove_net_file("SUBS.INF");
    if (c.index) put_net_file("BBSDATA.IND", *c.index);
    settings.flags = SET_SUPER_FAST;
    ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
    expect_one_ping_to({7, 1, 12});
    EXPECT_EQ(screen_output(), "Quick Pinging net\n");
    EXPECT_TRUE(terminal.pause_enabled);
  }
}

TEST_F(PingTest, TwoPingsLeaveTwoPacketsOlderFirst) {
  ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
  auto first = net_file("P4.NET").value();
  keyboard::script("n");
  ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
  auto both = net_file("P4.NET").value();
  ASSERT_EQ(both.size(), 2 * first.size());
  EXPECT_EQ(std::vector<uint8_t>(both.begin(), both.begin() + first.size()), first);
  EXPECT_EQ(packets_of("P4.NET").size(), 2u);
}

TEST_F(PingTest, SubsInfIsOfferedForDeletionAndAlwaysExistsAfterwards) {
  struct Case {
    const char* name;
    bool exists;
    std::string keys;
    std::string after;
  };
  const Case cases[] = {
      {"none", false, "", ""},
      {"Enter keeps", true, "\r", "subs info"},
      {"N keeps", true, "n", "subs info"},
      {"Y empties", true, "Y", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    remove_net_file("SUBS.INF");
    if (c.exists) put_net_file("SUBS.INF", "subs info");
    screen_output();
    keyboard::script(c.keys);
    ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
    EXPECT_EQ(keyboard::script_remaining(), 0u);
    auto subs_inf = net_file("SUBS.INF");
    ASSERT_TRUE(subs_inf.has_value());
    EXPECT_EQ(std::string(subs_inf->begin(), subs_inf->end()), c.after);
    std::string shown = screen_output();
    EXPECT_EQ(shown.find("SUBS.INF exists, do you wish to delete it? ") != std::string::npos,
              c.exists)
        << shown;
  }
}

TEST_F(PingTest, MissingNodeListEndsThePingWithoutPacket) {
  remove_net_file("BBSDATA.NET");
  ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
  EXPECT_FALSE(net_file("P4.NET").has_value());
  EXPECT_TRUE(terminal.pause_enabled);
}

TEST_F(PingTest, RefusedNetworkIsLeftAlone) {
  current_network.record.type = NET_TYPE_FIDONET;
  settings.flags = SET_EXPERT;
  ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
  EXPECT_FALSE(net_file("P4.NET").has_value());
  EXPECT_FALSE(net_file("SUBS.INF").has_value());
  EXPECT_NE(screen_output().find("These options only work for WWIV type networks"),
            std::string::npos);
}

TEST_F(PingTest, PingTellsItsViewAndTakesItsAnswerWithoutTerminal) {
  put_net_file("SUBS.INF", "subs info");
  RecordingSendView recording;
  recording.subs_inf_answer = SubsInfAnswer::remove;
  ping_network(current_network, settings.flags, node_lists_, packet_files_, recording);
  EXPECT_EQ(recording.told, (std::vector<std::string>{"delete SUBS.INF?", "packets begin",
                                                      "nodes 3", "packets end", "ping ended"}));
  EXPECT_EQ(net_file("SUBS.INF"), std::vector<uint8_t>{});
  expect_one_ping_to({7, 1, 12});

  recording.told.clear();
  recording.subs_inf_answer = SubsInfAnswer::keys_ended;
  EXPECT_EQ(
      ping_network(current_network, settings.flags, node_lists_, packet_files_, recording).result,
      SendResult::skipped);
  EXPECT_EQ(recording.told, std::vector<std::string>{"delete SUBS.INF?"});
  EXPECT_EQ(packets_of("P4.NET").size(), 1u);

  current_network.record.type = NET_TYPE_FIDONET;
  recording.told.clear();
  ping_network(current_network, SET_EXPERT, node_lists_, packet_files_, recording);
  EXPECT_EQ(
      recording.told,
      std::vector<std::string>{"refused: These options only work for WWIV type networks (expert)"});
  EXPECT_EQ(screen_output(), "");
}

}  // namespace

}  // namespace netupdate
