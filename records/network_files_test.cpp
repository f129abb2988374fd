#include "records/network_files.h"

#include <gtest/gtest.h>

namespace records {
namespace {

TEST(SplitLinesTest, KeepsEveryByteInPlace) {
  const std::string text = "@1 2=0\r\n; note\n\n@2 1=0";
  const auto lines = split_lines(text);
  ASSERT_EQ(lines.size(), 4u);
  std::string joined;
  for (const TextLine& line : lines) {
    EXPECT_EQ(text.substr(line.offset, line.text.size()), line.text);
    joined += std::string(line.text) + std::string(line.end);
  }
  EXPECT_EQ(joined, text);
  EXPECT_EQ(lines[0].end, "\r\n");
  EXPECT_EQ(lines[1].end, "\n");
  EXPECT_EQ(lines[2].text, "");
  EXPECT_EQ(lines[3].end, "");
  EXPECT_EQ(lines[3].number, 4u);
  EXPECT_EQ(split_lines("@1\n").size(), 1u);
  EXPECT_TRUE(split_lines("").empty());
}

TEST(BbsListReaderTest, ReadsTheFieldsAsTheNodesDo) {
  const auto nodes = read_bbslist(
      "  @ 12 *555-555-0012 #9600 <&! [307] \"  Prairie Hub  \"\r\n"
      "not a node line\n"
      "@-5 \"Wrapped\"\n");
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].line, 1u);
  EXPECT_EQ(nodes[0].number, 12u);
  EXPECT_EQ(nodes[0].phone, "555-555-0012");
  EXPECT_EQ(nodes[0].name, "Prairie Hub");
  EXPECT_EQ(nodes[0].flags, "<&!");
  EXPECT_EQ(nodes[0].registration, "307");
  EXPECT_TRUE(nodes[0].overrun.empty());
  EXPECT_EQ(nodes[1].line, 3u);
  EXPECT_EQ(nodes[1].number, 65535u);  // a negative number wraps past the top
}

TEST(ConnectReaderTest, CostsAreWholeNumbersAndBlanksSeparateEntries) {
  const auto lines = read_connect("@7\t1=2.75   9=0\n@8\n");
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].links.size(), 2u);
  EXPECT_EQ(lines[0].links[0].node, 1u);
  EXPECT_EQ(lines[0].links[0].cost, 2.0f);
  EXPECT_EQ(lines[0].links[1].node, 9u);
  EXPECT_TRUE(lines[0].dropped.empty());
  EXPECT_TRUE(lines[1].links.empty());
  EXPECT_TRUE(lines[1].dropped.empty());
}

TEST(BinkpReaderTest, HostAndPort) {
  const auto entries = read_binkp("@5 five.example.net:2323\n@6 six.example.net\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].node, 5u);
  EXPECT_EQ(entries[0].host, "five.example.net");
  EXPECT_EQ(entries[0].port, 2323u);
  EXPECT_EQ(entries[1].port, DEFAULT_BINKP_PORT);
  EXPECT_TRUE(entries[1].fault.empty());
}

// The nodes look a node up by the decimal text of its number, 1 to 32767: a
// larger number is no node of theirs, nor the 16-bit number it caps at.
TEST(BinkpReaderTest, NumbersAboveTheLastNodeNameNoNode) {
  const auto entries = read_binkp("@32767 a.example.net\n@32768 b.example.net\n@99999 c\n");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].node, 32767u);
  EXPECT_TRUE(entries[0].fault.empty());
  for (const std::size_t i : {1u, 2u}) {
    SCOPED_TRACE(entries[i].key);
    EXPECT_FALSE(entries[i].node.has_value());
    EXPECT_EQ(entries[i].fault, "names node \"" + entries[i].key +
                                    "\", which the nodes never look up (they look up a number "
                                    "as 1 to 32767 without leading zeros)");
  }
}

TEST(SubsReaderTest, HeadingsAreNoSubsAndCategoriesAreRead) {
  const auto subs = read_subs_list("The subs\n GENCHAT 1 R x~3\nGENCHAT     1 R     Chat~3\n");
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(subs[0].line, 3u);
  EXPECT_EQ(subs[0].view.flags, "R");
  EXPECT_EQ(subs[0].view.description, "Chat~3");
  EXPECT_EQ(subs[0].category, 3u);
  EXPECT_EQ(subs_line_fault("GENCHAT     1 R     Chat~3"), "");
  const auto categories = read_categories("1 General\nMisc\n12 Tech\n");
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[1].number, 12u);
  EXPECT_EQ(categories[1].line, 3u);
}

}  // namespace
}  // namespace records
