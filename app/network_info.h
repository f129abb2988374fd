#pragma once
// The network information screen: what is known of the selected network and
// of this node's place in it.

#include <string>

#include "records/network_records.h"

namespace app {

// Writes the screen's lines and returns; reads no key. `files_check` is what
// the check of the network's files found ("no findings", "2 errors, 1
// warning"), shown for a WWIV-type network; empty, no line.
void show_network_info(const records::CurrentNetwork& net, const std::string& files_check = {});

}  // namespace app
