#pragma once
// The selected network and the operator's roles in it, selecting and cycling
// through the networks of NETWORKS.DAT (or WWIV 5's networks.json), and the
// action dispatcher.

#include <cstdint>
#include <vector>

#include "netupdate/node_list_cache.h"
#include "netupdate/roles.h"
#include "netupdate/send_outcome.h"
#include "netupdate/send_view.h"
#include "records/network_records.h"

namespace app {

// What the menus and the batch switches ask of the network.
enum class Action { ping = 1, send_full, send_subs, next_net, prev_net, send_fback };

struct Program;

void select_network(Program& program, int16_t n);
// The record of `net`'s BBSDATA.NET at the position of `node`'s first entry
// in the index; all zero when there is none.
records::NodeRecord find_own_node(const records::CurrentNetwork& net,
                                  const std::vector<uint16_t>& index, uint16_t node);
void next_network(Program& program);
void previous_network(Program& program);
// True when the operator's roles in the selected network admit `kind`
// (nothing written); false when refused (the refusal shown, and a pause
// unless the operator is an expert).
bool require_role(Program& program, netupdate::Role kind);
// Runs the action, its progress and questions told to `view`; a send or a
// ping is written into the log of sends, and what it did comes back (a change
// of network is skipped: nothing sent).
netupdate::SendOutcome run_action(Program& program, Action action, netupdate::SendView& view);

}  // namespace app
