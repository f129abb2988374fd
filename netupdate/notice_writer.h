#pragma once
// The SSM notice that goes with an update: a packet (NOTICE_MAIN_TYPE) with a
// short text for user 1 of every node that receives the update. The sender
// builds it with the update and writes it only once the update itself lies
// whole in its file: a notice never announces an update that was not sent.

#include <cstddef>
#include <string>

#include "netupdate/node_changes.h"
#include "records/network_records.h"

namespace netupdate {

// The longest text a notice carries.
constexpr std::size_t NOTICE_TEXT_MAX = 99;

// The notice's text for an update of `file_name` on the network, from the
// string file.
std::string notice_text(const records::CurrentNetwork& net, const char* file_name);

// `notice` followed by the nodes that the update changes, as many as fit in
// NOTICE_TEXT_MAX and then how many more: "...; added @8315 @8316, removed @63
// and 3 more". Without changes, `notice` as it stands.
std::string notice_with_changes(const std::string& notice, const NodeChanges& changes);

}  // namespace netupdate
