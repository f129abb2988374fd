// What a ping shows on the terminal through the program's view of it: a dot
// per node, the SUBS.INF question answered with keys, and its refusal.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "netupdate/ping.h"
#include "testing/send_fixture.h"

namespace app {

using netupdate::ping_network;
using records::NET_TYPE_FIDONET;
using records::SET_EXPERT;
using term::terminal;

namespace {

class PingTest : public nettest::SendFixture {
 protected:
  void SetUp() override {
    SendFixture::SetUp();
    install_network(nettest::test_network({7, 1, 12}, 1));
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

TEST_F(PingTest, RefusedNetworkIsLeftAlone) {
  current_network.record.type = NET_TYPE_FIDONET;
  settings.flags = SET_EXPERT;
  ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
  EXPECT_FALSE(net_file("P4.NET").has_value());
  EXPECT_FALSE(net_file("SUBS.INF").has_value());
  EXPECT_NE(screen_output().find("These options only work for WWIV type networks"),
            std::string::npos);
}

}  // namespace

}  // namespace app
