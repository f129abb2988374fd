#pragma once
// The program's state, which lives for the whole run: what start-up read of
// the BBS, kel's own settings, the selected network and the node lists that
// the run's sends and pings share. The terminal, the string file and the
// indexes of the screen files stay in the libraries below app/, which cannot
// see this object; they are handed down as arguments where a lower layer
// needs the program's state.

#include <optional>
#include <vector>

#include "app/wwiv5_config.h"
#include "netupdate/node_list_cache.h"
#include "records/bbs_records.h"
#include "records/network_records.h"
#include "records/record_file.h"
#include "records/settings_record.h"

struct Program {
  // The packed records keep the alignment of their widest field, as they had
  // as objects of their own: code and tests bind references to those fields.
  alignas(8) BbsConfig bbs_config{};
  alignas(8) UserRecord user_record{};
  // What config.json gave on a WWIV 5 BBS; each value stands before the
  // field of CONFIG.DAT.
  Wwiv5Settings json_settings;
  // On WWIV 5, the networks of networks.json when it is there and usable.
  std::optional<std::vector<NetworkRecord>> json_networks;
  // True once start-up has found a WWIV 5 BBS.
  bool wwiv5_bbs = false;
  alignas(8) Settings settings{};
  RecordFile<Settings> settings_file;
  CurrentNetwork current_network;
  NodeListCache node_lists{NodeListCache::DEFAULT_SETTLE};
};

// The one Program of the run. A test starts from a fresh one with
// `program() = Program{}`.
Program& program();
