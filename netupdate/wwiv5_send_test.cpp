// Sends in WWIV 5's form: network-information packets carrying whole files,
// notices and pings, each send in a pending file of its own, to every
// reachable node but the own; and a write that fails leaves nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "netupdate/ping.h"
#include "netupdate/sender.h"
#include "testing/network_fixture.h"
#include "testing/packets.h"
#include "testing/recording_send_view.h"
#include "testing/test_host.h"

namespace netupdate {

using records::NODE_UNREACHABLE;
using records::PacketForm;
using records::SET_FBACK_ON_UPDATE;
using records::SET_SEND_SSM;
using records::SET_SUPER_FAST;
using resources::string_file;

namespace {

using nettest::Bytes;
using nettest::Packet;

std::vector<uint8_t> bytes_of(const std::string& text) {
  return {text.begin(), text.end()};
}

class Wwiv5SendTest : public nettest::NetworkFixture {
 protected:
  // Own node 5; node 7 unreachable; a record of node 0.
  void install_with(const std::map<std::string, std::string>& files) {
    // Of the six records, the own node 5, the unreachable 7 and the 0 are not sent to. That leaves
    // 1, 3 and 300, the nodes that expected_packet lists.
    install_wwiv5_network({1, 3, 5, 7, 0, 300}, 5, files);
  }

  std::string host_dir() const {
    // Throws when the network directory does not resolve, which ends the test there and not in a
    // later comparison.
    return dos::resolve_directory(current_network.directory()).value();
  }

  // The names in the network directory that are not the fixture's own files.
  std::vector<std::string> made_files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(host_dir())) {
      const std::string name = entry.path().filename().string();
      // Files passed to install_with are left out, but those a test adds with put_net_file are not
      // among the fixture's own and do appear in the result.
      if (name != "BBSDATA.NET" && name != "BBSDATA.IND" && !setup_.networks[0].files.count(name))
        names.push_back(name);
    }
    // A directory is listed in no fixed order, so the names are sorted to compare with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<Packet> pending_packets(const std::string& name) const {
    auto content = fixture::read_file(host_dir() + "/" + name);
    // A missing or broken file is noted as a failure and gives an empty vector, so callers check
    // the size before they index.
    EXPECT_TRUE(content.has_value()) << name;
    auto packets = nettest::split_packets(fixture::to_bytes(content.value_or("")));
    EXPECT_TRUE(packets.has_value()) << name << " ends inside a packet";
    return packets.value_or(std::vector<Packet>{});
  }

  // Builds the whole packet independently of the sender: from node 5, three listed nodes, method
  // 0, then the list and the text. The date is passed in, usually from the packet under test,
  // because the clock cannot be predicted.
  static std::vector<uint8_t> expected_packet(uint16_t main_type, uint16_t minor_type,
                                              uint32_t date, const std::vector<uint8_t>& text) {
    const std::vector<uint16_t> nodes = {1, 3, 300};
    return Bytes()
        .raw(nettest::header_bytes(5, main_type, minor_type, 3, date,
                                   static_cast<uint32_t>(text.size()), 0))
        .nodes(nodes)
        .raw(text)
        .data;
  }

  // Taken when the fixture is constructed, before any send, so it is the lower bound for a
  // packet's date.
  uint32_t before_ = static_cast<uint32_t>(std::time(nullptr));
  nettest::RecordingSendView view_;  // what the sends and pings told
};

