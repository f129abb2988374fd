#include "netupdate/notice_writer.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/network_fixture.h"

namespace {

class NoticeWriterTest : public nettest::NetworkFixture {
 protected:
  void SetUp() override {
    NetworkFixture::SetUp();
    install_network(nettest::test_network({7, 1, 12}, 1));
  }

  void write_notice(const std::vector<uint16_t>& nodes, uint16_t count, const char* text) {
    NoticeWriter notice;
    notice.begin(current_network.directory(), current_network.own_node, 7);
    notice.add_nodes(nodes);
    notice.finish(count, text);
    EXPECT_TRUE(notice.append());
  }
};

TEST_F(NoticeWriterTest, NoticeLiesInTheFileByteForByte) {
  uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  write_notice({7, 1, 12}, 3, "New BBSLIST");
  uint32_t after = static_cast<uint32_t>(std::time(nullptr));
  auto file = net_file("P7.NET").value();
  uint32_t date = nettest::u32_at(file, 14);
  EXPECT_EQ(file, nettest::Bytes()
                      .raw(nettest::header_bytes(1, 15, 0, 3, date, 11, 0))
                      .nodes({7, 1, 12})
                      .text("New BBSLIST")
                      .data);
  EXPECT_GE(date, before);
  EXPECT_LE(date, after);
}

TEST_F(NoticeWriterTest, EmptyTextGivesLengthZero) {
  write_notice({7}, 1, "");
  auto packets = packets_of("P7.NET");
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].length(), 0u);
  EXPECT_EQ(packets[0].nodes(), std::vector<uint16_t>{7});
}

TEST_F(NoticeWriterTest, NoticesAlreadyThereStayUnchanged) {
  write_notice({7, 1}, 2, "first");
  auto first = net_file("P7.NET").value();
  write_notice({12}, 1, "second");
  auto packets = packets_of("P7.NET");
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].bytes, first);
  EXPECT_EQ(packets[1].offset, first.size());
  EXPECT_EQ(packets[1].nodes(), std::vector<uint16_t>{12});
}

TEST_F(NoticeWriterTest, NothingReachesTheFileBeforeAppend) {
  NoticeWriter notice;
  notice.begin(current_network.directory(), current_network.own_node, 7);
  notice.add_nodes({7});
  EXPECT_EQ(net_file("P7.NET").value_or(std::vector<uint8_t>{}).size(), 0u);
  notice.finish(1, "text");
  EXPECT_EQ(net_file("P7.NET").value_or(std::vector<uint8_t>{}).size(), 0u);
}

TEST_F(NoticeWriterTest, AbandonedNoticeLeavesNoTrace) {
  write_notice({7}, 1, "kept");
  auto kept = net_file("P7.NET").value();
  {
    NoticeWriter notice;
    notice.begin(current_network.directory(), current_network.own_node, 7);
    notice.add_nodes({1});
    notice.finish(1, "update failed");
  }
  EXPECT_EQ(net_file("P7.NET").value(), kept);
}

// The header counts what follows it, whatever count it is given.
TEST_F(NoticeWriterTest, HeaderNeverCountsMoreNodesThanFollow) {
  write_notice({7, 1}, 5, "x");
  auto packets = packets_of("P7.NET");
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].nodes(), (std::vector<uint16_t>{7, 1}));
}

TEST_F(NoticeWriterTest, PacketNumberNamesTheFile) {
  write_notice({7}, 1, "x");
  NoticeWriter other;
  other.begin(current_network.directory(), current_network.own_node, 3);
  other.add_nodes({1});
  other.finish(1, "y");
  EXPECT_TRUE(other.append());
  EXPECT_EQ(packets_of("P3.NET").size(), 1u);
  EXPECT_EQ(packets_of("P7.NET").size(), 1u);
}

TEST_F(NoticeWriterTest, UnopenableFileMakesEveryStepDoNothing) {
  remove_net_file("P7.NET");
  auto host = dos::resolve_path(bbs_path(current_network.directory(), "BBSDATA.NET").value_or(""));
  ASSERT_TRUE(host);
  ASSERT_TRUE(std::filesystem::create_directory(host->substr(0, host->rfind('/')) + "/P7.NET"));
  NoticeWriter notice;
  notice.begin(current_network.directory(), current_network.own_node, 7);
  EXPECT_FALSE(notice.is_open());
  notice.add_nodes({1});
  notice.finish(1, "x");
  EXPECT_FALSE(notice.append());
}

}  // namespace
