#pragma once
// WWIV 5: how kel tells a WWIV 5 BBS from a WWIV 4 one and the choice of
// packet form. The reading of its config.json and networks.json is in
// records/wwiv5_json.h.

#include <cstdint>

#include "records/bbs_records.h"
#include "records/network_records.h"

namespace app {

// The network software's versions are two-digit numbers, WWIV 5's from
// NET51 on; a larger number in STATUS.DAT is damage, not a version.
constexpr uint16_t WWIV5_FIRST_NET_VERSION = 51;
constexpr uint16_t LAST_NET_VERSION = 99;
bool is_wwiv5_net_version(uint16_t net_version);

// CONFIG.DAT as WWIV 5 writes it begins with "WWIV" and a NUL.
bool has_wwiv5_signature(const records::BbsConfig& config);

// The value of KEL_NET_FORMAT: unset (or empty) leaves the form to the BBS.
enum class NetFormatChoice { from_bbs, net3x, wwiv5, invalid };
NetFormatChoice net_format_choice(const char* value);
// Checks KEL_NET_FORMAT before anything is read: on a value other than the
// two, one line on standard error and false.
bool net_format_variable_valid();
// The packet form for a BBS of this kind, unless KEL_NET_FORMAT chooses.
records::PacketForm chosen_packet_form(bool wwiv5);

}  // namespace app
