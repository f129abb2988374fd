/*
 * Decides whether the operator may run a coordinator function on a network, and words the refusal
 * if not. The network's type is tested before the roles, so even an NC is refused on a FidoNet
 * network.
 */
#include "netupdate/roles.h"

namespace netupdate {

using records::CurrentNetwork;
using records::NET_TYPE_FIDONET;

namespace {

constexpr char NC_ONLY[] = "This is for network NCs only";
constexpr char GC_ONLY[] = "This is for network GCs only";
constexpr char AC_ONLY[] = "This is for network ACs only";

// The refusal for a kind that the operator's roles do not admit, or nothing.
const char* refusal_for(Role kind, const CurrentNetwork& net) {
  // An NC is also admitted as GC and AC, but a GC is not admitted as AC. Role::none passes all
  // three tests.
  if (kind == Role::nc && !net.is_nc) return NC_ONLY;
  if (kind == Role::gc && !net.is_gc && !net.is_nc) return GC_ONLY;
  if (kind == Role::ac && !net.is_ac && !net.is_nc) return AC_ONLY;
  return nullptr;
}

}  // namespace

const char* role_refusal(Role kind, const CurrentNetwork& net) {
  return net.record.type == NET_TYPE_FIDONET ? WWIV_ONLY : refusal_for(kind, net);
}

SendOutcome refused_outcome(Role kind, const CurrentNetwork& net) {
  const char* refusal = role_refusal(kind, net);
  return refused_send(refusal != nullptr ? refusal : "");
}

}  // namespace netupdate
