#pragma once
// The admission test of the coordinator functions: the selected network's
// type and the operator's roles in it.

#include <cstdint>
#include <string>

#include "netupdate/send_outcome.h"
#include "records/network_records.h"

namespace netupdate {

// The role that a coordinator function asks of the operator; `none` asks for
// none but still refuses on a network that is not of WWIV's type.
enum class Role { nc = 1, gc, ac, none };

// The refusals are plain texts; the program gives them their colour.
constexpr char WWIV_ONLY[] = "These options only work for WWIV type networks";

// The refusal of `kind` on `net`, or nullptr when the operator is admitted.
const char* role_refusal(Role kind, const records::CurrentNetwork& net);
// What a send that the role test refused reports: its refusal.
SendOutcome refused_outcome(Role kind, const records::CurrentNetwork& net);

}  // namespace netupdate
