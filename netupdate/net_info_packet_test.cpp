// The node list of WWIV 5's form and the text of a named file.

#include "netupdate/net_info_packet.h"

#include <gtest/gtest.h>

#include "packet/net_info.h"

namespace {

NodeRecord node(uint16_t number, uint16_t forward_to = 0) {
  NodeRecord record{};
  record.node = number;
  record.forward_to = forward_to;
  return record;
}

TEST(ReachableNodes, LeaveOutOwnUnreachableAndZeroEntriesInFileOrder) {
  // Own node 5, the 0 entry and node 7 with its 0xFFFF mark drop out. Node 2 stays although it is
  // forwarded to the own node, and 65535 stays because the mark counts only in forward_to, not as
  // a node number. The second 9 shows that duplicates are kept.
  const std::vector<NodeRecord> records = {node(9),    node(5),        node(0), node(7, 0xFFFF),
                                           node(2, 5), node(65535, 3), node(9)};
  EXPECT_EQ(reachable_nodes(records, 5), (std::vector<uint16_t>{9, 2, 65535, 9}));
  EXPECT_EQ(reachable_nodes({}, 5), std::vector<uint16_t>{});
  EXPECT_EQ(reachable_index_entries({9, 5, 0, 0, 2}, 5), (std::vector<uint16_t>{9, 2}));
}

TEST(NetInfoKind, ClassicMinorTypesMapToWwiv5Ones) {
  EXPECT_EQ(net_info_kind(MINOR_BBSLIST)->minor_type, 1);
  EXPECT_EQ(net_info_kind(MINOR_CONNECT)->minor_type, 2);
  EXPECT_EQ(net_info_kind(MINOR_SUBS)->minor_type, 3);
  EXPECT_EQ(net_info_kind(MINOR_SUBS)->file_name, nullptr);
  EXPECT_EQ(net_info_kind(MINOR_FBACKHDR)->minor_type, NET_INFO_FILE);
  EXPECT_STREQ(net_info_kind(MINOR_FBACKHDR)->file_name, "fbackhdr");
  // The files that only WWIV 5's form carries keep their own minor type.
  EXPECT_EQ(net_info_kind(NET_INFO_CATEG)->minor_type, 7);
  EXPECT_EQ(net_info_kind(NET_INFO_CATEG)->file_name, nullptr);
  EXPECT_EQ(net_info_kind(NET_INFO_BINKP)->minor_type, 16);
  EXPECT_EQ(net_info_kind(NET_INFO_BINKP)->file_name, nullptr);
  // 4 matches no case label, so the caller gets nothing rather than a type passed through.
  EXPECT_FALSE(net_info_kind(4).has_value());
}

TEST(NamedFileText, FlagsWordNameNulThenContent) {
  // The content has a NUL of its own, which must come through: 2 bytes of flags, 8 of name, 1 NUL
  // and 3 of content make 14.
  const std::vector<uint8_t> text = named_file_text("fbackhdr", 1, {'a', 0, 'b'});
  const std::vector<uint8_t> expected = {1,   0,   'f', 'b', 'a', 'c', 'k',
                                         'h', 'd', 'r', 0,   'a', 0,   'b'};
  EXPECT_EQ(text, expected);
  // With empty content the text ends at the name's NUL, which is still written.
  EXPECT_EQ(named_file_text("x", 3, {}), (std::vector<uint8_t>{3, 0, 'x', 0}));
}

}  // namespace
