/*
 * Installs a small network on disk, runs the update senders on it and reads back what they wrote:
 * update packets in P2.NET and notices in P7.NET. The fixture supplies the network, the settings,
 * the node list cache and the packet file cache that the sends take, and a recording view collects
 * what they report. Expected packets are built by hand from their fields, so the layout is checked
 * apart from the code that writes it. Flags go to a send by value, so a test sets them before the
 * call. Packets are appended, so a test that sends repeatedly removes P2.NET in between or counts
 * on the growth.
 */
#include "netupdate/sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/network_fixture.h"
#include "testing/recording_send_view.h"

namespace netupdate {

using packet::PacketFileCache;
using records::bbs_path;
using records::CurrentNetwork;
using records::SET_FBACK_ON_UPDATE;
using records::SET_FBACK_WITH_SUBS;
using records::SET_SEND_SSM;
using records::SET_SUPER_FAST;
using resources::string_file;
using term::terminal;

namespace {

using nettest::Bytes;
using nettest::Packet;

// Each byte depends on its index alone, so a shorter pattern is a prefix of a longer one:
// pattern(30000) is what a cut pattern(45000) must leave. The letters run from A to W and repeat
// after 23, so a body that starts a few bytes off does not match.
std::string pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('A' + i % 23);
  return text;
}

std::vector<uint8_t> bytes_of(const std::string& text) {
  return {text.begin(), text.end()};
}

class SenderTest : public nettest::NetworkFixture {
 protected:
  // Nodes 7, 1 (own), 12, with the files given.
  void install_with(const std::map<std::string, std::string>& files) {
    auto net = nettest::test_network({7, 1, 12}, 1);
    net.files = files;
    install_network(net);
  }

  // The update the network software must find: NetHeader, node list,
  // UpdateHeader with the header's copy, body.
  static std::vector<uint8_t> expected_update(uint16_t minor, const std::string& role,
                                              const std::vector<uint16_t>& nodes, uint32_t date,
                                              const std::string& body) {
    // The length counts the 98 bytes of update header and the body but not the node list: a
    // 17-byte body gives 115, however many nodes are listed.
    auto header = nettest::header_bytes(1, 22, minor, static_cast<uint16_t>(nodes.size()), date,
                                        static_cast<uint32_t>(body.size() + 98), 42);
    Bytes update;
    // Offsets that other tests use follow from this order: 4 marker bytes and 4 of text put the
    // header's copy at 8, its 24 bytes end at 32, a zero follows, and the two-letter role stands
    // at 33 and 34.
    update.u8(0xFF).u8(0x00).u8(0xFF).u8(0xFF).text("KELP").raw(header).u8(0).text(role).u8(0);
    // The fields so far end at 36, so this fills 36 to 95 with zeros; the two closing bytes then
    // bring the update header to 98.
    update.data.resize(96);  // the rest of the text and the reserved bytes: not significant
    update.u8(0x00).u8(0xFF);
    return Bytes().raw(header).nodes(nodes).raw(update.data).text(body).data;
  }

  // Compares all but the 60 bytes that no reader looks at.
  static void expect_update(const Packet& packet, const std::vector<uint8_t>& expected) {
    // The sizes must agree before the loop indexes both vectors. A fatal failure here returns from
    // this helper, not from the test that called it.
    ASSERT_EQ(packet.bytes.size(), expected.size());
    // The node list takes two bytes a node: with three nodes the update header starts at 30, and
    // the bytes passed over below are 66 to 125.
    std::size_t update_at = 24 + 2 * std::size_t{packet.list_length()};
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (i >= update_at + 36 && i < update_at + 96) continue;
      ASSERT_EQ(packet.bytes[i], expected[i]) << "byte " << i;
    }
  }

  // What a run of one file's packet to `nodes` nodes tells its view.
  static std::vector<std::string> one_file_told(std::size_t nodes) {
    return {"packets begin", "nodes " + std::to_string(nodes), "file read", "packets end"};
  }

  // Entries pile up over the sends of one test, so a test that looks at a later send by itself
  // calls forget() first. The test framework builds a new fixture, and so an empty view, for each
  // test.
  nettest::RecordingSendView view_;  // what the sends told
};

