#include "app/network.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/send_view.h"
#include "app/settings.h"
#include "app/startup.h"
#include "testing/program_network_fixture.h"

namespace app {

using netupdate::Role;
using records::NET_TYPE_FIDONET;
using records::NODE_AC;
using records::NODE_GC;
using records::NODE_NC;
using records::SET_EXPERT;

namespace {

using fixture::NetworkSetup;
using fixture::NodeSetup;

// The own number need not be among the nodes: a test can pass one that the list lacks to get a
// network without an own record.
NetworkSetup wwiv_network(const std::string& name, std::vector<NodeSetup> nodes, uint16_t own) {
  NetworkSetup net;
  net.name = name;
  net.directory = "NETS\\" + name + "\\";
  net.own_node = own;
  net.nodes = std::move(nodes);
  return net;
}

// The system name is made from the number, so a record read back can be recognised by either. The
// flags come second here but last in NodeSetup, as most tests vary them and keep the rest.
NodeSetup node(uint16_t number, uint16_t flags = 0, const std::string& phone = "555-555-5555",
               uint8_t group = 1) {
  return {number, phone, "System " + std::to_string(number), group, flags};
}

// The program's own selection of network 0, on the program's state.
class NetworkTest : public fixture::ProgramNetworkFixture {
 protected:
  TerminalSendView view_;

  void select_first_network(const fixture::BbsSetup& setup) override {
    std::strncpy(program_.bbs_config.data_dir, setup.data_dir.c_str(),
                 sizeof program_.bbs_config.data_dir - 1);
    std::strncpy(program_.bbs_config.gfiles_dir, setup.gfiles_dir.c_str(),
                 sizeof program_.bbs_config.gfiles_dir - 1);
    select_network(program_, 0);
  }

