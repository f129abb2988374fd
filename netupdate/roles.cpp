#include "netupdate/roles.h"

#include "records/settings_record.h"
#include "terminal/terminal.h"

namespace {

void refuse(const char* message, uint16_t flags) {
  terminal.new_lines(1);
  terminal.write_centered(message);
  if (flags & SET_EXPERT) return;
  terminal.new_lines(1);
  terminal.pause_prompt();
}

// The refusal for a kind that the operator's roles do not admit, or nothing.
const char* refusal_for(int kind, const CurrentNetwork& net) {
  if (kind == ROLE_NC && !net.is_nc) return "\0036This is for network NCs only\0030";
  if (kind == ROLE_GC && !net.is_gc && !net.is_nc) return "\0036This is for network GCs only\0030";
  if (kind == ROLE_AC && !net.is_ac && !net.is_nc) return "\0036This is for network ACs only\0030";
  return nullptr;
}

}  // namespace

int require_role(int kind, const CurrentNetwork& net, uint16_t flags) {
  const char* message = net.record.type == NET_TYPE_FIDONET
                            ? "\0036These options only work for WWIV type networks\0030"
                            : refusal_for(kind, net);
  if (message == nullptr) return 1;
  refuse(message, flags);
  return 0;
}
