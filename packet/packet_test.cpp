/*
 * Pins the byte layout of the packet records, which are copied whole between memory and files. One
 * helper turns a record into its raw bytes and the other fills a header with recognisable values.
 * The tests compare those bytes and the field offsets with literal numbers, so a changed field
 * order, width or padding fails here.
 */
#include "packet/packet.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace packet {

namespace {

// Copies the whole object representation, padding included, so a gap between fields would shift
// the bytes that follow it. The record has to be trivially copyable for memcpy.
template <typename Record>
std::vector<uint8_t> image_of(const Record& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// The hexadecimal fields have a different value in each byte, so swapped fields or byte order
// cannot go unnoticed: 0x0102 must come out as 02 01.
NetHeader sample_header() {
  NetHeader header{};
  header.to_system = 0x0102;
  header.to_user = 0x0304;
  header.from_system = 0x0506;
  header.from_user = 0x0708;
  header.main_type = UPDATE_MAIN_TYPE;
  header.minor_type = MINOR_SUBS;
  header.list_length = 0x0B0C;
  header.date = 0x11121314;
  header.length = 0x21222324;
  header.method = UPDATE_METHOD;
  return header;
}

TEST(PacketLayout, NetHeaderByteImageIsLittleEndianWithoutGaps) {
  const std::vector<uint8_t> expected = {0x02, 0x01, 0x04, 0x03,
                                         0x06, 0x05, 0x08, 0x07,  // systems and users
                                         22,   0x00, 3,    0x00,  // main and minor type
                                         0x0C, 0x0B,              // list_length
                                         0x14, 0x13, 0x12, 0x11,  // date
                                         0x24, 0x23, 0x22, 0x21,  // length
                                         42,   0x00};             // method
  EXPECT_EQ(image_of(sample_header()), expected);
}

TEST(PacketLayout, UpdateHeaderFieldsLieAtTheirOffsets) {
  EXPECT_EQ(offsetof(UpdateHeader, lead_in), 0u);
  EXPECT_EQ(offsetof(UpdateHeader, magic), 4u);
  EXPECT_EQ(offsetof(UpdateHeader, net_header), 8u);
  // The net header takes 24 bytes from offset 8, so the next field starts at 32 with no gap.
  EXPECT_EQ(offsetof(UpdateHeader, spare), 32u);
  EXPECT_EQ(offsetof(UpdateHeader, sender_role), 33u);
  EXPECT_EQ(offsetof(UpdateHeader, text), 35u);
  EXPECT_EQ(offsetof(UpdateHeader, reserved), 65u);
  EXPECT_EQ(offsetof(UpdateHeader, trailer), 96u);
}

// The receiver reads the minor type and the low half of the length straight
// from the message bytes, so the copy must put them exactly there.
TEST(PacketLayout, CopiedMinorTypeAndLengthSitWhereTheReceiverReadsThem) {
  UpdateHeader update{};
  update.net_header = sample_header();
  const std::vector<uint8_t> bytes = image_of(update);
  // Fatal on purpose: the indexing below relies on this size.
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(UPDATE_HEADER_SIZE));
  EXPECT_EQ(bytes[MESSAGE_MINOR_TYPE_OFFSET], MINOR_SUBS);
  EXPECT_EQ(bytes[MESSAGE_MINOR_TYPE_OFFSET + 1], 0x00);
  EXPECT_EQ(bytes[MESSAGE_LENGTH_OFFSET], 0x24);
  EXPECT_EQ(bytes[MESSAGE_LENGTH_OFFSET + 1], 0x23);
  const std::vector<uint8_t> net(bytes.begin() + 8, bytes.begin() + 8 + NET_HEADER_SIZE);
  EXPECT_EQ(net, image_of(sample_header()));
}

}  // namespace

}  // namespace packet
