#pragma once
// The program's state, which lives for the whole run: what start-up read of
// the BBS, kel's own settings, the selected network, the node lists and what
// is known of the packet files that the run's sends and pings share, the
// indexes of the screen files. The terminal and the string file stay in
// their own libraries below app/: every
// layer above them writes through the one terminal and looks up the one
// string file's texts, and none of those layers can see this object.
// main makes the one Program of a run and hands it down as an argument;
// nothing looks it up, and each test makes its own.

#include <optional>
#include <vector>

#include "app/wwiv5_config.h"
#include "netupdate/node_list_cache.h"
#include "packet/packet_file.h"
#include "records/bbs_records.h"
#include "records/network_records.h"
#include "records/record_file.h"
#include "records/settings_record.h"
#include "records/wwiv5_json.h"
#include "resources/screens.h"

namespace app {

struct Program {
  // The packed records are aligned as they were as objects of their own:
  // code and tests bind references to their 16- and 32-bit fields.
  alignas(8) records::BbsConfig bbs_config{};
  alignas(8) records::UserRecord user_record{};
  // What config.json gave on a WWIV 5 BBS; each value stands before the
  // field of CONFIG.DAT.
  records::Wwiv5Settings json_settings;
  // On WWIV 5, the networks of networks.json when it is there and usable.
  std::optional<std::vector<records::NetworkRecord>> json_networks;
  // True once start-up has found a WWIV 5 BBS.
  bool wwiv5_bbs = false;
  alignas(8) records::Settings settings{};
  records::RecordFile<records::Settings> settings_file;
  records::CurrentNetwork current_network;
  netupdate::NodeListCache node_lists{netupdate::NodeListCache::DEFAULT_SETTLE};
  packet::PacketFileCache packet_files;
  resources::ScreenFiles screens;
  // A run of batch switches, which asks nothing and reports on standard
  // error; with /U its sends go despite errors in the network's files.
  bool batch_run = false;
  bool send_unchecked = false;
  // /D: a batch run's full update sends only the files that differ from
  // those of the last full update that went.
  bool only_changed = false;
  // A kel.log that cannot be written is said once a run.
  bool send_log_failure_said = false;
};

}  // namespace app
