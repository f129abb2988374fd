#pragma once
// The check of the network's files before they are sent: a node list that
// the nodes would misread is not sent unless the operator says so (the
// question in the menus, /U in a batch run); warnings are told and the send
// goes on.

#include <optional>
#include <string>

#include "netcheck/network_check.h"

namespace app {

struct Program;

// What the check let through.
struct SendCheck {
  bool send = true;
  // For the log of sends: the findings' count, and whether the files went
  // despite errors; empty when there was no finding.
  std::string note;
  std::size_t errors = 0;
};

// Checks the selected network's files before `send` ("the full update",
// "SUBS.LST"); shows what it found (standard error in a batch run, the
// screen in the menus) and asks in the menus whether to send despite errors.
SendCheck check_before_send(Program& program, const char* send);
// The same with the files the check reads, read already by a send that
// also sends them (nothing: the check finds nothing to say, as when it
// cannot read them).
SendCheck check_before_send(Program& program, const char* send,
                            const std::optional<netcheck::NetworkFiles>& files);
// The selected network's files as the check before a send reads them;
// nothing when the network is not WWIV-type (no check) or they cannot be
// read (what cannot be read is for the send itself to report).
std::optional<netcheck::NetworkFiles> read_files_to_check(const Program& program);

// The check of the selected network's files, as the sends make it; nothing
// when the network directory cannot be read.
std::optional<netcheck::Report> check_selected_network(Program& program);
// The check's result as the network information screen shows it: "no
// findings", "2 errors, 1 warning (kelcheck lists them)"; empty for a network
// that is not WWIV-type.
std::string files_check_text(Program& program);

}  // namespace app