  // Ends with network 0 selected, so a test that then changes files must select again to see the
  // effect.
  void install_networks(const std::vector<NetworkSetup>& networks) {
    fixture::BbsSetup setup;
    setup.resources = false;
    setup.networks = networks;
    install(setup);
  }
};

TEST_F(NetworkTest, SelectionOutsideTheNetworksChangesNothing) {
  install_networks({wwiv_network("ONE", {node(1)}, 1), wwiv_network("TWO", {node(2)}, 2)});
  for (int16_t n : {int16_t{2}, int16_t{-1}, int16_t{300}}) {
    SCOPED_TRACE(n);
    select_network(program_, n);
    EXPECT_EQ(current_network.index, 0);
    EXPECT_EQ(current_network.name(), "ONE");
  }
  select_network(program_, 1);
  EXPECT_EQ(current_network.index, 1);
  EXPECT_EQ(current_network.name(), "TWO");
  EXPECT_EQ(current_network.directory(), fixture::stored_prefix(dir_.path(), "NETS\\TWO\\", 69));
  EXPECT_EQ(current_network.own_node, 2);
}

// A name that fills its field leaves no room for a terminator, so name() has to stop at the
// field's end instead of running on into what follows.
TEST_F(NetworkTest, NamesAreReadWithinTheirFields) {
  NetworkSetup net = wwiv_network("SIXTEENCHARSNAME", {node(1)}, 1);  // fills its field
  install_networks({net});
  EXPECT_EQ(current_network.name(), "SIXTEENCHARSNAME");
  EXPECT_EQ(current_network.directory(),
            fixture::stored_prefix(dir_.path(), "NETS\\SIXTEENCHARSNAME\\", 69));
}

TEST_F(NetworkTest, RolesAndOwnRecordFollowTheOwnNodesFlags) {
  struct Case {
    const char* name;
    uint16_t own;
    uint16_t flags;
    uint8_t nc, gc, ac;
  };
  // Node 1 counts as NC without the flag, since read_roles accepts either. The last case sets bits
  // that belong to none of the three roles, so a test for nonzero flags would fail it.
  const Case cases[] = {
      {"NC by flag", 5, NODE_NC, 1, 0, 0},
      {"NC as node 1", 1, 0, 1, 0, 0},
      {"GC", 5, NODE_GC, 0, 1, 0},
      {"AC", 5, NODE_AC, 0, 0, 1},
      {"GC and AC", 5, NODE_GC | NODE_AC, 0, 1, 1},
      {"plain node", 5, 0, 0, 0, 0},
      {"other bits only", 5, 0x0001 | 0x0400, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The own node stands between two others with a different phone and group, so taking the first
    // or last record by mistake would show in the area code and group.
    std::vector<NodeSetup> nodes = {node(3), node(c.own, c.flags, "212-555-1234", 9), node(8)};
    install_networks({wwiv_network("NET", nodes, c.own)});
    EXPECT_EQ(current_network.is_nc, c.nc);
    EXPECT_EQ(current_network.is_gc, c.gc);
    EXPECT_EQ(current_network.is_ac, c.ac);
    EXPECT_STREQ(current_network.area_code, "212");
    EXPECT_EQ(current_network.group, 9);
    EXPECT_EQ(current_network.own_record.node, c.own);
    EXPECT_EQ(current_network.node_count, 3);
  }
}

TEST_F(NetworkTest, OwnRecordIsTakenByItsPositionInTheIndex) {
  // The index says node 44 is at position 5 (and again at 7); the records'
  // own numbers say otherwise, so only the position can find record 5.
  std::vector<NodeSetup> nodes;
  for (uint16_t i = 0; i < 9; ++i) nodes.push_back(node(static_cast<uint16_t>(100 + i)));
  NetworkSetup net = wwiv_network("NET", nodes, 44);
  // Keeps the fixture from writing an index that agrees with the records; the contradictory one
  // below goes in as a plain file instead.
  net.write_index = false;
  const std::vector<uint16_t> index = {100, 101, 102, 103, 104, 44, 106, 44, 108};
  const std::vector<uint8_t> index_bytes = nettest::Bytes().nodes(index).data;
  net.files = {{"BBSDATA.IND", std::string(index_bytes.begin(), index_bytes.end())}};
  install_networks({net});
  EXPECT_EQ(current_network.own_record.node, 105);
  EXPECT_STREQ(current_network.own_record.system_name, "System 105");
  // Position 8 is the last entry, so the search has to reach the very end of the index.
  EXPECT_EQ(find_own_node(current_network, index, 108).node, 108);
  // Node 44 stands at positions 5 and 7, and the first one counts: record 5 has number 105, where
  // record 7 would give 107.
  EXPECT_EQ(find_own_node(current_network, index, 44).node, 105);
}

TEST_F(NetworkTest, OwnRecordIsZeroWhenItCannotBeRead) {
  struct Case {
    const char* name;
    bool index;
    bool list;
    uint16_t own;
  };
  const Case cases[] = {
      {"own node not in the index", true, true, 99},
      {"no node list", true, false, 2},
      {"no index", false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install_networks({wwiv_network("NET", {node(1, NODE_NC), node(2, NODE_NC, "212-1")}, c.own)});
    if (!c.index) remove_net_file("BBSDATA.IND");
    if (!c.list) remove_net_file("BBSDATA.NET");
    select_network(program_, 0);
    EXPECT_EQ(current_network.own_record.node, 0);
    EXPECT_EQ(current_network.is_nc, 0);
    EXPECT_STREQ(current_network.area_code, "");
    EXPECT_EQ(current_network.node_count, c.index ? 2 : 0xFFFF);
  }
}

TEST_F(NetworkTest, NodeListShorterThanTheIndexGivesZeroRecord) {
  NetworkSetup net = wwiv_network("NET", {node(1), node(2, NODE_NC)}, 2);
  install_networks({net});
  ASSERT_EQ(current_network.is_nc, 1);
  auto list = net_file("BBSDATA.NET").value();
  put_net_file("BBSDATA.NET", std::string(list.begin(), list.begin() + 68 + 30));
  select_network(program_, 0);
  EXPECT_EQ(current_network.own_record.node, 0);
  EXPECT_EQ(current_network.is_nc, 0);
}

// 0xFFFF means "cannot be opened", so a larger index counts 65,534; it is
// still read whole, and a node beyond that count is found.
TEST_F(NetworkTest, LargeIndexIsReadWhole) {
  NetworkSetup net = wwiv_network("NET", {}, 50000);
  net.write_index = false;
  install_networks({net});
  std::vector<uint16_t> numbers(70000, 7);
  numbers[66000] = 50000;
  auto index = nettest::Bytes().nodes(numbers).data;
  put_net_file("BBSDATA.IND", std::string(index.begin(), index.end()));
  std::vector<NodeSetup> nodes(66001, node(7));
  nodes[66000] = node(50000, NODE_GC);
  auto list = fixture::node_list_bytes(nodes);
  put_net_file("BBSDATA.NET", std::string(list.begin(), list.end()));
  select_network(program_, 0);
  EXPECT_EQ(current_network.node_count, 65534);
  EXPECT_EQ(current_network.own_record.node, 50000);
  EXPECT_EQ(current_network.is_gc, 1);
}

TEST_F(NetworkTest, SwitchingToOtherTypesClearsRolesKeepsNodeListFields) {
  NetworkSetup fido;
  fido.type = NET_TYPE_FIDONET;
  fido.name = "FIDO";
  fido.directory = "NETS\\FIDO\\";
  fido.own_node = 3;
  install_networks({wwiv_network("NET", {node(1, NODE_NC | NODE_GC | NODE_AC, "303-1")}, 1), fido});
  ASSERT_EQ(current_network.is_nc + current_network.is_gc + current_network.is_ac, 3);
  select_network(program_, 1);
  EXPECT_EQ(current_network.is_nc + current_network.is_gc + current_network.is_ac, 0);
  EXPECT_EQ(current_network.own_node, 3);
  EXPECT_EQ(current_network.name(), "FIDO");
  EXPECT_STREQ(current_network.area_code, "303");
}

TEST_F(NetworkTest, CyclingThroughThreeNetworksWraps) {
  install_networks({wwiv_network("A", {node(1)}, 1), wwiv_network("B", {node(1)}, 1),
                    wwiv_network("C", {node(1)}, 1)});
  struct Step {
    Action action;
    int16_t index;
  };
  const Step steps[] = {{Action::prev_net, 2},
                        {Action::prev_net, 1},
                        {Action::next_net, 2},
                        {Action::next_net, 0},
                        {Action::next_net, 1}};
  for (const Step& step : steps) {
    run_action(program_, step.action, view_);
    EXPECT_EQ(current_network.index, step.index);
    EXPECT_EQ(current_network.name(), std::string(1, static_cast<char>('A' + step.index)));
  }
}

TEST_F(NetworkTest, CyclingWithOneNetworkReadsNothing) {
  install_networks({wwiv_network("A", {node(1, NODE_NC)}, 1)});
  // Without NETWORKS.DAT a selection would fail; with one network none is tried.
  ASSERT_TRUE(dos::remove_file("DATA\\NETWORKS.DAT"));
  current_network.is_nc = 0;  // a new selection would set it again
  next_network(program_);
  previous_network(program_);
  EXPECT_EQ(current_network.index, 0);
  EXPECT_EQ(current_network.is_nc, 0);
}

TEST_F(NetworkTest, FailedSelectionKeepsIndexWithItsRecord) {
  install_networks({wwiv_network("A", {node(1)}, 1), wwiv_network("B", {node(1)}, 1)});
  ASSERT_TRUE(dos::remove_file("DATA\\NETWORKS.DAT"));
  next_network(program_);
  EXPECT_EQ(current_network.index, 0);
  EXPECT_EQ(current_network.name(), "A");
}

class RoleTest : public NetworkTest {
 protected:
  // Selects a network of the given type whose own node has the given flags
  // (own node 5, so the node-1 rule plays no part).
  void install_role(uint8_t type, uint16_t flags) {
    // The type is changed after the node list is set up, so a network of another type has the same
    // files and flags as a WWIV one.
    NetworkSetup net = wwiv_network("NET", {node(5, flags)}, 5);
    net.type = type;
    install_networks({net});
  }
};

TEST_F(RoleTest, AdmitsOrRefusesByKindAndRole) {
  const std::string fido = "\0036These options only work for WWIV type networks\0030";
  const std::string nc = "\0036This is for network NCs only\0030";
  const std::string gc = "\0036This is for network GCs only\0030";
  const std::string ac = "\0036This is for network ACs only\0030";
  struct Case {
    const char* name;
    uint8_t type;
    uint16_t flags;
    Role kind;
    std::string refusal;  // empty: admitted
  };
  const Case cases[] = {
      {"NC as NC", 0, NODE_NC, Role::nc, ""},     {"NC as GC", 0, NODE_GC, Role::nc, nc},
      {"GC as GC", 0, NODE_GC, Role::gc, ""},     {"GC as NC", 0, NODE_NC, Role::gc, ""},
      {"GC as AC", 0, NODE_AC, Role::gc, gc},     {"AC as AC", 0, NODE_AC, Role::ac, ""},
      {"AC as NC", 0, NODE_NC, Role::ac, ""},     {"AC as GC", 0, NODE_GC, Role::ac, ac},
      {"none as nobody", 0, 0, Role::none, ""},   {"unknown kind", 0, 0, Role{17}, ""},
      {"Fidonet NC", 1, NODE_NC, Role::nc, fido}, {"Fidonet none", 1, 0, Role::none, fido},
      {"Fidonet AC", 1, NODE_AC, Role::ac, fido}, {"type 2 none", 2, NODE_NC, Role::none, ""},
      {"type 2 NC", 2, NODE_NC, Role::nc, nc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install_role(c.type, c.flags);
    keyboard::script("x");
    bool admitted = require_role(program_, c.kind);
    EXPECT_EQ(admitted, c.refusal.empty());
    if (c.refusal.empty()) {
      EXPECT_EQ(screen_output(), "");
      EXPECT_EQ(keyboard::script_remaining(), 1u);
      continue;
    }
    // Colour codes are not shown; the text is centred on a line of its own.
    std::string visible = c.refusal.substr(2, c.refusal.size() - 4);
    std::string shown = screen_output();
    EXPECT_EQ(shown.substr(0, 1), "\n");
    EXPECT_NE(shown.find(std::string(40 - visible.size() / 2, ' ') + visible), std::string::npos)
        << shown;
    EXPECT_EQ(keyboard::script_remaining(), 0u) << "the pause prompt waits for a key";
  }
}

TEST_F(RoleTest, ExpertModeRefusesWithoutPause) {
  install_role(0, 0);
  settings.flags = SET_EXPERT;
  keyboard::script("x");
  EXPECT_FALSE(require_role(program_, Role::nc));
  std::string shown = screen_output();
  EXPECT_NE(shown.find("This is for network NCs only"), std::string::npos);
  EXPECT_EQ(shown.find("[PAUSE]"), std::string::npos);
  EXPECT_EQ(keyboard::script_remaining(), 1u);
}

TEST_F(RoleTest, ActionsAreAdmittedAsTheirTableSays) {
  struct Case {
    const char* name;
    uint16_t flags;
    Action action;
    std::size_t updates;
  };
  const Case cases[] = {
      {"full update by NC", NODE_NC, Action::send_full, 2},
      {"full update by GC refused", NODE_GC, Action::send_full, 0},
      {"subs by anybody", 0, Action::send_subs, 1},
      {"fback by NC", NODE_NC, Action::send_fback, 1},
      {"fback by AC refused", NODE_AC, Action::send_fback, 0},
      {"unknown code", NODE_NC, Action{0}, 0},
      {"unknown code", NODE_NC, Action{7}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkSetup net = wwiv_network("NET", {node(5, c.flags)}, 5);
    net.files = {{"SUBS.LST", "s"}, {"FBACKHDR.NET", "f"}};
    fixture::give_clean_node_files(net);
    install_networks({net});
    remove_net_file("P2.NET");
    settings.flags = SET_EXPERT;
    run_action(program_, c.action, view_);
    EXPECT_EQ(packets_of("P2.NET").size(), c.updates);
    std::string shown = screen_output();
    bool refused = shown.find("only") != std::string::npos;
    EXPECT_EQ(refused, c.updates == 0 && c.action != Action{0} && c.action != Action{7}) << shown;
  }
}

TEST_F(RoleTest, PingActionPings) {
  install_role(0, 0);
  run_action(program_, Action::ping, view_);
  EXPECT_EQ(packets_of("P4.NET").size(), 1u);
}

}  // namespace

}  // namespace app
