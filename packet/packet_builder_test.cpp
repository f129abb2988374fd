// Packets byte for byte, the network-information kinds of the classic minor
// types and the text of a named file.

#include "packet/packet_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "packet/net_info.h"

namespace packet {

namespace {

// Splits each value into two bytes, low byte first, so 0x1234 becomes 0x34, 0x12. Bits above the
// sixteenth are lost in the cast; a 32-bit value has to be passed as two words.
std::vector<uint8_t> le16s(std::initializer_list<unsigned> words) {
  std::vector<uint8_t> bytes;
  for (unsigned word : words) {
    bytes.push_back(static_cast<uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<uint8_t>(word >> 8));
  }
  return bytes;
}

// To 0 (the listed nodes), user 1; from `from`, user 1; then the types, the
// list's length, date and length (as two words each) and method.
std::vector<uint8_t> header(unsigned from, unsigned main_type, unsigned minor_type, unsigned listed,
                            uint32_t date, uint32_t length, unsigned method) {
  // Twelve words make the 24 bytes of a header. The low word goes first, so date 0x01020304 ends
  // up as the bytes 04 03 02 01.
  return le16s({0, 1, from, 1, main_type, minor_type, listed, date & 0xFFFF, date >> 16,
                length & 0xFFFF, length >> 16, method});
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(BuildPacket, HeaderNodeListText) {
  const std::vector<uint16_t> nodes = {7, 0x1234};
  const std::vector<uint8_t> text = {'h', 'i', 0};
  // The length of 3 counts the text with its NUL, but not the 4 bytes of the node list.
  EXPECT_EQ(build_packet(3, {NOTICE_MAIN_TYPE}, 0x01020304, nodes, text),
            header(3, 15, 0, 2, 0x01020304, 3, 0) + le16s({7, 0x1234}) + text);
  EXPECT_EQ(build_packet(0xABCD, {PING_MAIN_TYPE, 9}, 5, {}, {}),
            header(0xABCD, 20, 9, 0, 5, 0, 0));
}

TEST(BuildPacket, ListGoesToItsFirst65535Nodes) {
  // Two nodes too many: 65537 cut to 16 bits would be 1, so a list length taken from the span
  // unclamped would not read 65535 below.
  const std::vector<uint16_t> nodes(MAX_LISTED_NODES + 2, 4);
  const std::vector<uint8_t> packet = build_packet(1, {PING_MAIN_TYPE}, 0, nodes, {});
  EXPECT_EQ(packet.size(), NET_HEADER_SIZE + 2 * MAX_LISTED_NODES);
  // The list length is the seventh word of the header, hence bytes 12 and 13.
  EXPECT_EQ(packet[12], 0xFF);
  EXPECT_EQ(packet[13], 0xFF);
}

TEST(BuildUpdatePacket, UpdateHeaderCopiesTheHeaderBeforeTheBody) {
  const std::vector<uint16_t> nodes = {2};
  const std::vector<uint8_t> body = {'x', 'y'};
  // The length covers the 98 bytes of the UpdateHeader and the 2 of the body; the node list is
  // again left out.
  const std::vector<uint8_t> net_header = header(1, 22, MINOR_CONNECT, 1, 77, 2 + 98, 42);
  std::vector<uint8_t> update = {0xFF, 0x00, 0xFF, 0xFF, 'K', 'E', 'L', 'P'};
  update = update + net_header;
  update.push_back(0);
  update.push_back('N');
  update.push_back('C');
  // 8 + 24 + 1 + 2 bytes stand before these 61 zeros and 2 follow them, which gives the 98 counted
  // in the length above.
  update.resize(update.size() + 30 + 31, 0);
  update.push_back(0x00);
  update.push_back(0xFF);
  ASSERT_EQ(update.size(), static_cast<std::size_t>(UPDATE_HEADER_SIZE));
  EXPECT_EQ(build_update_packet(1, MINOR_CONNECT, 77, nodes, "NC", body),
            net_header + le16s({2}) + update + body);
  // An empty role leaves both its bytes 0.
  const std::vector<uint8_t> no_role = build_update_packet(1, MINOR_CONNECT, 77, nodes, "", body);
  // 24 + 2 + 8 + 24 + 1 = 59: past the header, one node, the 8 leading bytes, the header's copy
  // and the single 0 before the role.
  EXPECT_EQ(no_role[NET_HEADER_SIZE + 2 + 8 + NET_HEADER_SIZE + 1], 0);
  EXPECT_EQ(no_role[NET_HEADER_SIZE + 2 + 8 + NET_HEADER_SIZE + 2], 0);
}

TEST(NetInfoKind, ClassicMinorTypesMapToWwiv5Ones) {
  EXPECT_EQ(net_info_kind(MINOR_BBSLIST)->minor_type, 1);
  EXPECT_EQ(net_info_kind(MINOR_CONNECT)->minor_type, 2);
  EXPECT_EQ(net_info_kind(MINOR_SUBS)->minor_type, 3);
  EXPECT_EQ(net_info_kind(MINOR_SUBS)->file_name, nullptr);
  // This kind shares its minor type with other named files, so the name has to tell them apart.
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
  // The 0 inside the content shows that it is copied by its length and does not end at a NUL.
  const std::vector<uint8_t> content = {'a', 0, 'b'};
  const std::vector<uint8_t> text = named_file_text("fbackhdr", 1, content);
  const std::vector<uint8_t> expected = {1,   0,   'f', 'b', 'a', 'c', 'k',
                                         'h', 'd', 'r', 0,   'a', 0,   'b'};
  EXPECT_EQ(text, expected);
  // Without content the name still keeps its NUL.
  EXPECT_EQ(named_file_text("x", 3, {}), (std::vector<uint8_t>{3, 0, 'x', 0}));
}

}  // namespace

}  // namespace packet
