#pragma once
// The full update as the NC menu and /F make it: the role, the check of the
// network's files, the send, and what it changed since the last full update
// that went whole (kel's copy of it in the data directory): one line after
// the send, in kel.log, and in the notice that goes with BBSLIST.NET. With
// /D only the files that differ from that copy go.

#include "netupdate/send_outcome.h"
#include "netupdate/send_view.h"

namespace app {

struct Program;

netupdate::SendOutcome send_checked_full_update(Program& program, netupdate::SendView& view);

}  // namespace app
