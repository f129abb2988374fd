// What the sends and the ping say they did: the files, the nodes and the
// bytes that reached the packet files (or WWIV 5's pending files), and the
// skips, refusals and failures with their reasons.

#include "netupdate/send_outcome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "netupdate/ping.h"
#include "netupdate/sender.h"
#include "testing/network_fixture.h"
#include "testing/recording_send_view.h"

namespace netupdate {

using packet::PacketFileCache;
using records::CurrentNetwork;
using records::NET_TYPE_FIDONET;
using records::PacketForm;
using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_FBACK_WITH_SUBS;
using records::SET_SEND_SSM;
using records::SET_SUPER_FAST;

namespace {

using fixture::lower;
using Files = std::vector<std::string>;

// Builds a successful outcome by hand, so the folding of outcomes can be checked without a network
// or packet files. The reason and the pending files keep their defaults.
SendOutcome sent(const Files& files, std::size_t nodes, uint64_t bytes) {
  SendOutcome outcome;
  outcome.result = SendResult::sent;
  outcome.files = files;
  outcome.nodes = nodes;
  outcome.bytes = bytes;
  return outcome;
}

// Folds lists of single-file outcomes into one with add_file_outcome, the way send_update_files
// does after each file, and checks each total along with the wording of the reason.
TEST(SendOutcomes, AnOperationIsWhatItsFilesAddUpTo) {
  struct Case {
    const char* name;
    std::vector<SendOutcome> files;
    SendResult result;
    std::string reason;
    Files sent_files;
    std::size_t nodes;
    uint64_t bytes;
  };
  // One file's outcome whose update went but whose notice did not, put together as append_notice
  // does it: the failure is folded into the sent outcome. The result turns to failed, while the
  // file, its 3 nodes and its 200 bytes stay counted.
  SendOutcome half = sent({"CONNECT.NET"}, 3, 200);
  add_file_outcome(half, notice_failed("P7.NET cannot be written", "CONNECT.NET"));
  // Bytes add up over the files but nodes do not, since the files go to the same nodes: two sends
  // of 100 and 30 bytes to 4 nodes give 130 bytes and still 4 nodes. A failure between two sends
  // takes nothing from the totals, so 100 and 1 give 101, and it decides the result even when a
  // later file goes.
  const Case cases[] = {
      {"nothing", {}, SendResult::skipped, "", {}, 0, 0},
      {"all skipped",
       {skipped_send("A cannot be read"), skipped_send("B cannot be read")},
       SendResult::skipped,
       "A cannot be read; B cannot be read",
       {},
       0,
       0},
      {"one skipped, one sent",
       {skipped_send("A cannot be read"), sent({"B"}, 4, 130)},
       SendResult::sent,
       "A cannot be read",
       {"B"},
       4,
       130},
      {"sent twice",
       {sent({"A"}, 4, 100), sent({"B"}, 4, 30)},
       SendResult::sent,
       "",
       {"A", "B"},
       4,
       130},
      {"a failure among sends",
       {sent({"A"}, 4, 100), failed_send("P2.NET could not be written", "B"), sent({"C"}, 4, 1)},
       SendResult::failed,
       "P2.NET could not be written: B not sent",
       {"A", "C"},
       4,
       101},
      {"sent, its notice failed",
       {half},
       SendResult::failed,
       "P7.NET cannot be written: no notice of CONNECT.NET",
       {"CONNECT.NET"},
       3,
       200},
      {"one cause, said once with its files",
       {failed_send("P2.NET cannot be written", "A"), failed_send("P2.NET cannot be written", "B")},
       SendResult::failed,
       "P2.NET cannot be written: A, B not sent",
       {},
       0,
       0},
      {"the same skip twice, said once",
       {skipped_send("BBSDATA.NET cannot be read"), skipped_send("BBSDATA.NET cannot be read")},
       SendResult::skipped,
       "BBSDATA.NET cannot be read",
       {},
       0,
       0},
      {"causes in the order they came, a file's notice apart from its update",
       {skipped_send("A cannot be read"), failed_send("P2.NET cannot be written", "B"),
        notice_failed("P7.NET cannot be written", "C"),
        failed_send("P2.NET cannot be written", "D"),
        notice_failed("P7.NET cannot be written", "E")},
       SendResult::failed,
       "A cannot be read; P2.NET cannot be written: B, D not sent; P7.NET cannot be written: no "
       "notice of C, E",
       {},
       0,
       0},
      {"nothing changed", {unchanged_send()}, SendResult::unchanged, "", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendOutcome operation;
    // The order of folding shows in the reason: causes stand in the order they first came, and a
    // later file with a known cause joins it there. B and D thus share one P2.NET clause although
    // the notice of C failed between them.
    for (const SendOutcome& file : c.files) add_file_outcome(operation, file);
    EXPECT_EQ(operation.result, c.result);
    EXPECT_EQ(operation.reason, c.reason);
    EXPECT_EQ(operation.files, c.sent_files);
    EXPECT_EQ(operation.nodes, c.nodes);
    EXPECT_EQ(operation.bytes, c.bytes);
    EXPECT_EQ(operation.refused_or_failed(),
              c.result == SendResult::failed || c.result == SendResult::refused);
  }
  // No case in the table ends as refused, so that half of refused_or_failed is checked here on its
  // own.
  EXPECT_TRUE(refused_send("no").refused_or_failed());
  // The senders pass names such as "bbslist.net" in lower case; outcomes give them in capitals,
  // which is why the expected lists and reasons here do too.
  EXPECT_EQ(outcome_file_name("bbslist.net"), "BBSLIST.NET");
}

// Compares the end of the path without regard to case, as the host's spelling may differ from the
// name given. The length test must come first: the sizes are unsigned, and a path shorter than the
// name would wrap the subtraction round. For "/net/p2.net" and "P2.NET" the comparison starts at
// 11 - 6 = 5.
bool is_file(const std::string& host_path, const std::string& name) {
  const std::string path = lower(host_path);
  return path.size() >= name.size() &&
         path.compare(path.size() - name.size(), name.size(), lower(name)) == 0;
}

class OutcomeTest : public nettest::NetworkFixture {
 protected:
  // Nodes 7, 1 (own, the NC), 12; no information or packet file and no
  // SUBS.INF but those given.
  void install_with(const std::map<std::string, std::string>& files) {
    auto net = nettest::test_network({7, 1, 12}, 1);
    net.files = files;
    install_network(net);
    for (const char* name : {"BBSLIST.NET", "CONNECT.NET", "SUBS.LST", "FBACKHDR.NET", "P2.NET",
                             "P4.NET", "P7.NET", "SUBS.INF"}) {
      // A file the case does not name has to be truly absent, because the skips and byte counts
      // expected below depend on it. The table tests call this once per case on the same fixture.
      if (!files.count(name)) remove_net_file(name);
    }
  }

  // A missing file counts as 0 bytes, so sizes can be compared before a send has created its
  // packet file.
  std::size_t size_of(const char* name) const {
    return net_file(name).value_or(std::vector<uint8_t>{}).size();
  }
  std::size_t packet_bytes() const {
    return size_of("P2.NET") + size_of("P4.NET") + size_of("P7.NET");
  }

  // Fails every write into the named file.
  static void fail_writes_to(const std::string& name) {
    // The hook answers -1 to make a write fail and the full count to let it pass. It holds its own
    // copy of the name because it runs after this function has returned, and it stays in force
    // until another hook or nullptr replaces it.
    dos::set_write_hook([name](const std::string& host, std::size_t count) -> long {
      return is_file(host, name) ? -1 : static_cast<long>(count);
    });
  }

  nettest::RecordingSendView view_;  // what the sends and pings told
};

const std::map<std::string, std::string> ALL_FILES = {{"BBSLIST.NET", "list\r\n"},
                                                      {"CONNECT.NET", "@1 7=10\r\n"},
                                                      {"SUBS.LST", "subs\r\n"},
                                                      {"FBACKHDR.NET", "fb\r\n"}};

TEST_F(OutcomeTest, EachOperationGivesItsFilesNodesAndTheBytesWritten) {
  using Operation =
      SendOutcome (*)(const CurrentNetwork&, uint16_t, NodeListCache&, PacketFileCache&, SendView&);
  struct Case {
    const char* name;
    Operation operation;
    uint16_t flags;
    std::map<std::string, std::string> files;
    SendResult result;
    Files sent_files;
    std::string reason;
  };
  // The two cases with 50 bytes of 0xFF make a packet file that open_packet_file turns down. For
  // P2.NET that ends the send before anything is written; for P7.NET the update still goes and
  // only its notice is lost. A missing information file is a mere skip, so the operation still
  // counts as sent when another file went, with the skip kept as its reason.
  const Case cases[] = {
      {"full update", send_full_update, 0, ALL_FILES, SendResult::sent,
       Files{"BBSLIST.NET", "CONNECT.NET"}, ""},
      {"full update with notices and FBACKHDR.NET", send_full_update,
       SET_SEND_SSM | SET_FBACK_ON_UPDATE, ALL_FILES, SendResult::sent,
       Files{"BBSLIST.NET", "CONNECT.NET", "FBACKHDR.NET"}, ""},
      {"SUBS.LST with FBACKHDR.NET", send_subs_list, SET_SEND_SSM | SET_FBACK_WITH_SUBS, ALL_FILES,
       SendResult::sent, Files{"SUBS.LST", "FBACKHDR.NET"}, ""},
      {"FBACKHDR.NET alone", send_fbackhdr, SET_SEND_SSM, ALL_FILES, SendResult::sent,
       Files{"FBACKHDR.NET"}, ""},
      {"BBSLIST.NET missing",
       send_full_update,
       0,
       {{"CONNECT.NET", "c"}},
       SendResult::sent,
       Files{"CONNECT.NET"},
       "BBSLIST.NET cannot be read"},
      {"nothing to send",
       send_subs_list,
       0,
       {},
       SendResult::skipped,
       Files{},
       "SUBS.LST cannot be read"},
      {"P2.NET not kel's to append to",
       send_fbackhdr,
       0,
       {{"FBACKHDR.NET", "f"}, {"P2.NET", std::string(50, '\xFF')}},
       SendResult::failed,
       Files{},
       "P2.NET cannot be written: FBACKHDR.NET not sent"},
      {"P7.NET not kel's to append to: the update goes without its notice",
       send_fbackhdr,
       SET_SEND_SSM,
       {{"FBACKHDR.NET", "f"}, {"P7.NET", std::string(50, '\xFF')}},
       SendResult::failed,
       Files{"FBACKHDR.NET"},
       "P7.NET cannot be written: no notice of FBACKHDR.NET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install_with(c.files);
    // Some cases start with a packet file that already holds 50 bytes, so only the growth across
    // the send is compared with the outcome's bytes. The sum takes in P7.NET, since notices count
    // as bytes sent.
    const std::size_t before = packet_bytes();
    const SendOutcome outcome =
        c.operation(current_network, c.flags, node_lists_, packet_files_, view_);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.files, c.sent_files);
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_EQ(outcome.bytes, packet_bytes() - before);
    // The packet form addresses the whole node list, the own node included, hence 3. The count
    // holds even when the notice failed, as the update itself went.
    EXPECT_EQ(outcome.nodes, c.sent_files.empty() ? 0u : 3u);
    EXPECT_TRUE(outcome.pending_files.empty());
  }
}

// Here the packet files open but writing fails, which the reason words as "could not be written";
// a file that does not open gives "cannot be written".
TEST_F(OutcomeTest, AFailedWriteIsAFailureAndTheOtherFilesStillGo) {
  install_with(ALL_FILES);
  fail_writes_to("P2.NET");
  SendOutcome outcome =
      send_full_update(current_network, SET_SEND_SSM, node_lists_, packet_files_, view_);
  EXPECT_EQ(outcome.result, SendResult::failed);
  EXPECT_EQ(outcome.reason, "P2.NET could not be written: BBSLIST.NET, CONNECT.NET not sent");
  // No notice bytes either: a send returns as soon as its update fails, before it comes to P7.NET,
  // although notices were asked for.
  EXPECT_EQ(outcome.bytes, 0u);

  install_with(ALL_FILES);
  fail_writes_to("P7.NET");
  outcome = send_full_update(current_network, SET_SEND_SSM, node_lists_, packet_files_, view_);
  EXPECT_EQ(outcome.result, SendResult::failed);
  EXPECT_EQ(outcome.files, (Files{"BBSLIST.NET", "CONNECT.NET"}));
  EXPECT_EQ(outcome.reason, "P7.NET could not be written: no notice of BBSLIST.NET, CONNECT.NET");
  // Both updates lie in P2.NET and are counted; the notices that failed add nothing.
  EXPECT_EQ(outcome.bytes, size_of("P2.NET"));
  EXPECT_EQ(size_of("P7.NET"), 0u);
}

TEST_F(OutcomeTest, ThePingSaysWhatItSentOrWhyNot) {
  struct Case {
    const char* name;
    uint16_t flags;
    bool fidonet;
    bool without_node_list;
    const char* failing_file;
    SendResult result;
    std::string reason;
  };
  const Case cases[] = {
      {"normal", 0, false, false, nullptr, SendResult::sent, ""},
      {"fast", SET_SUPER_FAST, false, false, nullptr, SendResult::sent, ""},
      {"a Fidonet network", SET_EXPERT, true, false, nullptr, SendResult::refused,
       "These options only work for WWIV type networks"},
      {"no node list", 0, false, true, nullptr, SendResult::skipped, "BBSDATA.NET cannot be read"},
      {"P4.NET cannot be written", 0, false, false, "P4.NET", SendResult::failed,
       "P4.NET could not be written: ping not sent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install_with({});
    if (c.fidonet) current_network.record.type = NET_TYPE_FIDONET;
    if (c.without_node_list) remove_net_file("BBSDATA.NET");
    if (c.failing_file) fail_writes_to(c.failing_file);
    // The view is shared by all the cases, so what it recorded is dropped before each ping;
    // otherwise the refusal of one case would show up in the next.
    view_.forget();
    const SendOutcome outcome =
        ping_network(current_network, c.flags, node_lists_, packet_files_, view_);
    // Cleared after each case, even where none was set, so that a failing file cannot carry over
    // into a case that follows.
    dos::set_write_hook(nullptr);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.reason, c.reason);
    const bool went = c.result == SendResult::sent;
    // A ping sends no information file, so the word "ping" stands in the list of files.
    EXPECT_EQ(outcome.files, went ? Files{"ping"} : Files{});
    EXPECT_EQ(outcome.nodes, went ? 3u : 0u);
    EXPECT_EQ(outcome.bytes, size_of("P4.NET"));
    // For the 3 nodes this comes to 24 + 6 = 30 bytes. A ping that was refused, skipped or failed
    // must leave P4.NET empty or absent.
    EXPECT_EQ(outcome.bytes, went ? 24u + 2 * 3 : 0u);
    // The refusal is told with its text, the same as the outcome's reason.
    using Refusal = nettest::RecordingSendView::Refusal;
    const std::vector<Refusal> refusals = c.result == SendResult::refused
                                              ? std::vector<Refusal>{{c.reason, true}}
                                              : std::vector<Refusal>{};
    EXPECT_EQ(view_.refusals, refusals);
  }
}

// The same checks for sends that write pending files. Unlike the packet form, this one leaves out
// the own node and the unreachable ones, so the node counts are smaller than the node list.
class Wwiv5OutcomeTest : public OutcomeTest {
 protected:
  // Own node 5 of 1, 3, 5, 7 (unreachable): two nodes to send to.
  void install_wwiv5(const std::map<std::string, std::string>& files) {
    install_wwiv5_network({1, 3, 5, 7}, 5, files);
  }

  // The network's directory is a DOS path and must be resolved to the host's before the size is
  // asked. A file that does not exist makes file_size throw, so a wrong name fails the test
  // instead of counting as 0.
  std::size_t pending_size(const std::string& name) const {
    const auto host = dos::resolve_directory(current_network.directory()).value() + "/" + name;
    return static_cast<std::size_t>(std::filesystem::file_size(host));
  }
};

TEST_F(Wwiv5OutcomeTest, EachSendNamesItsPendingFiles) {
  install_wwiv5(ALL_FILES);
  SendOutcome update =
      send_full_update(current_network, SET_SEND_SSM, node_lists_, packet_files_, view_);
  EXPECT_EQ(update.result, SendResult::sent);
  EXPECT_EQ(update.files, (Files{"BBSLIST.NET", "CONNECT.NET"}));
  // Two files, not four, although notices are on: each notice is joined to its update's packet in
  // the same pending file, and the bytes checked below cover both.
  EXPECT_EQ(update.pending_files, (Files{"p1-k-0.net", "p1-k-1.net"}));
  EXPECT_EQ(update.nodes, 2u);
  EXPECT_EQ(update.bytes, pending_size("p1-k-0.net") + pending_size("p1-k-1.net"));

  const SendOutcome ping = ping_network(current_network, 0, node_lists_, packet_files_, view_);
  EXPECT_EQ(ping.files, Files{"ping"});
  EXPECT_EQ(ping.pending_files, Files{"p1-k-2.net"});
  EXPECT_EQ(ping.bytes, pending_size("p1-k-2.net"));

  // Only writes to names containing "kel-pending-" fail; the hook does not look for the final p1-k
  // names.
  dos::set_write_hook([](const std::string& host, std::size_t count) -> long {
    return host.find("kel-pending-") == std::string::npos ? static_cast<long>(count) : -1;
  });
  update = send_fbackhdr(current_network, 0, node_lists_, packet_files_, view_);
  EXPECT_EQ(update.result, SendResult::failed);
  EXPECT_EQ(update.reason, "a pending file could not be written: FBACKHDR.NET not sent");
  EXPECT_TRUE(update.pending_files.empty());
  EXPECT_EQ(update.bytes, 0u);
}

// A node list that reads well but leaves nobody to send to is told apart from one that cannot be
// read, which would give "BBSDATA.NET cannot be read".
TEST_F(Wwiv5OutcomeTest, NoNodeToSendToIsASkip) {
  auto net = nettest::test_network({5}, 5);
  net.files = ALL_FILES;
  install_network(net);
  // install_wwiv5 has a fixed list of four nodes, so this test installs its own with node 5 alone
  // and then switches the form, which is what send_one goes by.
  current_network.packet_form = PacketForm::wwiv5;
  const SendOutcome outcome = send_subs_list(current_network, 0, node_lists_, packet_files_, view_);
  EXPECT_EQ(outcome.result, SendResult::skipped);
  EXPECT_EQ(outcome.reason, "no node to send to");
}

}  // namespace

}  // namespace netupdate
