/*
 * Runs ping_network on an installed network of nodes 7, 1 and 12, then checks the packets in
 * P4.NET, the state of SUBS.INF and what the view was told. The tests remove or replace single
 * files to steer the ping into its branches. The fixture's node list and packet file caches pass
 * from one ping of a test to the next, so files also change beneath filled caches. A ping that
 * gets past the question leaves a SUBS.INF behind, which makes the next one ask.
 */
#include "netupdate/ping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/network_fixture.h"
#include "testing/recording_send_view.h"

namespace netupdate {

using records::NET_TYPE_FIDONET;
using records::SET_EXPERT;
using records::SET_SUPER_FAST;

namespace {

using nettest::Packet;

class PingTest : public nettest::NetworkFixture {
 protected:
  void SetUp() override {
    NetworkFixture::SetUp();
    install_network(nettest::test_network({7, 1, 12}, 1));
  }

  // Packs the numbers as raw index bytes, held in a string so that a case can spoil the length by
  // adding a single byte.
  static std::string index_of(const std::vector<uint16_t>& numbers) {
    auto bytes = nettest::Bytes().nodes(numbers).data;
    return std::string(bytes.begin(), bytes.end());
  }

  // The expected date is copied from the packet itself, so the date is not tested here; the other
  // header fields are. A failed ASSERT leaves only this helper, and the calling test goes on.
  void expect_one_ping_to(const std::vector<uint16_t>& nodes) {
    auto packets = packets_of("P4.NET");
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].header(),
              nettest::header_bytes(1, 20, 0, static_cast<uint16_t>(nodes.size()),
                                    packets[0].date(), 0, 0));
    EXPECT_EQ(packets[0].nodes(), nodes);
  }

  // What a fast ping that went tells its view.
  static std::vector<std::string> quick_ping_told() {
    // There is no "nodes" entry: the ping reports the count only outside fast mode, even when it
    // falls back to BBSDATA.NET.
    return {"packets begin", "quick ping", "packets end", "ping ended"};
  }

  nettest::RecordingSendView view_;  // what the pings told
};

TEST_F(PingTest, FastModeCopiesTheIndex) {
  // Numbers unlike the node list's, to tell where the list came from.
  put_net_file("BBSDATA.IND", index_of({70, 10, 120}));
  settings.flags = SET_SUPER_FAST;
  // The index has three entries for the three records of BBSDATA.NET. Only the count is compared,
  // so 70, 10 and 120 are taken as they are.
  ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
  expect_one_ping_to({70, 10, 120});
  EXPECT_EQ(view_.told, quick_ping_told());
}

TEST_F(PingTest, FastModeTakesNodeListFileWhenIndexDoesNotMatch) {
  struct Case {
    const char* name;
    std::optional<std::string> index;
  };
  // BBSDATA.NET lists three nodes, so two or four entries do not match, nor do three entries with
  // a stray byte behind them.
  const Case cases[] = {
      {"missing index", std::nullopt},
      {"one entry short", index_of({70, 10})},
      {"one entry over", index_of({70, 10, 120, 130})},
      {"odd length", index_of({70, 10, 120}) + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pings append, so an older P4.NET would break the count of one packet. A SUBS.INF left by the
    // previous round would add its question to what the view is told.
    remove_net_file("P4.NET");
    remove_net_file("BBSDATA.IND");
    remove_net_file("SUBS.INF");
    if (c.index) put_net_file("BBSDATA.IND", *c.index);
    settings.flags = SET_SUPER_FAST;
    view_.forget();
    ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
    expect_one_ping_to({7, 1, 12});
    EXPECT_EQ(view_.told, quick_ping_told());
    EXPECT_TRUE(view_.packets_balanced());
  }
}

TEST_F(PingTest, TwoPingsLeaveTwoPacketsOlderFirst) {
  ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
  auto first = net_file("P4.NET").value();
  view_.subs_inf_answer = SubsInfAnswer::keep;  // the SUBS.INF the first ping left
  ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
  // Only the second ping asks: the first found no SUBS.INF and created it.
  EXPECT_EQ(view_.subs_inf_questions, 1);
  auto both = net_file("P4.NET").value();
  // Both packets have the same node list and no content, so they are equally long; the first must
  // survive byte for byte at the front.
  ASSERT_EQ(both.size(), 2 * first.size());
  EXPECT_EQ(std::vector<uint8_t>(both.begin(), both.begin() + first.size()), first);
  EXPECT_EQ(packets_of("P4.NET").size(), 2u);
}

TEST_F(PingTest, MissingNodeListEndsThePingWithoutPacket) {
  remove_net_file("BBSDATA.NET");
  ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
  // BBSDATA.NET is opened before P4.NET, so the failure comes before the packet file could be
  // created.
  EXPECT_FALSE(net_file("P4.NET").has_value());
  EXPECT_TRUE(view_.packets_balanced());
}

// SUBS.INF is deleted only when the view answers so, and made empty when
// there is none: the question is asked only of one that exists.
TEST_F(PingTest, SubsInfIsDeletedWhenTheViewSaysSoAndAlwaysExistsAfterwards) {
  struct Case {
    const char* name;
    bool exists;
    SubsInfAnswer answer;
    std::string after;
  };
  // The "none" row also answers remove, but that answer is never asked for: the file is simply
  // created empty.
  const Case cases[] = {
      {"none", false, SubsInfAnswer::remove, ""},
      {"kept", true, SubsInfAnswer::keep, "subs info"},
      {"deleted", true, SubsInfAnswer::remove, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    remove_net_file("SUBS.INF");
    if (c.exists) put_net_file("SUBS.INF", "subs info");
    view_.forget();
    view_.subs_inf_answer = c.answer;
    ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
    EXPECT_EQ(view_.subs_inf_questions, c.exists ? 1 : 0);
    auto subs_inf = net_file("SUBS.INF");
    ASSERT_TRUE(subs_inf.has_value());
    EXPECT_EQ(std::string(subs_inf->begin(), subs_inf->end()), c.after);
  }
}

TEST_F(PingTest, PingTellsItsViewAndTakesItsAnswerWithoutTerminal) {
  put_net_file("SUBS.INF", "subs info");
  nettest::RecordingSendView recording;
  recording.subs_inf_answer = SubsInfAnswer::remove;
  ping_network(current_network, settings.flags, node_lists_, packet_files_, recording);
  EXPECT_EQ(recording.told, (std::vector<std::string>{"delete SUBS.INF?", "packets begin",
                                                      "nodes 3", "packets end", "ping ended"}));
  // Present but empty: the ping removed the old file and created a new one.
  EXPECT_EQ(net_file("SUBS.INF"), std::vector<uint8_t>{});
  expect_one_ping_to({7, 1, 12});

  recording.told.clear();
  // The SUBS.INF left by the first ping brings the question up again. The ping then returns before
  // packets_begin, so nothing follows the question and P4.NET keeps its single packet.
  recording.subs_inf_answer = SubsInfAnswer::keys_ended;
  EXPECT_EQ(
      ping_network(current_network, settings.flags, node_lists_, packet_files_, recording).result,
      SendResult::skipped);
  EXPECT_EQ(recording.told, std::vector<std::string>{"delete SUBS.INF?"});
  EXPECT_EQ(packets_of("P4.NET").size(), 1u);

  // The network's type is tested before SUBS.INF is looked at, so the refusal is all the view
  // hears.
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
