#include "packet/packet_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "packet/packet.h"
#include "testing/bbs_fixture.h"

namespace packet {

namespace {

using Bytes = std::vector<uint8_t>;

// A packet as the network software reads it: header, node list, content.
Bytes make_packet(uint16_t nodes, uint32_t content_length, uint8_t fill) {
  NetHeader header{};
  header.main_type = UPDATE_MAIN_TYPE;
  header.list_length = nodes;
  header.length = content_length;
  Bytes packet(sizeof header);
  std::memcpy(packet.data(), &header, sizeof header);
  for (uint16_t node = 1; node <= nodes; ++node) {
    packet.push_back(static_cast<uint8_t>(node));
    packet.push_back(0);
  }
  packet.insert(packet.end(), content_length, fill);
  return packet;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes first_bytes(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(count));
}

Bytes file_bytes(const std::string& path) {
  const auto text = fixture::read_file(path);
  return text ? fixture::to_bytes(*text) : Bytes{};
}

class PacketFileTest : public testing::Test {
 protected:
  void TearDown() override { dos::set_write_hook(nullptr); }

  fixture::TempDir dir_;
  const std::string path_ = dir_.path() + "/p2.net";
  const Bytes first_ = make_packet(3, 120, 0xA1);
  const Bytes second_ = make_packet(0, 0, 0);  // a ping: header alone
  const Bytes third_ = make_packet(5, 40, 0xC3);
};

TEST_F(PacketFileTest, OpenCreatesAMissingFileEmpty) {
  dos::File file;
  ASSERT_TRUE(open_packet_file(file, path_));
  EXPECT_EQ(file.length(), 0);
  EXPECT_TRUE(fixture::read_file(path_).has_value());
}

TEST_F(PacketFileTest, AppendedPacketsFollowEachOtherWhole) {
  dos::File file;
  ASSERT_TRUE(open_packet_file(file, path_));
  ASSERT_TRUE(append_packet(file, first_));
  ASSERT_TRUE(append_packet(file, second_));
  file.close();
  ASSERT_TRUE(open_packet_file(file, path_));
  ASSERT_TRUE(append_packet(file, third_));
  file.close();
  EXPECT_EQ(file_bytes(path_), first_ + second_ + third_);
}

// A write that fails or comes back short takes back only its own bytes, and
// the file takes the next packet right behind the older ones.
TEST_F(PacketFileTest, FailedOrShortWriteCutsBackToTheOlderPackets) {
  struct Case {
    const char* what;
    long allowed;  // what the write hook lets through; -1 fails the write
  };
  const Case cases[] = {
      {"failed", -1}, {"nothing written", 0}, {"one byte", 1}, {"half", 60}, {"all but one", -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixture::write_file(path_, first_ + second_));
    dos::File file;
    ASSERT_TRUE(open_packet_file(file, path_));
    dos::set_write_hook([&](const std::string&, std::size_t count) -> long {
      return c.allowed == -2 ? static_cast<long>(count) - 1 : c.allowed;
    });
    EXPECT_FALSE(append_packet(file, third_));
    dos::set_write_hook(nullptr);
    EXPECT_EQ(file.length(), static_cast<long>(first_.size() + second_.size()));
    EXPECT_TRUE(append_packet(file, first_));
    file.close();
    EXPECT_EQ(file_bytes(path_), first_ + second_ + first_);
  }
}

TEST_F(PacketFileTest, WholePacketsLengthWalksTheHeaders) {
  const Bytes whole = first_ + second_ + third_;
  ASSERT_TRUE(fixture::write_file(path_, whole + first_bytes(first_, 30)));
  dos::File file;
  ASSERT_TRUE(file.open(path_, dos::OpenMode::read_only));
  EXPECT_EQ(whole_packets_length(file), static_cast<long>(whole.size()));
}

// Headers are read in blocks: packets larger than a block, and headers that
// straddle a block's end, are walked as well as small ones.
TEST_F(PacketFileTest, WholePacketsLengthWalksHeadersOfEverySizeAndPlace) {
  constexpr uint32_t BLOCK = 4096;
  // The second header begins 10 bytes before the first block ends; the
  // second packet is longer than a block; many small ones follow.
  Bytes whole = make_packet(0, BLOCK - 10 - NET_HEADER_SIZE, 0x11) + make_packet(3000, 5, 0x22);
  for (uint32_t i = 0; i < 300; ++i) {
    whole =
        whole + make_packet(static_cast<uint16_t>(i % 5), (i * 37) % 211, static_cast<uint8_t>(i));
  }
  const struct {
    const char* what;
    Bytes tail;
  } cases[] = {{"whole packets only", {}},
               {"a header cut short", first_bytes(first_, 11)},
               {"a header without its node list", first_bytes(third_, NET_HEADER_SIZE + 1)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixture::write_file(path_, whole + c.tail));
    dos::File file;
    ASSERT_TRUE(file.open(path_, dos::OpenMode::read_only));
    EXPECT_EQ(whole_packets_length(file), static_cast<long>(whole.size()));
  }
}

// A run killed inside its write can leave the last packet cut short; it goes
// before anything is appended, with one line on standard error.
TEST_F(PacketFileTest, OpenCutsOffAPacketTheFileEndsInside) {
  const Bytes whole = first_ + second_;
  struct Case {
    const char* what;
    Bytes before;  // the whole packets
    Bytes tail;    // what is left of the packet being written
  };
  const Case cases[] = {
      {"inside a header", whole, first_bytes(third_, 10)},
      {"header only", whole, first_bytes(third_, NET_HEADER_SIZE)},
      {"inside the node list", whole, first_bytes(third_, NET_HEADER_SIZE + 3)},
      {"inside the content", whole, first_bytes(third_, third_.size() - 1)},
      {"shorter than one header", {}, first_bytes(first_, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixture::write_file(path_, c.before + c.tail));
    dos::File file;
    testing::internal::CaptureStderr();
    const bool opened = open_packet_file(file, path_);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened);
    EXPECT_EQ(file.length(), static_cast<long>(c.before.size()));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.back(), '\n');
    ASSERT_TRUE(append_packet(file, third_));
    file.close();
    EXPECT_EQ(file_bytes(path_), c.before + third_);
  }
}

Bytes header_bytes(uint16_t main_type, uint32_t length) {
  NetHeader header{};
  header.main_type = main_type;
  header.length = length;
  Bytes bytes(sizeof header);
  std::memcpy(bytes.data(), &header, sizeof header);
  return bytes + Bytes(64, 0x5A);
}

// A file this run has walked and appended to is walked again when anything
// else has changed it since, even to the same size.
TEST_F(PacketFileTest, OpenAgainAfterAnAppendRepairsAFileChangedSince) {
  const struct {
    const char* what;
    Bytes changed_to;  // after first_ was appended
  } cases[] = {
      {"grown by a cut-short packet", first_ + first_bytes(third_, 30)},
      {"rewritten to the same size",
       second_ + first_bytes(first_, first_.size() - NET_HEADER_SIZE)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path_.c_str());
    dos::File file;
    ASSERT_TRUE(open_packet_file(file, path_));
    ASSERT_TRUE(append_packet(file, first_));
    file.close();
    ASSERT_TRUE(fixture::write_file(path_, c.changed_to));

    testing::internal::CaptureStderr();
    ASSERT_TRUE(open_packet_file(file, path_));
    const std::string err = testing::internal::GetCapturedStderr();
    const long whole = whole_packets_length(file);
    EXPECT_EQ(file.length(), whole);
    EXPECT_LT(whole, static_cast<long>(c.changed_to.size()));
    EXPECT_NE(err.find("ended inside a packet"), std::string::npos) << err;
  }
}

// What follows the whole packets may be somebody else's bytes: only what kel
// itself could have left is cut; anything else stays, and nothing is appended.
TEST_F(PacketFileTest, OpenRefusesATailKelCannotHaveLeft) {
  const Bytes whole = first_ + second_;
  const struct {
    const char* what;
    Bytes tail;
  } cases[] = {
      // Nearly 4 GB of content wraps to 0 in 32-bit arithmetic.
      {"an update header claiming 4 GB", header_bytes(UPDATE_MAIN_TYPE, 0xFFFFFFE8u)},
      {"a header of another main type", header_bytes(2, 1000)},
      {"bytes of 0xFF", Bytes(1000, 0xFF)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixture::write_file(path_, whole + c.tail));
    dos::File file;
    testing::internal::CaptureStderr();
    const bool opened = open_packet_file(file, path_);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(file.is_open());
    EXPECT_NE(err.find("not appended to"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(file_bytes(path_), whole + c.tail);
  }
}

TEST_F(PacketFileTest, OpenLeavesAFileOfWholePacketsAlone) {
  const struct {
    const char* what;
    Bytes content;
  } cases[] = {
      {"empty", {}},
      {"one header-only packet", second_},
      {"three packets", first_ + second_ + third_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixture::write_file(path_, c.content));
    dos::File file;
    testing::internal::CaptureStderr();
    const bool opened = open_packet_file(file, path_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(opened);
    file.close();
    EXPECT_EQ(file_bytes(path_), c.content);
  }
}

}  // namespace

namespace {

Bytes zeros(std::size_t count) {
  return Bytes(count, 0);
}

// A packet whose header begins with zeros as a ping's does (to-system 0, to
// user 0, from system 0), so that the zeros of a lost append run into it.
const Bytes& leading_zero_packet() {
  static const Bytes packet = make_packet(0, 0, 0);
  return packet;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names = dos::list_directory(dir).value_or(std::vector<std::string>{});
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(PacketFileTest, WholePacketsLengthStopsAtAHeaderOfMainTypeZero) {
  NetHeader to_list{};  // to-system 0 is sound: a packet for its node list
  to_list.main_type = PING_MAIN_TYPE;
  NetHeader no_type{};
  no_type.from_system = 1;
  no_type.length = 10;
  Bytes sound(sizeof to_list);
  std::memcpy(sound.data(), &to_list, sizeof to_list);
  Bytes damaged(sizeof no_type);
  std::memcpy(damaged.data(), &no_type, sizeof no_type);
  const Bytes whole = first_ + sound;
  const struct {
    const char* what;
    Bytes tail;
  } cases[] = {{"a run of zeros as long as 50 headers", zeros(50 * NET_HEADER_SIZE)},
               {"a header of main type 0 whose packet fits", damaged + Bytes(10, 0x44)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixture::write_file(path_, whole + c.tail + third_));
    dos::File file;
    ASSERT_TRUE(file.open(path_, dos::OpenMode::read_only));
    EXPECT_EQ(whole_packets_length(file), static_cast<long>(whole.size()));
  }
}

// What a power failure leaves of appends that never reached the disk: their
// room, filled with zeros, maybe with later appends behind it that did. The
// file keeps exactly its whole packets, in order; the next packet follows them.
TEST_F(PacketFileTest, OpenKeepsEveryWholePacketAroundTheZerosOfLostAppends) {
  const Bytes& ping = leading_zero_packet();
  struct Case {
    const char* what;
    Bytes content;
    Bytes kept;
  };
  const Case cases[] = {
      {"zeros at the end", first_ + ping + zeros(1280 * NET_HEADER_SIZE), first_ + ping},
      {"zeros at the end, fewer than a header", first_ + zeros(5), first_},
      {"zeros at the start", zeros(150) + third_ + first_, third_ + first_},
      {"zeros between packets", first_ + zeros(150) + third_ + ping, first_ + third_ + ping},
      {"zeros before a header that begins with zeros", first_ + zeros(24) + ping + third_,
       first_ + ping + third_},
      {"zeros as long as one header", first_ + zeros(NET_HEADER_SIZE) + third_, first_ + third_},
      {"zeros across a block's end", first_ + zeros(4096 + 7) + third_, first_ + third_},
      {"two lost appends apart", first_ + zeros(30) + ping + zeros(200) + third_,
       first_ + ping + third_},
      {"zeros, then a packet cut short", first_ + zeros(150) + first_bytes(third_, 40), first_},
      {"zeros, a whole packet, then one cut short",
       first_ + zeros(150) + third_ + first_bytes(first_, 50), first_ + third_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixture::write_file(path_, c.content));
    dos::File file;
    testing::internal::CaptureStderr();
    const bool opened = open_packet_file(file, path_);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ASSERT_TRUE(append_packet(file, second_));
    file.close();
    EXPECT_EQ(file_bytes(path_), c.kept + second_);
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"p2.net"});
  }
}

// Zeros followed by bytes that kel cannot have written are no lost append of
// kel's: the file stays as it is, and nothing is appended.
TEST_F(PacketFileTest, OpenRefusesZerosFollowedByForeignBytes) {
  const Bytes content = first_ + zeros(100) + header_bytes(2, 1000);
  ASSERT_TRUE(fixture::write_file(path_, content));
  dos::File file;
  testing::internal::CaptureStderr();
  const bool opened = open_packet_file(file, path_);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(opened);
  EXPECT_NE(err.find("not appended to"), std::string::npos) << err;
  EXPECT_EQ(file_bytes(path_), content);
}

// The repaired file is written beside the old one; when that fails the old
// one stays as it was and nothing is left beside it.
TEST_F(PacketFileTest, RepairThatCannotBeWrittenLeavesTheFileAsItWas) {
  const Bytes content = first_ + zeros(100) + third_;
  ASSERT_TRUE(fixture::write_file(path_, content));
  dos::set_write_hook([](const std::string& host, std::size_t count) -> long {
    return host.find("kel-repair-") != std::string::npos ? -1 : static_cast<long>(count);
  });
  dos::File file;
  testing::internal::CaptureStderr();
  const bool opened = open_packet_file(file, path_);
  const std::string err = testing::internal::GetCapturedStderr();
  dos::set_write_hook(nullptr);
  EXPECT_FALSE(opened);
  EXPECT_NE(err.find("cannot be repaired; not appended to"), std::string::npos) << err;
  EXPECT_EQ(file_bytes(path_), content);
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"p2.net"});
}

// The walk reads blocks of 64 KB: a header that straddles a block's end, a
// packet larger than a block, and a packet cut short or the zeros of a lost
// append in a later block, which the repair finds where they are.
TEST_F(PacketFileTest, WalksAndRepairsAcrossBlocksOf64KB) {
  constexpr uint32_t BLOCK = 65536;
  const Bytes straddling = make_packet(0, BLOCK - 10 - NET_HEADER_SIZE, 0x11);
  Bytes whole = straddling + make_packet(3, 200, 0x22) + make_packet(40000, 5, 0x33);
  while (whole.size() < 3 * BLOCK) whole = whole + third_;
  ASSERT_TRUE(fixture::write_file(path_, whole));
  {
    dos::File file;
    ASSERT_TRUE(file.open(path_, dos::OpenMode::read_only));
    EXPECT_EQ(whole_packets_length(file), static_cast<long>(whole.size()));
  }
  const struct {
    const char* what;
    Bytes content;
    Bytes kept;
  } cases[] = {
      {"a packet cut short in the last block", whole + first_bytes(first_, 70), whole},
      {"zeros in a later block", whole + zeros(500) + first_, whole + first_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixture::write_file(path_, c.content));
    {
      dos::File file;
      ASSERT_TRUE(file.open(path_, dos::OpenMode::read_only));
      EXPECT_EQ(whole_packets_length(file), static_cast<long>(whole.size()));
    }
    dos::File file;
    testing::internal::CaptureStderr();
    const bool opened = open_packet_file(file, path_);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ASSERT_TRUE(append_packet(file, second_));
    file.close();
    EXPECT_EQ(file_bytes(path_), c.kept + second_);
  }
}

}  // namespace

}  // namespace packet
