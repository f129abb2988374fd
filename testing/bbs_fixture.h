#pragma once
// Builds BBS directory trees for the demo and the tests: CONFIG.DAT in the
// main directory, STATUS.DAT, NETWORKS.DAT, USER.LST and CONFIG.KEL in the data
// directory, each network's node list and information files, and kel's
// resource files in the gfiles directory. Files are written with plain POSIX
// calls, since they stand for what the BBS software left on disk.
//
// With it, for the tests: temporary directories (temp_dir.h) and built
// programs run as the black-box tests need them (child_process.h).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/settings_record.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace fixture {

struct NodeSetup {
  uint16_t node = 0;
  std::string phone = "555-555-5555";
  std::string system_name;
  uint8_t group = 1;
  uint16_t flags = 0;       // NODE_AC, NODE_GC, NODE_NC (WWIV5_NODE_* on WWIV 5)
  uint16_t forward_to = 0;  // NODE_UNREACHABLE: no route; BBSDATA.IND then holds 0
};

struct NetworkSetup {
  uint8_t type = 0;  // NET_TYPE_WWIV or NET_TYPE_FIDONET
  std::string name;
  std::string directory;  // DOS prefix as stored, e.g. "NETS\\WWIVNET\\"
  uint16_t own_node = 1;
  std::vector<NodeSetup> nodes;  // BBSDATA.NET, in this order (none: no file)
  bool write_index = true;       // BBSDATA.IND beside BBSDATA.NET
  // Written into the network directory: name -> content.
  std::map<std::string, std::string> files;
};

// config.json as WWIV 5 writes it in the main directory; a key left empty
// is missing from the file.
struct ConfigJsonSetup {
  std::optional<std::string> datadir;
  std::optional<std::string> gfilesdir;
  std::optional<int> userreclen;
};

struct BbsSetup {
  bool write_config = true;      // CONFIG.DAT in the main directory
  bool wwiv5_signature = false;  // CONFIG.DAT begins with "WWIV" and a NUL, as WWIV 5 writes it
  std::optional<ConfigJsonSetup> config_json;
  std::string gfiles_dir = "GFILES\\";
  std::string data_dir = "DATA\\";
  int16_t user_record_length = 1024;

  bool write_status = true;
  uint16_t bbs_version = 422;
  uint16_t net_version = 31;

  bool write_user_list = true;
  int user_records = 2;  // records in USER.LST; record 1 is the sysop's
  std::array<uint8_t, 10> sysop_colors = records::DEFAULT_COLORS;
  std::array<uint8_t, 10> sysop_mono_colors = records::DEFAULT_MONO_COLORS;

  bool write_networks = true;  // NETWORKS.DAT, even when `networks` is empty
  std::vector<NetworkSetup> networks;

  // Copy KEL.STR, MENUS.KEL and HELP.KEL from the build's resources directory
  // into the gfiles directory, except the ones named in `skip_resources`.
  bool resources = true;
  std::set<std::string> skip_resources;

  std::optional<std::vector<uint8_t>> config_kel;  // CONFIG.KEL in the data directory

  // Names of the files and directories made: lower case instead of the upper
  // case of a DOS-era install.
  bool lower_case_names = false;

  // On Windows, the directories stored as drive paths (stored_prefix); off,
  // as given. Linux stores them as given either way.
  bool drive_paths = true;

  // Written last, relative to the root with '/' separators (any directories
  // made), so a test can replace or add any file.
  std::map<std::string, std::string> extra_files;
};

// Writes the tree under `root` (which must exist). False when a file could
// not be written or a resource file could not be copied. The directories go
// into CONFIG.DAT and NETWORKS.DAT as stored_prefix() gives them.
bool build_bbs(const std::string& root, const BbsSetup& setup);

// A BBS laid out as WWIV 5's setup program lays it out: lower-case names,
// "data" and "gfiles" without a separator, config.json and no CONFIG.DAT,
// STATUS.DAT with zeros (neither the BBS nor the node-list compiler has run).
BbsSetup wwiv5_layout();
// config.json's text for the setup.
std::string config_json_text(const ConfigJsonSetup& config);

// The demo: a WWIV-type network in which this BBS (node 1) is the network
// coordinator of about a dozen nodes, with its information files, and a
// Fidonet-type network.
BbsSetup demo_bbs();

// A WWIV-type network of the nodes 1 to `count`, named "System N", in which
// this BBS is node 1 and the network coordinator.
NetworkSetup numbered_network(const std::string& name, const std::string& directory,
                              unsigned count);

// BBSLIST.NET and CONNECT.NET of a clean network of `nodes`, as the check
// before a send wants them: the node `nc` (else the first) flagged '&', each
// other node linked with it both ways. At least `size` bytes where given:
// padded with lines that do not begin with '@', which the nodes pass over.
std::string node_list_text(const std::vector<NodeSetup>& nodes, uint16_t nc, std::size_t size = 0);
std::string connect_text(const std::vector<NodeSetup>& nodes, uint16_t nc, std::size_t size = 0);
// `text` padded to at least `size` bytes with such lines.
std::string padded_list(std::string text, std::size_t size);
// Gives the network those two files, of its nodes with its own node as the NC.
void give_clean_node_files(NetworkSetup& net, std::size_t bbslist_size = 0,
                           std::size_t connect_size = 0);

// A directory prefix of the setup as build_bbs stores it in a field of
// `field` bytes: as given on Linux; on Windows a relative one becomes the
// drive path of that directory under `root` ("C:\\...\\DATA\\"), as a Windows
// BBS holds it, where it fits.
std::string stored_prefix(const std::string& root, const std::string& prefix, std::size_t field);

// The host directory under `root` of a DOS prefix made by build_bbs, without
// a separator at the end ("" gives the root).
std::string host_dir(const std::string& root, const BbsSetup& setup, const std::string& prefix);
// The host path under `root` of a DOS prefix + name made by build_bbs.
std::string host_path(const std::string& root, const BbsSetup& setup, const std::string& dos_path);

// The raw records, for tests that want to write their own variants.
std::vector<uint8_t> config_dat_bytes(const BbsSetup& setup);
std::vector<uint8_t> status_dat_bytes(const BbsSetup& setup);
std::vector<uint8_t> user_list_bytes(const BbsSetup& setup);
std::vector<uint8_t> networks_dat_bytes(const std::vector<NetworkSetup>& networks);
std::vector<uint8_t> node_list_bytes(const std::vector<NodeSetup>& nodes);
std::vector<uint8_t> node_index_bytes(const std::vector<NodeSetup>& nodes);

// Plain file helpers.
// ASCII letters in lower case, as new files are named.
std::string lower(std::string text);

bool write_file(const std::string& path, const std::string& bytes);
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
std::optional<std::string> read_file(const std::string& path);
std::vector<uint8_t> to_bytes(const std::string& text);

// The build tree's generated resource files (KEL.STR, MENUS.KEL, HELP.KEL).
std::string resource_dir();

}  // namespace fixture
