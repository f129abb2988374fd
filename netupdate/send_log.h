#pragma once
// The log of sends, kel.log: one line per send or ping, so that a run from
// cron leaves a record of what went out. Each line is appended with one write
// (so the lines of two runs never mix) and the file is never read.

#include <ctime>
#include <string>
#include <string_view>

#include "netupdate/send_outcome.h"

namespace netupdate {

constexpr char SEND_LOG_NAME[] = "kel.log";

// The line for a send (ending in a line feed): the local date and time in
// ISO form, the network, the send ("full update", "ping"), then what became
// of it, for example
//   2026-12-25T03:15:02 WWIVnet full update: sent BBSLIST.NET CONNECT.NET to 4 nodes, 1386 bytes
// then what the check before it found and what changed since the last full
// update, each after a semicolon.
// Control characters of a damaged network name show as '?', and no name
// at all (no network) as '-'.
std::string send_log_line(const std::tm& local_time, std::string_view network,
                          std::string_view send, const SendOutcome& outcome);

// The local time now, read once for a line.
std::tm local_time_now();

// Appends `line` to kel.log in `directory` (a DOS prefix), created when
// missing; false when it cannot be opened or the write does not go whole.
bool append_send_log(const std::string& directory, std::string_view line);

}  // namespace netupdate
