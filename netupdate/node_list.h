#pragma once
// What the update sender, the notice writer and the ping share: the node list
// of BBSDATA.NET, the reading of an information file, and the assembly of a
// packet in memory, so that each packet reaches its packet file with one write.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "packet/packet.h"
#include "platform/dos_file.h"
#include "records/network_records.h"
#include "records/record_file.h"

// A node list is counted by the 16-bit NetHeader.list_length: a node list file
// of more records is sent to its first 65,535 nodes.
constexpr std::size_t MAX_LISTED_NODES = 0xFFFF;

using NodeListFile = RecordFile<NodeRecord>;

// The whole records of a BBSDATA.NET of `length` bytes, at most
// MAX_LISTED_NODES; none for a length that could not be had (negative).
std::size_t listed_records(int64_t length);

// WWIV 5's node-list compiler writes BBSDATA.NET and BBSDATA.IND in rising
// node order over the old files without cutting them, so after the list
// shrank the last records of the old list follow the new ones. The number of
// entries before that stale tail: it begins at the first entry not greater
// than the one before it. 0 entries (an unreachable node in BBSDATA.IND)
// stand outside the order and end nothing.
std::size_t current_list_length(std::span<const uint16_t> nodes);

// The first `max` bytes of an open information file; nothing when it cannot
// be read.
std::optional<std::vector<uint8_t>> read_file_bytes(dos::File& file, std::size_t max);

// The calendar time as the 32-bit date of a NetHeader.
uint32_t packet_date();

// A header from the own node to user 1 of every listed node.
NetHeader make_net_header(uint16_t own_node, uint16_t main_type, uint16_t minor_type,
                          uint16_t list_length, uint32_t date, uint32_t length, uint16_t method);

void put_bytes(std::vector<uint8_t>& packet, const void* data, std::size_t count);
void put_node_list(std::vector<uint8_t>& packet, const std::vector<uint16_t>& nodes,
                   std::size_t count);

// One "." per node through the terminal.
void draw_node_dots(std::size_t count);
