#pragma once
// The reading of a network's node lists, BBSDATA.NET and BBSDATA.IND: the one
// place that opens them, for the selection of a network (the own node's
// record), the check before a send, the update sender and the ping (which
// nodes a packet goes to). The whole records of BBSDATA.NET are read once
// per run by NodeListCache (node_list_cache.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "packet/packet.h"
#include "records/network_records.h"
#include "records/record_file.h"

namespace netupdate {

using NodeListFile = records::RecordFile<records::NodeRecord>;
using NodeIndexFile = records::RecordFile<uint16_t>;

// Opens the network directory `directory`'s BBSDATA.NET; false when it cannot.
bool open_node_list(NodeListFile& file, const std::string& directory);
// Record n of BBSDATA.NET whole; nothing when it cannot be had.
std::optional<records::NodeRecord> read_node_record(const std::string& directory, std::size_t n);
// The whole of BBSDATA.IND, whatever its size; nothing when it cannot be
// opened.
std::optional<std::vector<uint16_t>> read_node_index(const std::string& directory);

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

// WWIV 5's form leaves out what its router would only file in dead.net or
// local.net. The node numbers of the records in file order, without the own
// node, the nodes marked unreachable (NODE_UNREACHABLE in
// NodeRecord.forward_to) and 0 entries.
std::vector<uint16_t> reachable_nodes(std::span<const records::NodeRecord> records,
                                      uint16_t own_node);
// The same for the entries of BBSDATA.IND, which holds 0 for an unreachable node.
std::vector<uint16_t> reachable_index_entries(const std::vector<uint16_t>& index,
                                              uint16_t own_node);

// The reachable entries of BBSDATA.IND up to its stale tail; nothing when it
// is empty or cannot be read whole.
std::optional<std::vector<uint16_t>> read_reachable_index_entries(const std::string& directory,
                                                                  uint16_t own_node);
// BBSDATA.IND's entries, when it holds exactly `list_length` of them.
std::optional<std::vector<uint16_t>> read_matching_index(const std::string& directory,
                                                         std::size_t list_length);

}  // namespace netupdate
