// The network-information kinds of the classic minor types and the text of a
// named file.

#include "netupdate/packet/packet_builder.h"

#include <gtest/gtest.h>

#include "netupdate/packet/net_info.h"

namespace {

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
  EXPECT_FALSE(net_info_kind(4).has_value());
}

TEST(NamedFileText, FlagsWordNameNulThenContent) {
  const std::vector<uint8_t> content = {'a', 0, 'b'};
  const std::vector<uint8_t> text = named_file_text("fbackhdr", 1, content);
  const std::vector<uint8_t> expected = {1,   0,   'f', 'b', 'a', 'c', 'k',
                                         'h', 'd', 'r', 0,   'a', 0,   'b'};
  EXPECT_EQ(text, expected);
  EXPECT_EQ(named_file_text("x", 3, {}), (std::vector<uint8_t>{3, 0, 'x', 0}));
}

}  // namespace