TEST_F(SenderTest, FullUpdateAppendsOnePacketPerFileByteForByte) {
  install_with({{"BBSLIST.NET", "list of systems\r\n"}, {"CONNECT.NET", "@1 7=10\r\n"}});
  // The packet's date comes from the clock during the send, so it can only be held between two
  // readings.
  uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  send_full_update(current_network, settings.flags, node_lists_, packet_files_, view_);
  uint32_t after = static_cast<uint32_t>(std::time(nullptr));

  auto packets = packets_of("P2.NET");
  ASSERT_EQ(packets.size(), 2u);
  const std::pair<uint16_t, std::string> sent[] = {{1, "list of systems\r\n"}, {2, "@1 7=10\r\n"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    uint32_t date = packets[i].date();
    EXPECT_GE(date, before);
    EXPECT_LE(date, after);
    // The packet's own date goes into the expected bytes, which also proves that the header's copy
    // carries the same date as the header.
    expect_update(packets[i],
                  expected_update(sent[i].first, "NC", {7, 1, 12}, date, sent[i].second));
  }
  EXPECT_TRUE(view_.packets_balanced());
}

TEST_F(SenderTest, AppendsBehindPacketsAlreadyThere) {
  install_with({{"SUBS.LST", "subs"}});
  // Starting from an empty file that is already there makes the first reading exactly one packet
  // long.
  put_net_file("P2.NET", "");
  send_subs_list(current_network, settings.flags, node_lists_, packet_files_, view_);
  auto first = net_file("P2.NET").value();
  send_subs_list(current_network, settings.flags, node_lists_, packet_files_, view_);
  auto both = net_file("P2.NET").value();
  ASSERT_EQ(both.size(), 2 * first.size());
  // Just the first packet is compared: the second may carry a later date if the clock moved on.
  // The size check above keeps the comparison within both vectors.
  EXPECT_TRUE(std::equal(first.begin(), first.end(), both.begin()));
  EXPECT_EQ(packets_of("P2.NET").size(), 2u);
}

TEST_F(SenderTest, BodyIsCutAtThirtyThousandBytes) {
  struct Case {
    std::size_t file_size;
    std::size_t body_size;
  };
  // The sizes lie on both sides of the limit: 30000 goes whole, and 30001 loses one byte. An empty
  // file still makes a packet, of length 98, unlike a missing one.
  for (Case c :
       {Case{0, 0}, Case{1, 1}, Case{30000, 30000}, Case{30001, 30000}, Case{45000, 30000}}) {
    SCOPED_TRACE(c.file_size);
    install_with({{"SUBS.LST", pattern(c.file_size)}});
    // Without this the packet of the round before would still be there and the count of one would
    // fail.
    remove_net_file("P2.NET");
    send_subs_list(current_network, settings.flags, node_lists_, packet_files_, view_);
    auto packets = packets_of("P2.NET");
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].length(), c.body_size + 98);
    auto content = packets[0].content();
    // The copy starts 8 bytes into the content and the length field 18 bytes into a header, so it
    // is read at 26.
    EXPECT_EQ(nettest::u32_at(content, 8 + 18), c.body_size + 98);  // the copy agrees
    EXPECT_EQ(std::vector<uint8_t>(content.begin() + 98, content.end()),
              bytes_of(pattern(c.body_size)));
  }
}

// A full update hands over the texts it read for its check and its copy:
// they go as given, cut as a file read is, whatever is on the disk now.
TEST_F(SenderTest, ATextReadAlreadyIsSentAsGivenAndTheFileIsNotReadAgain) {
  install_with({{"BBSLIST.NET", "on the disk\r\n"}});
  const std::string given = pattern(45000);
  // The first text differs from the file on disk and the second has no file at all, so a send that
  // went back to the disk would show in either body.
  const std::vector<UpdateFile> files{
      {"bbslist.net", packet::MINOR_BBSLIST, false, std::nullopt, given},
      {"CONNECT.NET", packet::MINOR_CONNECT, true, std::nullopt, "@1 7=10\r\n"}};
  const SendOutcome outcome = send_update_files(current_network, settings.flags, files, "NC",
                                                node_lists_, packet_files_, view_);
  EXPECT_EQ(outcome.result, SendResult::sent);
  const auto packets = packets_of("P2.NET");
  ASSERT_EQ(packets.size(), 2u) << "CONNECT.NET goes though it is not on the disk";
  const std::string bodies[] = {pattern(30000), "@1 7=10\r\n"};
  for (std::size_t i = 0; i < 2; ++i) {
    auto content = packets[i].content();
    EXPECT_EQ(std::vector<uint8_t>(content.begin() + 98, content.end()), bytes_of(bodies[i]));
  }
}

