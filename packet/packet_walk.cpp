/*
 * Reads packet files through one cached block and steps over packets by the lengths in their
 * headers. The walker takes headers and bodies from the shared block reader, which reads again
 * only when the bytes asked for are not in its block. A step moves the walk on only after its
 * checks pass.
 */
#include "packet/packet_walk.h"

#include <algorithm>

namespace packet {

void PacketBlocks::read_block(long offset, long wanted) {
  // With 30000 bytes left and 24 wanted, this gives 30000, not 65536; at or past the end it is
  // zero or negative and nothing is read.
  const long length = std::min<long>(std::max(PACKET_BLOCK_SIZE, wanted), end_ - offset);
  if (block_.size() < static_cast<std::size_t>(std::max<long>(length, 0)))
    block_.resize(static_cast<std::size_t>(length));
  const long got =
      length > 0 ? file_.read_at(offset, block_.data(), static_cast<std::size_t>(length)) : 0;
  if (got < 0) failed_ = true;
  block_start_ = offset;
  block_length_ = std::max<long>(got, 0);
}

long PacketBlocks::first_nonzero(long offset) {
  while (offset < end_ && !failed_) {
    const std::string_view bytes = bytes_at(offset, 1);
    if (bytes.empty()) break;
    const std::size_t at = bytes.find_first_not_of('\0');
    if (at != std::string_view::npos) return offset + static_cast<long>(at);
    offset += static_cast<long>(bytes.size());
  }
  return end_;
}

PacketStep PacketWalker::next() {
  offset_ = at_;
  header_ = NetHeader{};
  const long left = blocks_.end() - at_;
  if (left <= 0) return PacketStep::end;
  if (left < NET_HEADER_SIZE) return PacketStep::header_cut;
  if (!blocks_.header_at(at_, header_)) return PacketStep::unreadable;
  if (is_damaged_header(header_)) return PacketStep::damaged;
  if (packet_size(header_) > left) return PacketStep::past_end;
  // The size is at most `left` here, so it fits a long.
  at_ += static_cast<long>(packet_size(header_));
  return PacketStep::whole;
}

std::string_view PacketWalker::body() {
  const long length = static_cast<long>(packet_size(header_)) - NET_HEADER_SIZE;
  return blocks_.bytes_at(offset_ + NET_HEADER_SIZE, length).substr(0, length);
}

}  // namespace packet
