#pragma once
// Pings the selected network: one content-less packet to every node, in P4.NET.

#include <cstdint>
#include <string_view>

#include "records/network_records.h"

// `flags` are the settings' SET_* bits: SET_SUPER_FAST, and SET_EXPERT for
// a refusal.
void ping_network(const CurrentNetwork& net, uint16_t flags);
bool file_exists(std::string_view path);
