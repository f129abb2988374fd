#pragma once
// The admission test of the coordinator functions: the selected network's
// type and the operator's roles in it.

#include <cstdint>
#include <string>

#include "netupdate/send_outcome.h"
#include "records/network_records.h"
#include "terminal/control_chars.h"

// The role that a coordinator function asks of the operator; `none` asks for
// none but still refuses on a network that is not of WWIV's type.
enum class Role { nc = 1, gc, ac, none };

constexpr auto WWIV_ONLY = in_color<6>("These options only work for WWIV type networks");

// True when admitted (nothing written); false when refused (the refusal shown,
// and a pause unless SET_EXPERT is among `flags`).
bool require_role(Role kind, const CurrentNetwork& net, uint16_t flags);
// The refusal that require_role shows for `kind` (with its colour codes), or
// nullptr when it admits.
const char* role_refusal(Role kind, const CurrentNetwork& net);
// A text without its colour codes: "\0036This is for network NCs only\0030"
// is "This is for network NCs only"; nullptr is the empty text.
std::string plain_text(const char* text);
// What a send that require_role refused reports: its refusal, plain.
SendOutcome refused_outcome(Role kind, const CurrentNetwork& net);