TEST_F(SenderTest, OperationsSendTheirFilesInOrder) {
  struct Case {
    const char* name;
    SendOutcome (*operation)(const CurrentNetwork&, uint16_t, NodeListCache&, PacketFileCache&,
                             SendView&);
    uint16_t flags;
    std::vector<uint16_t> minors;
    std::string role;
  };
  // Each send has its own feedback flag, so the crossed cases set the other one's flag and expect
  // no packet of minor type 5. Sent alone, the feedback header goes with no flag set.
  const Case cases[] = {
      {"subs", send_subs_list, 0, {3}, "SC"},
      {"subs with fback", send_subs_list, SET_FBACK_WITH_SUBS, {3, 5}, "SC"},
      {"subs, fback set for updates only", send_subs_list, SET_FBACK_ON_UPDATE, {3}, "SC"},
      {"full", send_full_update, 0, {1, 2}, "NC"},
      {"full with fback", send_full_update, SET_FBACK_ON_UPDATE, {1, 2, 5}, "NC"},
      {"full, fback set for subs only", send_full_update, SET_FBACK_WITH_SUBS, {1, 2}, "NC"},
      {"fback alone", send_fbackhdr, 0, {5}, "NC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All four files are present, so a packet that does not appear is due to the flags and not to
    // a missing file.
    install_with(
        {{"BBSLIST.NET", "b"}, {"CONNECT.NET", "c"}, {"SUBS.LST", "s"}, {"FBACKHDR.NET", "f"}});
    remove_net_file("P2.NET");
    settings.flags = c.flags;
    c.operation(current_network, settings.flags, node_lists_, packet_files_, view_);
    auto packets = packets_of("P2.NET");
    ASSERT_EQ(packets.size(), c.minors.size());
    for (std::size_t i = 0; i < packets.size(); ++i) {
      auto content = packets[i].content();
      EXPECT_EQ(packets[i].minor_type(), c.minors[i]);
      EXPECT_EQ(std::string(content.begin() + 33, content.begin() + 35), c.role);
    }
  }
}

// A send of several files is one run of packets, begun and ended once; the
// feedback header sent alone begins none, so its caller's run goes on.
TEST_F(SenderTest, SendsOfSeveralFilesAreOneRunOfPackets) {
  // The full update's two list files are left out here, yet its run must still begin and end once.
  install_with({{"SUBS.LST", "s"}, {"FBACKHDR.NET", "f"}});
  using Operation =
      SendOutcome (*)(const CurrentNetwork&, uint16_t, NodeListCache&, PacketFileCache&, SendView&);
  for (Operation operation : {Operation{send_subs_list}, Operation{send_full_update}}) {
    view_.forget();
    operation(current_network, settings.flags, node_lists_, packet_files_, view_);
    EXPECT_EQ(view_.packets_begun, 1);
    EXPECT_TRUE(view_.packets_balanced());
    // Stops the test before front() and back() are called on an empty vector.
    ASSERT_FALSE(view_.told.empty());
    EXPECT_EQ(view_.told.front(), "packets begin");
    EXPECT_EQ(view_.told.back(), "packets end");
  }
  view_.forget();
  send_fbackhdr(current_network, settings.flags, node_lists_, packet_files_, view_);
  EXPECT_EQ(view_.packets_begun, 0);
  EXPECT_EQ(view_.packets_ended, 0);
  // One file read shows that the send did its work, so the zero counts above do not come from a
  // send that gave up early.
  EXPECT_EQ(view_.files_read, 1);
}

TEST_F(SenderTest, MissingFileIsSkippedSilentlyAndTheNextIsSent) {
  install_with({{"CONNECT.NET", "c"}});
  send_full_update(current_network, settings.flags, node_lists_, packet_files_, view_);
  auto packets = packets_of("P2.NET");
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].minor_type(), 2);
  // A single "nodes" entry shows that the missing BBSLIST.NET was not reported either.
  EXPECT_EQ(view_.told, one_file_told(3));
}

