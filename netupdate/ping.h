#pragma once
// Pings the selected network: one content-less packet to every node, in P4.NET.

#include <string_view>

void ping_network();
bool file_exists(std::string_view path);
