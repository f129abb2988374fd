#pragma once
// WWIV 5's JSON files: the system settings it keeps in config.json in the
// main directory (CONFIG.DAT there is only a legacy copy, written when the
// sysop leaves its configuration program's main menu, and may be stale or
// missing), and its networks in networks.json.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/network_records.h"

namespace records {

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

}  // namespace records
