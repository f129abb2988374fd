#pragma once
// Packet files (P2.NET, P4.NET, P7.NET) are shared with the network software,
// which reads them packet by packet by each header's lengths: a packet must
// go in whole or not at all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packet/packet.h"
#include "platform/dos_file.h"

namespace packet {

// The packet files a run has made sure of: walked when opened, or left
// ending behind a packet of its own. One opened again with the same identity
// and still with that packet's header where it was written holds whole
// packets only and is not walked again; a change by anyone else shows in its
// identity or in that header, even one made within the file times' grain.
// The program's state holds one for the run and hands it to every open and
// append of a packet file.
class PacketFileCache {
 public:
  // The file is as this run made sure of it; with `needs_own_last_packet`,
  // only when it ends behind a packet that this run appended.
  bool is_known_whole(dos::File& file, bool needs_own_last_packet);
  void forget(dos::File& file);
  // The file, as it is now, holds whole packets only; the last of them, this
  // run's own, starts at `last_start` (-1: none appended).
  void note(dos::File& file, long last_start, const NetHeader& last_header);

 private:
  struct KnownWhole {
    std::string host_path;
    dos::FileIdentity identity;
    long last_start = -1;
    NetHeader last_header{};
  };
  static constexpr std::size_t KEPT = 8;

  std::vector<KnownWhole>::iterator entry(const std::string& host_path);

  std::vector<KnownWhole> known_;
};

// Opens a packet file for reading and writing, created when missing, never
// truncated. A file that holds anything but whole packets is repaired first,
// with one line on standard error: a header of main type 0 (which no writer
// writes; the zeros of an append lost in a power failure have it) is damage,
// and the walk goes on where whole packets start again after those zeros. A
// file that ends inside a packet is cut back to its whole packets; one with
// whole packets after damage is rewritten to hold exactly its whole packets,
// in order, through a new file beside it that is put on the disk and renamed
// over the old one. Only a tail kel itself could have left goes: zeros, one
// shorter than a header, or a header of kel's own kinds of packet claiming no
// more than kel writes. False when the file cannot be opened, or when it ends
// in anything else or cannot be repaired (the file is then left closed and
// unchanged). A file that `known` holds as whole is not walked again.
bool open_packet_file(dos::File& file, std::string_view dos_path, PacketFileCache& known);
// The same with no memory of earlier opens: the file is walked every time.
bool open_packet_file(dos::File& file, std::string_view dos_path);

// The length of the whole packets at the start of the file (walking the
// headers by their lengths, up to the first damaged header), or -1 when the
// file cannot be read.
long whole_packets_length(dos::File& file);

// Appends one whole packet with one write at the end of the file. When the
// write fails or comes back short, the file is cut back to the length it had
// before, and the result is false. `known` learns what the file holds after it.
bool append_packet(dos::File& file, const std::vector<uint8_t>& packet, PacketFileCache& known);
bool append_packet(dos::File& file, const std::vector<uint8_t>& packet);

}  // namespace packet
