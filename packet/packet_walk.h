#pragma once
// The one walker of packet files: it reads a file packet by packet by the
// lengths in each header, as the network software does, through blocks of at
// least 64 KB, so that a walk takes one read for every block of headers and
// bodies rather than one for each packet. kelpkt lists and checks files with
// it; the packet files' repair and append check walk their headers with it.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "packet/packet.h"
#include "platform/dos_file.h"

namespace packet {

// The least a read of a packet file takes in.
constexpr long PACKET_BLOCK_SIZE = 65536;

// Header, node list and content; in 64 bits (a long has 32 on Windows), as
// a damaged header may claim up to 4 GB of content.
constexpr long long packet_size(const NetHeader& header) {
  return NET_HEADER_SIZE + 2LL * header.list_length + static_cast<long long>(header.length);
}

// A packet file's bytes up to `end`, read a block at a time with positioned
// reads: every header and body that lies in the block is taken from it.
class PacketBlocks {
 public:
  PacketBlocks(dos::File& file, long end) : file_(file), end_(end) {}
  PacketBlocks(const PacketBlocks&) = delete;
  PacketBlocks& operator=(const PacketBlocks&) = delete;

  long end() const { return end_; }
  // True once a read has failed.
  bool failed() const { return failed_; }

  // The bytes from `offset` on that the block holds, reading a new block
  // there when this one does not hold `wanted` of them; at least `wanted`
  // unless the file ends (or a read fails) first. Valid until the next call.
  std::string_view bytes_at(long offset, long wanted) {
    if (offset < block_start_ || offset + wanted > block_start_ + block_length_)
      read_block(offset, wanted);
    const long at = offset - block_start_;
    return {block_.data() + at, static_cast<std::size_t>(block_length_ - at)};
  }

  // The header at `offset`; false when the file holds no whole header there.
  bool header_at(long offset, NetHeader& header) {
    const std::string_view bytes = bytes_at(offset, NET_HEADER_SIZE);
    if (bytes.size() < sizeof header) return false;
    std::memcpy(&header, bytes.data(), sizeof header);
    return true;
  }

  // The first byte from `offset` on that is not zero, or the end.
  long first_nonzero(long offset);

 private:
  // A new block from `offset` on, of `wanted` bytes or PACKET_BLOCK_SIZE,
  // whichever is more, as far as the file reaches.
  void read_block(long offset, long wanted);

  dos::File& file_;
  long end_;
  std::vector<char> block_;
  long block_start_ = 0;
  long block_length_ = 0;
  bool failed_ = false;
};

// What the walk found at its place.
enum class PacketStep {
  whole,       // a whole packet, stepped over
  end,         // the end of the file
  header_cut,  // fewer bytes than a header are left
  unreadable,  // the header cannot be read
  damaged,     // a header of main type 0 (is_damaged_header)
  past_end,    // the packet's lengths run past the end of the file
};

// Walks packets from `start` on; it stays at the first place that holds no
// whole packet.
class PacketWalker {
 public:
  PacketWalker(PacketBlocks& blocks, long start = 0) : blocks_(blocks), at_(start) {}

  // Looks at the packet where the walk stands and steps over it when it is
  // whole. Its header, offset and size stay for header(), offset() and
  // size() when there is one.
  PacketStep next();

  // Where the walk stands: after the last whole packet.
  long at() const { return at_; }
  // The packet last looked at.
  long offset() const { return offset_; }
  const NetHeader& header() const { return header_; }
  long long size() const { return packet_size(header_); }
  // The node list and content of the whole packet last stepped over, from
  // the block; shorter when they cannot be read. Valid until the next call.
  std::string_view body();

 private:
  PacketBlocks& blocks_;
  long at_;
  long offset_ = 0;
  NetHeader header_{};
};

}  // namespace packet