TEST_F(SenderTest, NothingIsSentOrShownWithoutNodeListOrPacketFile) {
  install_with({{"SUBS.LST", "s"}});
  remove_net_file("BBSDATA.NET");
  send_subs_list(current_network, settings.flags, node_lists_, packet_files_, view_);
  EXPECT_FALSE(net_file("P2.NET").has_value());
  EXPECT_EQ(view_.told, (std::vector<std::string>{"packets begin", "packets end"}));

  install_with({{"SUBS.LST", "s"}});
  // BBSDATA.NET exists again after the install, so its DOS path resolves to a host path; cutting
  // that at the last slash gives the folder where P2.NET belongs.
  auto host = dos::resolve_path(bbs_path(current_network.directory(), "BBSDATA.NET").value_or(""));
  ASSERT_TRUE(host);
  std::string p2 = host->substr(0, host->rfind('/')) + "/P2.NET";
  // A directory cannot be opened as a packet file.
  ASSERT_TRUE(std::filesystem::create_directory(p2));
  view_.forget();
  send_subs_list(current_network, settings.flags, node_lists_, packet_files_, view_);
  EXPECT_EQ(view_.told, (std::vector<std::string>{"packets begin", "packets end"}));
}

TEST_F(SenderTest, NodeListComesFromNodeListFileEvenInFastMode) {
  install_with({{"SUBS.LST", "s"}});
  // The length is given because the text holds zero bytes: built from the pointer alone, the
  // string would end after the first byte. The numbers differ from those in BBSDATA.NET, so the
  // packet's node list tells which file was read.
  put_net_file("BBSDATA.IND", std::string("\x63\x00\x64\x00\x65\x00", 6));  // 99, 100, 101
  settings.flags = SET_SUPER_FAST;
  send_subs_list(current_network, settings.flags, node_lists_, packet_files_, view_);
  auto packets = packets_of("P2.NET");
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].nodes(), (std::vector<uint16_t>{7, 1, 12}));
  EXPECT_EQ(view_.told, one_file_told(3));
}

TEST_F(SenderTest, PartialLastRecordIsNotListed) {
  install_with({{"SUBS.LST", "s"}});
  auto list = net_file("BBSDATA.NET").value();
  // The 30 extra bytes are nonzero, so counting them as a record would show as a fourth node.
  list.resize(list.size() + 30, 0x11);
  put_net_file("BBSDATA.NET", std::string(list.begin(), list.end()));
  send_subs_list(current_network, settings.flags, node_lists_, packet_files_, view_);
  auto packets = packets_of("P2.NET");
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].nodes(), (std::vector<uint16_t>{7, 1, 12}));
}

// A 16-bit list_length cannot count more: the update goes to the first 65,535.
TEST_F(SenderTest, HugeNodeListIsSentToItsFirst65535Nodes) {
  auto net = nettest::test_network({}, 1);
  net.files = {{"SUBS.LST", "s"}};
  net.write_index = false;
  install_network(net);
  std::vector<uint16_t> numbers;
  // The numbers run from 1 to 65535 and then start again with 1 and 2, which keeps zero out. A
  // count of 65537 squeezed into 16 bits would be 1, so a list cut by wrapping would be plainly
  // too short.
  for (std::size_t i = 0; i < 65537; ++i) numbers.push_back(static_cast<uint16_t>(i % 65535 + 1));
  auto list = fixture::node_list_bytes(nettest::nodes_numbered(numbers));
  put_net_file("BBSDATA.NET", std::string(list.begin(), list.end()));
  // Notices are turned on so that their node list is held to the same limit.
  settings.flags = SET_SEND_SSM;
  send_subs_list(current_network, settings.flags, node_lists_, packet_files_, view_);

  auto updates = packets_of("P2.NET");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].list_length(), 65535);
  EXPECT_EQ(updates[0].nodes(), std::vector<uint16_t>(numbers.begin(), numbers.begin() + 65535));
  auto notices = packets_of("P7.NET");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].nodes(), updates[0].nodes());
  // One entry, with the cut count: the notice adds none of its own.
  EXPECT_EQ(view_.node_counts, std::vector<std::size_t>{65535});
}

// Adds nothing to the fixture; it gives the notice tests a suite name of their own.
class NoticeWithUpdateTest : public SenderTest {};

