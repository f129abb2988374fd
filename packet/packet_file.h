#pragma once
// Packet files (P2.NET, P4.NET, P7.NET) are shared with the network software,
// which reads them packet by packet by each header's lengths: a packet must
// go in whole or not at all.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"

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
// unchanged).
bool open_packet_file(dos::File& file, std::string_view dos_path);

// The length of the whole packets at the start of the file (walking the
// headers by their lengths, up to the first damaged header), or -1 when the
// file cannot be read.
long whole_packets_length(dos::File& file);

// Appends one whole packet with one write at the end of the file. When the
// write fails or comes back short, the file is cut back to the length it had
// before, and the result is false.
bool append_packet(dos::File& file, const std::vector<uint8_t>& packet);
