// Start-up: the BBS's config.json (WWIV 5) or CONFIG.DAT, STATUS.DAT,
// NETWORKS.DAT and USER.LST, and kel's own resource files in the gfiles
// directory.

#include "app/startup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "app/network.h"
#include "app/program.h"
#include "app/settings.h"
#include "app/wwiv5_config.h"
#include "platform/display.h"
#include "platform/dos_file.h"
#include "records/bbs_path.h"
#include "records/record_file.h"
#include "records/wwiv5_json.h"
#include "resources/screens.h"
#include "resources/string_file.h"
#include "terminal/load_colors.h"
#include "terminal/terminal.h"

namespace app {

using records::bbs_path;
using records::BbsConfig;
using records::BbsStatus;
using records::ConfigJson;
using records::CurrentNetwork;
using records::field_text;
using records::MIN_BBS_VERSION;
using records::MIN_NET_VERSION;
using records::NetworkRecord;
using records::NetworksJson;
using records::read_config_json;
using records::read_networks_json;
using records::RecordFile;
using records::SET_OWN_COLORS;
using records::SYSOP_USER_NUMBER;
using records::UserRecord;
using records::Wwiv5Settings;
using resources::build_section_index;
using resources::SectionIndexResult;
using resources::string_file;
using term::load_colors;
using term::terminal;

namespace {

// What start-up found of the BBS's own settings files.
struct SystemFiles {
  bool config_json = false;
  bool config_dat = false;
};

// config.json first; CONFIG.DAT for what it lacks, and not read at all when
// config.json gives everything (its copy may be stale). Nothing when neither
// gives the settings (said on the console).
std::optional<SystemFiles> read_system_settings(Program& program) {
  Wwiv5Settings& json_settings = program.json_settings;
  const ConfigJson config_json = read_config_json();
  json_settings = config_json.settings.value_or(Wwiv5Settings{});
  const bool config_dat = !json_settings.complete() && read_bbs_config_file(program.bbs_config);
  if (!json_settings.complete() && !config_dat) {
    display::console_write("CONFIG.DAT NOT FOUND.\n");
    display::console_write("KEL Must be run in the main bbs directory.\n");
    return std::nullopt;
  }
  if (json_settings.user_record_length)
    program.bbs_config.user_record_length = *json_settings.user_record_length;
  return SystemFiles{config_json.exists, config_dat};
}

bool wwiv5_settings_files(const Program& program, const SystemFiles& found) {
  return found.config_json || (found.config_dat && has_wwiv5_signature(program.bbs_config));
}

// Without STATUS.DAT there is nothing to test, and loading goes on. WWIV 5
// is newer than both, also while its STATUS.DAT still holds zeros. True when
// refused (said on the console).
bool refuse_old_software(const Program& program, bool status_read, const BbsStatus& status) {
  if (program.wwiv5_bbs || !status_read || !software_too_old(status)) return false;
  display::console_write("KEL Needs WWIV 4.22+ and NET31+ to run");
  return true;
}

// On WWIV 5, the networks of networks.json when it is there and usable; a
// fault is said in one line, and NETWORKS.DAT is read as on WWIV 4.
void read_json_networks(Program& program) {
  std::optional<std::vector<NetworkRecord>>& json_networks = program.json_networks;
  json_networks.reset();
  if (!program.wwiv5_bbs) return;
  std::optional<NetworksJson> found = read_networks_json(data_dir(program));
  if (!found) return;
  if (found->fault.empty()) {
    json_networks = std::move(found->networks);
    return;
  }
  const auto path = bbs_path(data_dir(program), "networks.json");
  const auto host = path ? dos::resolve_path(*path) : std::nullopt;
  display::console_write(host.value_or("networks.json") + ": " + found->fault +
                         "; the networks are read from NETWORKS.DAT\n");
}

void count_networks(Program& program) {
  CurrentNetwork& net = program.current_network;
  net.index = 0;
  read_json_networks(program);
  if (program.json_networks) {
    net.count = static_cast<int16_t>(program.json_networks->size());
    if (net.count != 0) net.record = program.json_networks->front();
  } else {
    net.count = count_network_records(program, net.record);
  }
  if (net.count == 0)
    display::console_write("I'm sorry, but you need at least one network to use this program.\n");
}

// False when KEL.STR cannot be opened (said on the console).
bool open_string_file(const Program& program) {
  const std::string gfiles = gfiles_dir(program);
  if (bbs_path(gfiles, "KEL.STR") && string_file.open(0, gfiles.c_str(), "KEL.STR")) return true;
  display::console_write("WARNING KEL.STR IS MISSING PLEASE CHECK THAT THIS FILE\n");
  display::console_write("IS IN YOUR GFILES DIR!!!\n");
  return false;
}

// Nothing when both are indexed, or when only HELP.KEL cannot be opened:
// the run goes on after a warning and a pause. MENUS.KEL that cannot be
// opened is said on the console; no memory to index a file is said nowhere.
std::optional<StartupFailure> index_screen_files(Program& program) {
  const std::string gfiles = gfiles_dir(program);
  const SectionIndexResult menus = build_section_index(gfiles, "MENUS.KEL", program.screens.menus);
  if (menus == SectionIndexResult::out_of_memory) return StartupFailure::out_of_memory;
  if (menus == SectionIndexResult::not_found) {
    // "whould" is misspelt on purpose: the warning stays as sysops know it.
    display::console_write("WARNING Can Not find MENUS.KEL. this file whould be in your\n");
    display::console_write("Gfiles Dir.\n");
    return StartupFailure::no_menus;
  }
  const SectionIndexResult help = build_section_index(gfiles, "HELP.KEL", program.screens.help);
  if (help == SectionIndexResult::out_of_memory) return StartupFailure::out_of_memory;
  if (help == SectionIndexResult::not_found) {
    display::console_write("WARNING Can not find HELP.KEL.\n");
    terminal.pause_prompt();
  }
  return std::nullopt;
}

}  // namespace

// A file of the BBS read at start-up is short only when damaged; what it
// holds is taken, and the rest of the record keeps its zero bytes.
bool read_bbs_config_file(BbsConfig& config) {
  RecordFile<BbsConfig> file;
  if (!file.open("", "CONFIG.DAT", dos::OpenMode::read_write)) return false;
  file.read_at(0, &config, sizeof config);
  return true;
}

bool read_bbs_status(const Program& program, BbsStatus& status) {
  status = BbsStatus{};
  RecordFile<BbsStatus> file;
  if (!file.open(data_dir(program), "STATUS.DAT")) return false;
  file.read_at(0, &status, sizeof status);
  return true;
}

bool software_too_old(const BbsStatus& status) {
  return status.bbs_version < MIN_BBS_VERSION || status.net_version < MIN_NET_VERSION;
}

bool read_network(const Program& program, int16_t n, NetworkRecord& record) {
  const std::optional<std::vector<NetworkRecord>>& json_networks = program.json_networks;
  if (json_networks) {
    if (n < 0 || static_cast<std::size_t>(n) >= json_networks->size()) return false;
    record = (*json_networks)[static_cast<std::size_t>(n)];
    return true;
  }
  RecordFile<NetworkRecord> file;
  return file.open(data_dir(program), "NETWORKS.DAT") && file.read(n, record);
}

int16_t count_network_records(const Program& program, NetworkRecord& first) {
  RecordFile<NetworkRecord> file;
  if (!file.open(data_dir(program), "NETWORKS.DAT")) return 0;
  const long count = file.count();
  const auto networks = static_cast<int16_t>(count > INT16_MAX ? INT16_MAX : count < 0 ? 0 : count);
  if (networks != 0) file.read(0, first);
  return networks;
}

std::string gfiles_dir(const Program& program) {
  const Wwiv5Settings& json = program.json_settings;
  return json.gfiles_dir ? *json.gfiles_dir : field_text(program.bbs_config.gfiles_dir);
}
std::string data_dir(const Program& program) {
  const Wwiv5Settings& json = program.json_settings;
  return json.data_dir ? *json.data_dir : field_text(program.bbs_config.data_dir);
}
std::string log_dir(const Program& program) {
  const Wwiv5Settings& json = program.json_settings;
  return json.log_dir && !json.log_dir->empty() ? *json.log_dir : data_dir(program);
}

int startup_exit_code(StartupFailure failure) {
  // Old software is refused with a normal end, as it always has been.
  return failure == StartupFailure::software_too_old ? 0 : 1;
}

std::optional<StartupFailure> load_configuration(Program& program) {
  const std::optional<SystemFiles> files = read_system_settings(program);
  if (!files) return StartupFailure::no_settings_files;
  const bool wwiv5_settings = wwiv5_settings_files(program, *files);
  // STATUS.DAT only when the settings files leave the kind of BBS open; the
  // one reading serves the kind and the test of the versions.
  BbsStatus status{};
  const bool status_read = !wwiv5_settings && read_bbs_status(program, status);
  program.wwiv5_bbs = wwiv5_settings || is_wwiv5_net_version(status.net_version);
  program.current_network.packet_form = chosen_packet_form(program.wwiv5_bbs);
  if (refuse_old_software(program, status_read, status)) return StartupFailure::software_too_old;
  load_settings(program.settings_file, program.settings, data_dir(program));
  count_networks(program);
  if (!open_string_file(program)) return StartupFailure::no_string_file;
  if (!read_user_record(program, SYSOP_USER_NUMBER, program.user_record))
    program.settings.flags |= SET_OWN_COLORS;
  if (const auto failure = index_screen_files(program)) return failure;
  load_colors(program.settings, program.user_record);
  return std::nullopt;
}

bool read_user_record(const Program& program, int n, UserRecord& buffer) {
  RecordFile<UserRecord> file;
  if (!file.open(data_dir(program), "USER.LST", dos::OpenMode::read_write)) return false;
  // Records are user_record_length bytes apart, of which the buffer takes
  // at most its own size; a length that no record can have reads nothing
  // rather than running past the buffer.
  const int16_t length = program.bbs_config.user_record_length;
  const std::size_t count = length <= 0 ? 0 : std::min<std::size_t>(length, sizeof buffer);
  const int32_t offset = static_cast<int32_t>(n) * length;
  if (count != 0 && offset >= 0) file.read_at(offset, &buffer, count);
  return true;
}

}  // namespace app
