// The choice of packet form, the kinds of WWIV 5 BBS, and the roles of a
// WWIV 5 node list.

#include "app/wwiv5_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/network.h"
#include "app/program.h"
#include "app/settings.h"
#include "app/startup.h"
#include "records/bbs_path.h"
#include "testing/bbs_fixture.h"
#include "testing/program_network_fixture.h"
#include "testing/test_host.h"

namespace app {

using records::BbsConfig;
using records::PacketForm;
using records::WWIV5_NODE_AC;
using records::WWIV5_NODE_GC;
using records::WWIV5_NODE_NC;
using records::WWIV5_NODE_SUB_COORDINATOR;

namespace {

// Checks the decisions one by one as plain calls, then the node roles through a program fixture.
// The plain tests pass values straight in or set KEL_NET_FORMAT, which the whole process shares.
// The role tests install a made-up network for a WWIV 5 BBS and read the outcome from the global
// current_network.
TEST(NetFormatChoice, OnlyTheTwoValuesChoose) {
  EXPECT_EQ(net_format_choice(nullptr), NetFormatChoice::from_bbs);
  EXPECT_EQ(net_format_choice(""), NetFormatChoice::from_bbs);
  EXPECT_EQ(net_format_choice("net3x"), NetFormatChoice::net3x);
  EXPECT_EQ(net_format_choice("wwiv5"), NetFormatChoice::wwiv5);
  // The match is exact: another case, a blank at either end or a part of the value makes it
  // invalid, not from_bbs.
  for (const char* bad : {"WWIV5", "net38", " wwiv5", "wwiv5 ", "5"})
    EXPECT_EQ(net_format_choice(bad), NetFormatChoice::invalid) << bad;
}

TEST(ChosenPacketForm, TheVariableStandsBeforeTheKindOfBbs) {
  // Clears the variable first, so that a value from the tester's own shell cannot decide the two
  // checks of the BBS's kind.
  test_host::set_environment("KEL_NET_FORMAT", nullptr);
  EXPECT_EQ(chosen_packet_form(false), PacketForm::net3x);
  EXPECT_EQ(chosen_packet_form(true), PacketForm::wwiv5);
  test_host::set_environment("KEL_NET_FORMAT", "net3x");
  EXPECT_EQ(chosen_packet_form(true), PacketForm::net3x);
  test_host::set_environment("KEL_NET_FORMAT", "wwiv5");
  EXPECT_EQ(chosen_packet_form(false), PacketForm::wwiv5);
  // Later tests in this process would otherwise still find wwiv5 chosen.
  test_host::set_environment("KEL_NET_FORMAT", nullptr);
}

TEST(Wwiv5Signature, IsWwivAndANulAtTheStartOfConfigDat) {
  BbsConfig config{};
  EXPECT_FALSE(has_wwiv5_signature(config));
  std::memcpy(config.reserved_0, "WWIV\0", 5);
  EXPECT_TRUE(has_wwiv5_signature(config));
  std::memcpy(config.reserved_0, "WWIVX", 5);
  EXPECT_FALSE(has_wwiv5_signature(config));
}

TEST(Wwiv5NetVersion, FromNet51OnAndOnlyVersions) {
  // 50 and 100 lie just outside the range of 51 to 99, and 0xFFFF is the largest value the type
  // holds.
  for (int v : {0, 31, 38, 50, 100, 0xFFFF})
    EXPECT_FALSE(is_wwiv5_net_version(static_cast<uint16_t>(v))) << v;
  for (int v : {51, 53, 99}) EXPECT_TRUE(is_wwiv5_net_version(static_cast<uint16_t>(v))) << v;
}

class Wwiv5RolesTest : public fixture::ProgramNetworkFixture {
 protected:
  void SetUp() override {
    ProgramNetworkFixture::SetUp();
    program_.wwiv5_bbs = true;
  }
  void select_first_network(const fixture::BbsSetup& setup) override {
    std::strncpy(program_.bbs_config.data_dir, setup.data_dir.c_str(),
                 sizeof program_.bbs_config.data_dir - 1);
    select_network(program_, 0);
  }
};

TEST_F(Wwiv5RolesTest, RolesAreReadWithWwiv5sBits) {
  struct Case {
    const char* name;
    uint16_t own;
    uint16_t flags;
    uint8_t nc, gc, ac;
  };
  // The last three numbers are the expected nc, gc and ac. Node 1 is NC with no flag set, while
  // 0x0100 | 0x0010 gives node 5 no role.
  const Case cases[] = {
      {"NC by its & bit", 5, WWIV5_NODE_NC, 1, 0, 0},
      {"a + network server is no NC", 5, 0x0200, 0, 0, 0},
      {"_ and > are no GC or AC", 5, 0x0100 | 0x0010, 0, 0, 0},
      {"GC", 5, WWIV5_NODE_GC, 0, 1, 0},
      {"AC", 5, WWIV5_NODE_AC, 0, 0, 1},
      {"sub coordinator", 5, WWIV5_NODE_SUB_COORDINATOR, 0, 0, 0},
      {"node 1", 1, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto net = nettest::test_network({3, c.own, 8}, c.own);
    // Index 1 is the place of c.own in the list {3, c.own, 8}, so the flags go to the BBS's own
    // node. They are set before install_network, since the checks look at current_network after
    // it.
    net.nodes[1].flags = c.flags;
    install_network(net);
    EXPECT_EQ(current_network.is_nc, c.nc);
    EXPECT_EQ(current_network.is_gc, c.gc);
    EXPECT_EQ(current_network.is_ac, c.ac);
  }
}

}  // namespace

}  // namespace app