TEST_F(Wwiv5SendTest, FullUpdateIsOnePendingFilePerFileCarryingTheWholeFile) {
  // Longer than MAX_UPDATE_BODY (30000), the body limit of the classic update, to show that this
  // form does not split a file or cut it at that size.
  const std::string list(45000, 'L');
  install_with({{"BBSLIST.NET", list}, {"CONNECT.NET", "@1 3=10\r\n"}, {"FBACKHDR.NET", "fb\r\n"}});
  settings.flags = SET_FBACK_ON_UPDATE;
  send_full_update(current_network, settings.flags, node_lists_, packet_files_, view_);
  const uint32_t after = static_cast<uint32_t>(std::time(nullptr));

  ASSERT_EQ(made_files(), (std::vector<std::string>{"p1-k-0.net", "p1-k-1.net", "p1-k-2.net"}));
  // FBACKHDR.NET has no minor type of its own in this form. It goes as named file 9, its text led
  // by the replace flag 1, the name and a NUL, so four bytes of content become 15.
  const std::vector<uint8_t> fbackhdr = Bytes().u16(1).text("fbackhdr").u8(0).text("fb\r\n").data;
  const std::pair<uint16_t, std::vector<uint8_t>> sent[] = {
      {1, bytes_of(list)}, {2, bytes_of("@1 3=10\r\n")}, {9, fbackhdr}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto packets = pending_packets("p1-k-" + std::to_string(i) + ".net");
    ASSERT_EQ(packets.size(), 1u);
    // The expected packet below borrows its date from this one, so the date is checked here on its
    // own, between the times before and after the send.
    EXPECT_GE(packets[0].date(), before_);
    EXPECT_LE(packets[0].date(), after);
    EXPECT_EQ(packets[0].bytes,
              expected_packet(1, sent[i].first, packets[0].date(), sent[i].second));
  }
  EXPECT_EQ(view_.told,
            (std::vector<std::string>{"packets begin", "nodes 3", "file read", "nodes 3",
                                      "file read", "nodes 3", "file read", "packets end"}));
  EXPECT_TRUE(view_.packets_balanced());
}

TEST_F(Wwiv5SendTest, NoticeGoesIntoTheSamePendingFileForTheSameNodes) {
  install_with({{"SUBS.LST", "subs\r\n"}});
  ASSERT_TRUE(fixture::build_bbs(dir_.path(), [] {
    fixture::BbsSetup resources;
    // Only the resources are wanted from this second build. Its configuration and network files
    // are turned off so that they do not replace the network installed above.
    resources.write_config = resources.write_status = resources.write_user_list = false;
    resources.write_networks = false;
    return resources;
  }()));
  ASSERT_TRUE(string_file.open(0, "GFILES\\", "KEL.STR"));
  settings.flags = SET_SEND_SSM;
  send_subs_list(current_network, settings.flags, node_lists_, packet_files_, view_);

  auto packets = pending_packets("p1-k-0.net");
  // Both packets are in one file, the notice after the list, so one pending file takes them to the
  // same nodes.
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].bytes, expected_packet(1, 3, packets[0].date(), bytes_of("subs\r\n")));
  auto content = packets[1].content();
  // The notice's content is taken from the packet itself, so this compares header and node list
  // only. The text is looked at separately, for the file's and the network's names.
  EXPECT_EQ(packets[1].bytes, expected_packet(15, 0, packets[1].date(), content));
  const std::string text(content.begin(), content.end());
  EXPECT_NE(text.find("subs.lst"), std::string::npos) << text;
  EXPECT_NE(text.find("TESTNET"), std::string::npos) << text;
}

TEST_F(Wwiv5SendTest, PingNormalAndFastListTheReachableNodes) {
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "normal");
    install_with({});
    settings.flags = fast ? SET_SUPER_FAST : 0;
    // Both turns share one view, so what the normal ping told is dropped before the fast one is
    // compared.
    view_.forget();
    ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
    auto packets = pending_packets("p1-k-0.net");
    ASSERT_EQ(packets.size(), 1u);
    // Both modes must give the same packet: main type 20, the three nodes and no text. They differ
    // only in where the node list comes from and in what the view is told.
    EXPECT_EQ(packets[0].bytes, expected_packet(20, 0, packets[0].date(), {}));
    // The normal ping tells of its packet's three nodes, not of the six
    // records of the list.
    EXPECT_EQ(view_.told,
              (std::vector<std::string>{"packets begin", fast ? "quick ping" : "nodes 3",
                                        "packets end", "ping ended"}));
    // SUBS.INF is prepared as in the classic form.
    EXPECT_EQ(made_files(), (std::vector<std::string>{"p1-k-0.net", "subs.inf"}));
    // A pending name already in use is passed over, so without the removal the second turn's ping
    // would not be p1-k-0.net.
    remove_net_file("p1-k-0.net");
    remove_net_file("subs.inf");
  }
}

