#pragma once
// The log of the run's sends in the BBS's log directory.

#include "netupdate/send_outcome.h"

namespace app {

struct Program;

// Appends the line of `send` ("full update", "ping") on the selected network
// to kel.log. A log that cannot be written is said once a run on the screen;
// the sends go on all the same.
void log_send(Program& program, const char* send, const netupdate::SendOutcome& outcome);

}  // namespace app