TEST_F(NoticeWithUpdateTest, EveryUpdateIsMatchedByANoticeForTheSameNodes) {
  // The setup is built here and not through install_with because its gfiles_dir is needed
  // afterwards to open the string file.
  fixture::BbsSetup setup;
  auto net = nettest::test_network({7, 1, 12}, 1);
  net.files = {{"BBSLIST.NET", "b"}, {"CONNECT.NET", "c"}, {"FBACKHDR.NET", "f"}};
  setup.networks = {net};
  install(setup);
  ASSERT_TRUE(string_file.open(0, setup.gfiles_dir.c_str(), "KEL.STR"));
  put_net_file("P7.NET", "");
  settings.flags = SET_SEND_SSM | SET_FBACK_ON_UPDATE;
  uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  send_full_update(current_network, settings.flags, node_lists_, packet_files_, view_);
  uint32_t after = static_cast<uint32_t>(std::time(nullptr));

  auto updates = packets_of("P2.NET");
  auto notices = packets_of("P7.NET");
  ASSERT_EQ(updates.size(), 3u);
  ASSERT_EQ(notices.size(), 3u);
  // In the order of the packets, and in the letter case the notice text must use, since find()
  // tells upper from lower case.
  const char* names[] = {"bbslist.net", "connect.net", "FBACKHDR.NET"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    const Packet& notice = notices[i];
    auto content = notice.content();
    std::string text(content.begin(), content.end());
    // A notice has no update header, so its length is that of the text alone, without the 98 bytes
    // an update adds.
    EXPECT_EQ(notice.header(), nettest::header_bytes(1, 15, 0, 3, notice.date(),
                                                     static_cast<uint32_t>(text.size()), 0));
    EXPECT_EQ(notice.nodes(), updates[i].nodes());
    EXPECT_GE(notice.date(), before);
    EXPECT_LE(notice.date(), after);
    EXPECT_NE(text.find(names[i]), std::string::npos) << text;
    EXPECT_NE(text.find("TESTNET"), std::string::npos) << text;
    EXPECT_LE(text.size(), 99u);
    // The text must not carry a terminating zero into the packet.
    EXPECT_EQ(text.find('\0'), std::string::npos);
  }
}

TEST_F(NoticeWithUpdateTest, NoNoticeWithoutTheSetting) {
  install_with({{"BBSLIST.NET", "b"}});
  send_full_update(current_network, settings.flags, node_lists_, packet_files_, view_);
  EXPECT_EQ(packets_of("P2.NET").size(), 1u);
  EXPECT_FALSE(net_file("P7.NET").has_value());
}

TEST_F(NoticeWithUpdateTest, UpdateGoesWithoutNoticeWhenNoticeFileCannotBeOpened) {
  install_with({{"BBSLIST.NET", "b"}});
  auto host = dos::resolve_path(bbs_path(current_network.directory(), "BBSDATA.NET").value_or(""));
  ASSERT_TRUE(host);
  // A directory in the place of P7.NET makes opening it as a packet file fail, while P2.NET beside
  // it stays usable.
  ASSERT_TRUE(std::filesystem::create_directory(host->substr(0, host->rfind('/')) + "/P7.NET"));
  settings.flags = SET_SEND_SSM;
  send_full_update(current_network, settings.flags, node_lists_, packet_files_, view_);
  EXPECT_EQ(packets_of("P2.NET").size(), 1u);
  EXPECT_EQ(view_.told, one_file_told(3));
}

// The send needs no terminal: it tells its view of each packet as it goes,
// and a file that is not there passes without a word.
TEST_F(SenderTest, SendTellsItsViewOfEachPacketWithoutTerminal) {
  install_with({{"BBSLIST.NET", "b"}, {"CONNECT.NET", "c"}});
  // Set beforehand so that the last check can show the sends left it alone.
  terminal.pause_enabled = true;
  nettest::RecordingSendView recording;
  send_full_update(current_network, settings.flags, node_lists_, packet_files_, recording);
  EXPECT_EQ(recording.told, (std::vector<std::string>{"packets begin", "nodes 3", "file read",
                                                      "nodes 3", "file read", "packets end"}));
  EXPECT_EQ(packets_of("P2.NET").size(), 2u);

  remove_net_file("BBSLIST.NET");
  // The second send is compared by itself, so the entries of the first must go.
  recording.told.clear();
  send_full_update(current_network, settings.flags, node_lists_, packet_files_, recording);
  EXPECT_EQ(recording.told,
            (std::vector<std::string>{"packets begin", "nodes 3", "file read", "packets end"}));
  EXPECT_EQ(screen_output(), "");
  EXPECT_TRUE(terminal.pause_enabled);
}

}  // namespace

}  // namespace netupdate
