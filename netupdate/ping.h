#pragma once
// Pings the selected network: one content-less packet to every node, in P4.NET.

#include <cstdint>
#include <string_view>

#include "netupdate/node_list_cache.h"
#include "netupdate/send_outcome.h"
#include "netupdate/send_view.h"
#include "packet/packet_file.h"
#include "records/network_records.h"

namespace netupdate {

// `flags` are the settings' SET_* bits: SET_SUPER_FAST, and SET_EXPERT for
// a refusal. `node_lists` holds the network's node list, and `packet_files`
// what is known of the packet files, between the operations of a run.
// Refused when the network is of a kind that has no ping (the refusal told
// to `view`). Skipped, with nothing sent, when the view answers its question
// about SUBS.INF with the end of the keys.
SendOutcome ping_network(const records::CurrentNetwork& net, uint16_t flags,
                         NodeListCache& node_lists, packet::PacketFileCache& packet_files,
                         SendView& view);
bool file_exists(std::string_view path);

}  // namespace netupdate
