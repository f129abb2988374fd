#pragma once
// The start-up reading of the BBS's files, step by step, each step returning
// what it found instead of printing and ending the program: for driving the
// readers with hostile files (fuzz/). load_configuration's own steps keep
// their messages and exits.

#include <cstdint>

#include "app/network.h"

// CONFIG.DAT from the current directory into bbs_config; false when it
// cannot be opened.
bool read_bbs_config_file();
// True when STATUS.DAT in the data directory names BBS or network software
// too old to run with; false as well when there is no STATUS.DAT.
bool bbs_software_too_old();
// The networks of NETWORKS.DAT in the data directory (at most INT16_MAX),
// with the first one's record in `first`; 0 when it cannot be opened.
int16_t count_network_records(NetworkRecord& first);
