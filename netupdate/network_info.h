#pragma once
// The network information screen: what is known of the selected network and
// of this node's place in it.

#include "records/network_records.h"

// Writes the screen's lines and returns; reads no key.
void show_network_info(const CurrentNetwork& net);
