#pragma once
// The SSM notice that goes with an update: a packet (NOTICE_MAIN_TYPE) with a
// short text for user 1 of every node that receives the update. The sender
// builds it with the update and writes it only once the update itself lies
// whole in its file: a notice never announces an update that was not sent.

#include <string>

#include "records/network_records.h"

// The notice's text for an update of `file_name` on the network, from the
// string file.
std::string notice_text(const CurrentNetwork& net, const char* file_name);
