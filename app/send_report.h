#pragma once
// What the sends tell beyond their dots: a line that says what did not go and
// why, or what changed, on the screen and, in a batch run, on standard error;
// and the line of each send in the log of sends, kel.log.

#include <string>

#include "netupdate/send_outcome.h"

namespace app {

struct Program;

// A line in the colour of a refusal on the screen; in a batch run the same
// words on standard error too.
void tell_problem(const Program& program, const std::string& text);
// A failed send or ping: what did not go and why, each cause once. Nothing
// for any other outcome (a refusal has said itself).
void tell_failure(const Program& program, const netupdate::SendOutcome& outcome);
// A plain line on the screen.
void tell_line(const std::string& text);
// Writes the send's line into kel.log; a log that cannot be written is said
// once a run.
void log_send(Program& program, const char* send, const netupdate::SendOutcome& outcome);

}  // namespace app
