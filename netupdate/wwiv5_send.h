#pragma once
// Sending in WWIV 5's form: each update (with its SSM notice) and each ping
// goes into a pending file of its own, to every reachable node but the own.

#include <cstdint>
#include <string>

#include "netupdate/node_list_cache.h"
#include "netupdate/send_outcome.h"
#include "records/network_records.h"

// One information file as a network-information packet; `minor_type` is the
// file's classic minor type (MINOR_BBSLIST ... MINOR_FBACKHDR). With
// SET_SEND_SSM among `flags` the notice goes into the same pending file.
SendOutcome send_net_info_file(const CurrentNetwork& net, uint16_t flags, const char* file_name,
                               uint16_t minor_type, NodeListCache& node_lists);

// The ping's packet in a pending file; in fast mode its node list comes from
// BBSDATA.IND. Skipped exactly when it ended before anything was shown: no
// node list, or no node to ping.
SendOutcome send_ping_in_pending_file(const CurrentNetwork& net, const std::string& directory,
                                      bool fast, NodeListCache& node_lists);
