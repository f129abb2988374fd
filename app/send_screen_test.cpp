// What a send shows on the terminal through the program's view of it: the
// dots of each packet's nodes, "Reading File", and the pause prompt kept
// off while they are written.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "netupdate/sender.h"
#include "testing/send_fixture.h"

namespace app {

using netupdate::NodeListCache;
using netupdate::send_fbackhdr;
using netupdate::send_full_update;
using netupdate::send_subs_list;
using netupdate::SendOutcome;
using netupdate::SendView;
using packet::PacketFileCache;
using records::CurrentNetwork;
using term::terminal;

namespace {

class SenderTest : public nettest::SendFixture {
 protected:
  // Nodes 7, 1 (own), 12, with the files given.
  void install_with(const std::map<std::string, std::string>& files) {
    auto net = nettest::test_network({7, 1, 12}, 1);
    net.files = files;
    install_network(net);
  }
};

TEST_F(SenderTest, PauseIsOffDuringSendsAndOnAfterThem) {
  install_with({{"SUBS.LST", "s"}, {"FBACKHDR.NET", "f"}});
  using Operation =
      SendOutcome (*)(const CurrentNetwork&, uint16_t, NodeListCache&, PacketFileCache&, SendView&);
  for (Operation operation : {Operation{send_subs_list}, Operation{send_full_update}}) {
    terminal.pause_enabled = false;
    operation(current_network, settings.flags, node_lists_, packet_files_, view_);
    EXPECT_TRUE(terminal.pause_enabled);
  }
  for (bool before : {false, true}) {
    terminal.pause_enabled = before;
    send_fbackhdr(current_network, settings.flags, node_lists_, packet_files_, view_);
    EXPECT_EQ(terminal.pause_enabled, before);
  }
}

TEST_F(SenderTest, ScreenShowsOneDotPerNodeThenReadingFile) {
  auto net = nettest::test_network(nettest::numbers_from(1, 150), 1);
  net.files = {{"SUBS.LST", "s"}};
  install_network(net);
  send_subs_list(current_network, settings.flags, node_lists_, packet_files_, view_);
  EXPECT_EQ(screen_output(), std::string(150, '.') + "\nReading File\n");
}

}  // namespace

}  // namespace app