TEST_F(Wwiv5SendTest, FastPingWithAnEmptyIndexListsTheRecords) {
  install_with({});
  ASSERT_TRUE(fixture::write_file(host_dir() + "/BBSDATA.IND", ""));
  ping_network(current_network, SET_SUPER_FAST, node_lists_, packet_files_, view_);
  auto packets = pending_packets("p1-k-0.net");
  ASSERT_EQ(packets.size(), 1u);
  // An index without entries does not mean that there is nobody to ping: the nodes come from the
  // records, and the packet is that of a normal ping.
  EXPECT_EQ(packets[0].bytes, expected_packet(20, 0, packets[0].date(), {}));
  // As in the classic form, the view is told of the fast ping all the same.
  EXPECT_EQ(view_.told,
            (std::vector<std::string>{"packets begin", "quick ping", "packets end", "ping ended"}));
}

TEST_F(Wwiv5SendTest, NoNodeLeftSkipsTheSendSilently) {
  auto net = nettest::test_network({5, 0, 9}, 5);
  // Node 9 is the only one left beside the own node and the record of node 0, so making it
  // unreachable leaves an empty list.
  net.nodes[2].forward_to = NODE_UNREACHABLE;
  net.files = {{"BBSLIST.NET", "b"}, {"CONNECT.NET", "c"}};
  install_network(net);
  // This test installs its network itself and not through install_with, so the packet form is
  // chosen by hand, after the installation.
  current_network.packet_form = PacketForm::wwiv5;
  send_full_update(current_network, SET_SEND_SSM, node_lists_, packet_files_, view_);
  ping_network(current_network, 0, node_lists_, packet_files_, view_);
  // Even a ping with no node to go to has prepared subs.inf, while no pending file is made for it
  // or for the two files.
  EXPECT_EQ(made_files(), std::vector<std::string>{"subs.inf"});
  // Nothing of nodes or files: the runs of packets begin and end empty.
  EXPECT_EQ(view_.told, (std::vector<std::string>{"packets begin", "packets end", "packets begin",
                                                  "packets end"}));
}

// The sender says it in its outcome; the line on the screen is the caller's.
TEST_F(Wwiv5SendTest, FileOver16MegabytesFailsAndTheOthersStillGo) {
  install_with({{"CONNECT.NET", "c"}});
  put_net_file("BBSLIST.NET", "");
  // One byte over MAX_NET_INFO_TEXT: 16,777,217 where 16,777,216 is the limit.
  std::filesystem::resize_file(host_dir() + "/BBSLIST.NET", 16u * 1024 * 1024 + 1);
  const SendOutcome outcome =
      send_full_update(current_network, 0, node_lists_, packet_files_, view_);
  EXPECT_EQ(made_files(), (std::vector<std::string>{"BBSLIST.NET", "p1-k-0.net"}));
  // Minor type 2 is CONNECT.NET. The refused file has used up no pending number, so the next one
  // gets 0.
  EXPECT_EQ(pending_packets("p1-k-0.net").at(0).minor_type(), 2);
  EXPECT_EQ(view_.told,
            (std::vector<std::string>{"packets begin", "nodes 3", "file read", "packets end"}));
  EXPECT_EQ(outcome.result, SendResult::failed);
  EXPECT_EQ(outcome.reason, "over 16 MB: BBSLIST.NET not sent");
}

