// WWIV 5's kind of BBS and the choice of packet form.
#include "app/wwiv5_config.h"

#include <cstdlib>
#include <cstring>

#include "platform/error_line.h"

namespace app {

using records::BbsConfig;
using records::PacketForm;

// Settles the packet form: KEL_NET_FORMAT decides when it holds one of its two values, otherwise
// the caller's flag for the kind of BBS does. The variable is read afresh at each call, so a
// change takes effect at the next one.
bool is_wwiv5_net_version(uint16_t net_version) {
  return net_version >= WWIV5_FIRST_NET_VERSION && net_version <= LAST_NET_VERSION;
}

bool has_wwiv5_signature(const BbsConfig& config) {
  // Five bytes are compared, so the NUL counts too: "WWIVX" does not match.
  return std::memcmp(config.reserved_0, "WWIV\0", 5) == 0;
}

NetFormatChoice net_format_choice(const char* value) {
  if (value == nullptr || *value == '\0') return NetFormatChoice::from_bbs;
  if (std::strcmp(value, "net3x") == 0) return NetFormatChoice::net3x;
  if (std::strcmp(value, "wwiv5") == 0) return NetFormatChoice::wwiv5;
  return NetFormatChoice::invalid;
}

bool net_format_variable_valid() {
  if (net_format_choice(std::getenv("KEL_NET_FORMAT")) != NetFormatChoice::invalid) return true;
  error_line::write_error_line("kel: KEL_NET_FORMAT must be net3x or wwiv5\n");
  return false;
}

PacketForm chosen_packet_form(bool wwiv5) {
  switch (net_format_choice(std::getenv("KEL_NET_FORMAT"))) {
    case NetFormatChoice::net3x:
      return PacketForm::net3x;
    case NetFormatChoice::wwiv5:
      return PacketForm::wwiv5;
    case NetFormatChoice::from_bbs:
    // A bad value falls back to the kind of BBS without a word; net_format_variable_valid is what
    // reports it.
    case NetFormatChoice::invalid:
      break;
  }
  return wwiv5 ? PacketForm::wwiv5 : PacketForm::net3x;
}

}  // namespace app
