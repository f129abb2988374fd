#pragma once
// Start-up: the BBS's own files (config.json or CONFIG.DAT, STATUS.DAT, NETWORKS.DAT and the
// sysop's record of USER.LST), kel's settings and its resource files.

#include <cstdint>
#include <optional>
#include <string>

#include "records/bbs_records.h"
#include "records/network_records.h"

namespace app {

struct Program;

// The BBS's gfiles and data directory prefixes: config.json's on a WWIV 5
// BBS, else CONFIG.DAT's, read within their fields.
std::string gfiles_dir(const Program& program);
std::string data_dir(const Program& program);
// Where kel.log goes: config.json's log directory on a WWIV 5 BBS that names
// one, else the data directory.
std::string log_dir(const Program& program);

// Why start-up cannot go on; its message, if it has one, has been written on
// the console.
enum class StartupFailure {
  no_settings_files,
  software_too_old,
  no_string_file,
  no_menus,
  out_of_memory
};
// The exit code that the run ends with after the failure.
int startup_exit_code(StartupFailure failure);

// Reads all that the run needs; nothing when it has all been read. Whatever
// it returns, the run's end stores the settings once they have been opened.
std::optional<StartupFailure> load_configuration(Program& program);

// The steps of loading that read the BBS's files, each returning what it
// found; load_configuration writes the messages.
// CONFIG.DAT from the current directory into `config`; false when it
// cannot be opened for reading and writing.
bool read_bbs_config_file(records::BbsConfig& config);
// STATUS.DAT from the data directory into `status`, as far as it reaches (the
// rest zero); false, with all of it zero, when it cannot be opened.
bool read_bbs_status(const Program& program, records::BbsStatus& status);
// True when the status names BBS or network software too old to run with.
bool software_too_old(const records::BbsStatus& status);
// The networks of NETWORKS.DAT (at most INT16_MAX), with the first one's
// record in `first`; 0 when it cannot be opened.
int16_t count_network_records(const Program& program, records::NetworkRecord& first);
// Network n of the BBS: of networks.json when start-up took the networks
// from it (on WWIV 5), else record n of NETWORKS.DAT; false when there is none.
bool read_network(const Program& program, int16_t n, records::NetworkRecord& record);
// True when USER.LST was opened (record n, or what the file holds of it, is
// read over `buffer`); false when it cannot be.
bool read_user_record(const Program& program, int n, records::UserRecord& buffer);

}  // namespace app
