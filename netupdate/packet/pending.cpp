// Placeholders until the packet files land; the file goes away then.
#include "netupdate/packet/packet_file.h"
bool open_packet_file(dos::File&, std::string_view) { return false; }
long whole_packets_length(dos::File&) { return 0; }
bool append_packet(dos::File&, const std::vector<uint8_t>&) { return false; }