TEST_F(Wwiv5SendTest, ATextReadAlreadyGoesWholeAsGivenUpTo16Megabytes) {
  // The copy on the disk differs from the text handed over below, so a sender that read the file
  // again would be found out by the packet's bytes.
  install_with({{"CONNECT.NET", "on the disk\r\n"}});
  const std::string big(16u * 1024 * 1024 + 1, 'x');
  const std::vector<UpdateFile> files{
      {"BBSLIST.NET", packet::MINOR_BBSLIST, false, std::nullopt, big},
      {"CONNECT.NET", packet::MINOR_CONNECT, false, std::nullopt, "@1 3=10\r\n"}};
  const SendOutcome outcome =
      send_update_files(current_network, 0, files, "NC", node_lists_, packet_files_, view_);
  EXPECT_EQ(outcome.result, SendResult::failed);
  EXPECT_EQ(outcome.reason, "over 16 MB: BBSLIST.NET not sent");
  ASSERT_EQ(made_files(), (std::vector<std::string>{"p1-k-0.net"}));
  const auto packets = pending_packets("p1-k-0.net");
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].bytes, expected_packet(1, 2, packets[0].date(), bytes_of("@1 3=10\r\n")));
}

TEST_F(Wwiv5SendTest, ExistingPendingFilesAreNeitherAppendedToNorReplaced) {
  install_with({{"BBSLIST.NET", "b"}});
  put_net_file("p1-k-0.net", "older");
  // Written in capitals to show that a name counts as taken whatever its case. With 0 and 1 in
  // use, the new packet goes to 2.
  put_net_file("P1-K-1.NET", "other");
  send_full_update(current_network, 0, node_lists_, packet_files_, view_);
  EXPECT_EQ(fixture::read_file(host_dir() + "/p1-k-0.net"), "older");
  EXPECT_EQ(fixture::read_file(host_dir() + "/P1-K-1.NET"), "other");
  EXPECT_EQ(pending_packets("p1-k-2.net").size(), 1u);
}

// Every write of a pending file fails in turn, outright or short: no
// pending file and no temporary file stays behind.
TEST_F(Wwiv5SendTest, FailedWriteOfAPendingFileLeavesNothing) {
  for (const bool short_write : {false, true}) {
    SCOPED_TRACE(short_write ? "short" : "fails");
    install_with({{"BBSLIST.NET", std::string(5000, 'b')}, {"CONNECT.NET", "c"}});
    int failed = 0;
    dos::set_write_hook([&](const std::string& host, std::size_t count) -> long {
      // Only writes to the pending files' temporary files are disturbed; others, such as those for
      // subs.inf, go through in full.
      if (host.find("kel-pending-") == std::string::npos) return static_cast<long>(count);
      ++failed;
      return short_write ? static_cast<long>(count / 2) : -1;
    });
    send_full_update(current_network, SET_SEND_SSM, node_lists_, packet_files_, view_);
    ping_network(current_network, 0, node_lists_, packet_files_, view_);
    dos::set_write_hook(nullptr);
    // One for each of the two update files and one for the ping. The first failure ends that
    // pending file, so its notice is not attempted, and the send goes on to the next file.
    EXPECT_EQ(failed, 3);
    EXPECT_EQ(made_files(), std::vector<std::string>{"subs.inf"});
    remove_net_file("subs.inf");
  }
}

TEST_F(Wwiv5SendTest, TemporaryFileOfAKilledRunIsRemovedByTheNextOne) {
  install_with({{"BBSLIST.NET", "b"}});
  // No process has an id above the system's largest.
  put_net_file("kel-pending-2147483646.tmp", "half a packet");
  // Named after a process that is still running, so the file may be in use and has to be left
  // alone.
  const std::string running =
      "kel-pending-" + std::to_string(test_host::other_running_process_id()) + ".tmp";
  put_net_file(running, "another run's");
  send_full_update(current_network, 0, node_lists_, packet_files_, view_);
  // The file with the unused process id is gone, while the running process's file is still there
  // beside the new packet.
  EXPECT_EQ(made_files(), (std::vector<std::string>{running, "p1-k-0.net"}));
}

}  // namespace

}  // namespace netupdate
