#pragma once
// Packet files (P2.NET, P4.NET, P7.NET) are shared with the network software,
// which reads them packet by packet by each header's lengths: a packet must
// go in whole or not at all.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"

// Opens a packet file for reading and writing, created when missing, never
// truncated. When the file ends inside a packet (a run killed while it
// appended), that cut-short packet is cut off first, with one line on
// standard error. Only a tail kel itself could have left is cut: one shorter
// than a header, or a header of kel's own kinds of packet claiming no more
// than kel writes. False when the file cannot be opened, or when it ends in
// anything else or cannot be cut (the file is then left closed and unchanged).
bool open_packet_file(dos::File& file, std::string_view dos_path);

// The length of the whole packets at the start of the file (walking the
// headers by their lengths), or -1 when the file cannot be read.
long whole_packets_length(dos::File& file);

// Appends one whole packet with one write at the end of the file. When the
// write fails or comes back short, the file is cut back to the length it had
// before, and the result is false.
bool append_packet(dos::File& file, const std::vector<uint8_t>& packet);
