#pragma once
// WWIV 5: how kel tells a WWIV 5 BBS from a WWIV 4 one, the system settings
// WWIV 5 keeps in config.json in the main directory (CONFIG.DAT there is only
// a legacy copy, written when the sysop leaves its configuration program's
// main menu, and may be stale or missing), and the choice of packet form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/bbs_records.h"
#include "records/network_records.h"

// The network software's versions are two-digit numbers, WWIV 5's from
// NET51 on; a larger number in STATUS.DAT is damage, not a version.
constexpr uint16_t WWIV5_FIRST_NET_VERSION = 51;
constexpr uint16_t LAST_NET_VERSION = 99;
bool is_wwiv5_net_version(uint16_t net_version);

// What kel reads of config.json: config.datadir, config.gfilesdir and
// config.userreclen, each when present with a usable value, and
// config.logdir, where WWIV 5's programs write their logs.
struct Wwiv5Settings {
  std::optional<std::string> data_dir;
  std::optional<std::string> gfiles_dir;
  std::optional<int16_t> user_record_length;
  std::optional<std::string> log_dir;

  bool complete() const { return data_dir && gfiles_dir && user_record_length; }
};

// The settings in the text of a config.json; nothing when it is not JSON
// holding an object "config".
std::optional<Wwiv5Settings> parse_config_json(std::string_view text);
// config.json in the current directory, matched without regard to case and
// looked up once: whether an entry that is not a directory stands there, and
// the settings when it is one that parses.
struct ConfigJson {
  bool exists = false;
  std::optional<Wwiv5Settings> settings;
};
ConfigJson read_config_json();

// The networks as WWIV 5 keeps them in networks.json in the data directory
// (read by it before NETWORKS.DAT): the "networks" array, each entry with
// "name", "dir" (relative to the main directory, or absolute; kept as
// stored), "sysnum" (the own node) and "type", a word: "wwivnet" a WWIV-type
// network, "ftn" (or "fido", as WWIV 5 writes it) a Fidonet-type one, any
// other a network of neither kind. Each entry becomes the NetworkRecord that
// NETWORKS.DAT would hold for it, at most INT16_MAX of them; `fault` says what
// makes the text unusable (then there are no networks).
struct NetworksJson {
  std::vector<NetworkRecord> networks;
  std::string fault;  // empty when the text is usable
};
NetworksJson parse_networks_json(std::string_view text);
// networks.json in the data directory `data_dir`, matched without regard to
// case: nothing when it is not there; a fault when it cannot be read.
std::optional<NetworksJson> read_networks_json(const std::string& data_dir);

// CONFIG.DAT as WWIV 5 writes it begins with "WWIV" and a NUL.
bool has_wwiv5_signature(const BbsConfig& config);

// The value of KEL_NET_FORMAT: unset (or empty) leaves the form to the BBS.
enum class NetFormatChoice { from_bbs, net3x, wwiv5, invalid };
NetFormatChoice net_format_choice(const char* value);
// Checks KEL_NET_FORMAT before anything is read: on a value other than the
// two, one line on standard error and false.
bool net_format_variable_valid();
// The packet form for a BBS of this kind, unless KEL_NET_FORMAT chooses.
PacketForm chosen_packet_form(bool wwiv5);
