/*
 * Decides whether the operator may use a function on the selected network and supplies the refusal
 * when not. The network's type is tested before the roles, and a null message means admitted.
 * require_role shows the coloured message, whereas refused_outcome strips its colour codes for the
 * report.
 */
#include "netupdate/roles.h"

#include "records/settings_record.h"
#include "terminal/control_chars.h"
#include "terminal/terminal.h"

namespace {

constexpr auto NC_ONLY = in_color<6>("This is for network NCs only");
constexpr auto GC_ONLY = in_color<6>("This is for network GCs only");
constexpr auto AC_ONLY = in_color<6>("This is for network ACs only");

// The refusal for a kind that the operator's roles do not admit, or nothing.
const char* refusal_for(Role kind, const CurrentNetwork& net) {
  if (kind == Role::nc && !net.is_nc) return NC_ONLY.data();
  // An NC passes the GC and AC tests too, but a GC or AC does not stand in for another role.
  if (kind == Role::gc && !net.is_gc && !net.is_nc) return GC_ONLY.data();
  if (kind == Role::ac && !net.is_ac && !net.is_nc) return AC_ONLY.data();
  return nullptr;
}

}  // namespace

const char* role_refusal(Role kind, const CurrentNetwork& net) {
  return net.record.type == NET_TYPE_FIDONET ? WWIV_ONLY.data() : refusal_for(kind, net);
}

std::string plain_text(const char* text) {
  std::string plain;
  for (; text != nullptr && *text != '\0'; ++text) {
    // A code as the last character has no digit after it; without the test of text[1] the loop
    // would step past the terminating zero.
    if (static_cast<uint8_t>(*text) != COLOR_CODE) {
      plain += *text;
    } else if (text[1] != '\0') {
      ++text;  // the colour code's digit
    }
  }
  return plain;
}

bool require_role(Role kind, const CurrentNetwork& net, uint16_t flags) {
  const char* message = role_refusal(kind, net);
  if (message == nullptr) return true;
  refuse(message, (flags & SET_EXPERT) != 0);
  return false;
}

SendOutcome refused_outcome(Role kind, const CurrentNetwork& net) {
  return refused_send(plain_text(role_refusal(kind, net)));
}
