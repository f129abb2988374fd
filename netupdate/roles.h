#pragma once
// The admission test of the coordinator functions: the selected network's
// type and the operator's roles in it.

#include <cstdint>
#include <string>

#include "records/network_records.h"
#include "terminal/control_chars.h"

constexpr int ROLE_NC = 1;
constexpr int ROLE_GC = 2;
constexpr int ROLE_AC = 3;
constexpr int ROLE_NONE = 4;

constexpr auto WWIV_ONLY = in_color<6>("These options only work for WWIV type networks");

// 1 when admitted (nothing written), 0 when refused (the refusal shown, and
// a pause unless SET_EXPERT is among `flags`).
int require_role(int kind, const CurrentNetwork& net, uint16_t flags);
// The refusal that require_role shows for `kind` (with its colour codes), or
// nullptr when it admits.
const char* role_refusal(int kind, const CurrentNetwork& net);
// A text without its colour codes: "\0036This is for network NCs only\0030"
// is "This is for network NCs only"; nullptr is the empty text.
std::string plain_text(const char* text);
