/*
 * Runs the start-up file reads as plain calls that return what they found: one fills the shared
 * bbs_config, the others judge the versions in STATUS.DAT and count the records of NETWORKS.DAT.
 */
#include "app/startup_fuzz_entry.h"

#include <cstdint>

#include "app/bbs_config.h"
#include "app/bbs_paths.h"
#include "platform/dos_file.h"

bool read_bbs_config_file() {
  dos::File file;
  if (!file.open("CONFIG.DAT", dos::OpenMode::read_write)) return false;
  file.read(&bbs_config, sizeof bbs_config);
  return true;
}

bool bbs_software_too_old() {
  BbsStatus status{};
  dos::File file;
  if (!open_bbs_file(file, data_dir(), "STATUS.DAT", dos::OpenMode::read_only)) return false;
  file.read(&status, sizeof status);
  return status.bbs_version < MIN_BBS_VERSION || status.net_version < MIN_NET_VERSION;
}

int16_t count_network_records(NetworkRecord& first) {
  dos::File file;
  if (!open_bbs_file(file, data_dir(), "NETWORKS.DAT", dos::OpenMode::read_only)) return 0;
  const long count = file.length() / NETWORK_RECORD_SIZE;
  // Clamped before the cast: 40000 records become 32767, where a bare cast would wrap to a
  // negative count.
  const auto networks = static_cast<int16_t>(count > INT16_MAX ? INT16_MAX : count);
  if (networks != 0) file.read(&first, NETWORK_RECORD_SIZE);
  return networks;
}
