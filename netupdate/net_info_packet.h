#pragma once
// The packets kel sends in WWIV 5's form: network-information packets that
// carry a whole file, the SSM notice that goes with one, and the ping; and
// the node list they go to, which leaves out what WWIV 5's router would only
// file in dead.net or local.net.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "packet/packet.h"
#include "records/network_records.h"

// The node numbers of the records in file order, without the own node, the
// nodes marked unreachable (NODE_UNREACHABLE in NodeRecord.forward_to) and
// 0 entries.
std::vector<uint16_t> reachable_nodes(std::span<const NodeRecord> records, uint16_t own_node);
// The same for the entries of BBSDATA.IND, which holds 0 for an unreachable node.
std::vector<uint16_t> reachable_index_entries(const std::vector<uint16_t>& index,
                                              uint16_t own_node);

// The network-information minor type and, for a named file, the name that
// carries a file sent with the classic minor type `minor_type`; nothing for
// a minor type that has no WWIV 5 form. The files that only WWIV 5's form
// carries (NET_INFO_CATEG, NET_INFO_BINKP) are sent with their own minor type.
struct NetInfoKind {
  uint16_t minor_type;
  const char* file_name;  // nullptr unless minor_type is NET_INFO_FILE
};
std::optional<NetInfoKind> net_info_kind(uint16_t minor_type);

// The text of a named-file packet: flags word, name, NUL, content.
std::vector<uint8_t> named_file_text(std::string_view name, uint16_t flags,
                                     const std::vector<uint8_t>& content);

// A whole packet: header to user 1 of the nodes, node list, text.
std::vector<uint8_t> build_listed_packet(uint16_t own_node, uint16_t main_type, uint16_t minor_type,
                                         const std::vector<uint16_t>& nodes,
                                         const std::vector<uint8_t>& text, uint32_t date);
