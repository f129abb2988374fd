// The notice packet as the sender writes it: built whole, then appended to
// its packet file with one write.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "packet/packet_builder.h"
#include "packet/packet_file.h"
#include "testing/network_fixture.h"

namespace netupdate {

using packet::append_packet;
using packet::build_packet;
using packet::NOTICE_MAIN_TYPE;
using packet::open_packet_file;
using packet::packet_date;
using records::bbs_path;

namespace {

// Runs the real packet functions on a network of nodes 7, 1 and 12. Building and appending are
// separate helpers, so that a test can stop between the two.
class NoticeWriterTest : public nettest::NetworkFixture {
 protected:
  void SetUp() override {
    NetworkFixture::SetUp();
    install_network(nettest::test_network({7, 1, 12}, 1));
  }

  bool open_notices(dos::File& file, const char* name = "P7.NET") {
    const auto path = bbs_path(current_network.directory(), name);
    return path && open_packet_file(file, *path);
  }

  // Works in memory only. The text goes in without a closing NUL, so the length in the header is
  // exactly the size of the text.
  std::vector<uint8_t> notice(const std::vector<uint16_t>& nodes, const std::string& text) {
    return build_packet(current_network.own_node, {NOTICE_MAIN_TYPE}, packet_date(), nodes,
                        std::vector<uint8_t>(text.begin(), text.end()));
  }

  // Opens the file anew for each notice, so a second call also passes the check that
  // open_packet_file makes of what the first one left.
  void write_notice(const std::vector<uint16_t>& nodes, const char* text) {
    dos::File file;
    ASSERT_TRUE(open_notices(file));
    EXPECT_TRUE(append_packet(file, notice(nodes, text)));
  }
};

TEST_F(NoticeWriterTest, NoticeLiesInTheFileByteForByte) {
  uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  write_notice({7, 1, 12}, "New BBSLIST");
  uint32_t after = static_cast<uint32_t>(std::time(nullptr));
  auto file = net_file("P7.NET").value();
  // The date is taken from the file itself and put into the expected header, so a clock that ticks
  // during the test cannot break the byte comparison. The two bounds at the end check the date on
  // its own.
  uint32_t date = nettest::u32_at(file, 14);
  // The 3 counts the nodes and the 11 the characters of "New BBSLIST".
  EXPECT_EQ(file, nettest::Bytes()
                      .raw(nettest::header_bytes(1, 15, 0, 3, date, 11, 0))
                      .nodes({7, 1, 12})
                      .text("New BBSLIST")
                      .data);
  EXPECT_GE(date, before);
  EXPECT_LE(date, after);
}

TEST_F(NoticeWriterTest, EmptyTextGivesLengthZero) {
  write_notice({7}, "");
  auto packets = packets_of("P7.NET");
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].length(), 0u);
  EXPECT_EQ(packets[0].nodes(), std::vector<uint16_t>{7});
}

TEST_F(NoticeWriterTest, NoticesAlreadyThereStayUnchanged) {
  write_notice({7, 1}, "first");
  auto first = net_file("P7.NET").value();
  write_notice({12}, "second");
  auto packets = packets_of("P7.NET");
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].bytes, first);
  // The second packet starts right where the first ended, with no gap or overlap.
  EXPECT_EQ(packets[1].offset, first.size());
  EXPECT_EQ(packets[1].nodes(), std::vector<uint16_t>{12});
}

TEST_F(NoticeWriterTest, NothingReachesTheFileBeforeAppend) {
  dos::File file;
  ASSERT_TRUE(open_notices(file));
  // Opening creates the file if need be; value_or lets a missing file and an empty one both count
  // as no bytes.
  EXPECT_EQ(net_file("P7.NET").value_or(std::vector<uint8_t>{}).size(), 0u);
  const std::vector<uint8_t> built = notice({7}, "text");
  EXPECT_EQ(net_file("P7.NET").value_or(std::vector<uint8_t>{}).size(), 0u);
}

TEST_F(NoticeWriterTest, AbandonedNoticeLeavesNoTrace) {
  write_notice({7}, "kept");
  auto kept = net_file("P7.NET").value();
  {
    // The inner scope ends the file's life before the comparison, so anything that opening or
    // closing did to the existing packet would show.
    dos::File file;
    ASSERT_TRUE(open_notices(file));
    const std::vector<uint8_t> built = notice({1}, "update failed");
  }
  EXPECT_EQ(net_file("P7.NET").value(), kept);
}

// The header counts what follows it.
TEST_F(NoticeWriterTest, HeaderNeverCountsMoreNodesThanFollow) {
  write_notice({7, 1}, "x");
  auto packets = packets_of("P7.NET");
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].nodes(), (std::vector<uint16_t>{7, 1}));
}

TEST_F(NoticeWriterTest, PacketNumberNamesTheFile) {
  write_notice({7}, "x");
  dos::File other;
  ASSERT_TRUE(open_notices(other, "P3.NET"));
  EXPECT_TRUE(append_packet(other, notice({1}, "y")));
  EXPECT_EQ(packets_of("P3.NET").size(), 1u);
  EXPECT_EQ(packets_of("P7.NET").size(), 1u);
}

TEST_F(NoticeWriterTest, UnopenableFileMakesEveryStepDoNothing) {
  remove_net_file("P7.NET");
  // BBSDATA.NET serves only to find the host directory of the network. A directory named P7.NET is
  // then put there, which cannot be opened as a packet file.
  auto host = dos::resolve_path(bbs_path(current_network.directory(), "BBSDATA.NET").value_or(""));
  ASSERT_TRUE(host);
  ASSERT_TRUE(std::filesystem::create_directory(host->substr(0, host->rfind('/')) + "/P7.NET"));
  dos::File file;
  EXPECT_FALSE(open_notices(file));
  EXPECT_FALSE(file.is_open());
  // Appending to a file that never opened must report failure, too.
  EXPECT_FALSE(append_packet(file, notice({1}, "x")));
}

}  // namespace

}  // namespace netupdate
