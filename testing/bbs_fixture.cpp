/*
 * Builds a complete BBS directory tree under a root directory from a BbsSetup, with the binary
 * records, node lists and resource files that a run needs. build_bbs drives it: byte builders turn
 * parts of the setup into file images, and write_in creates the directory and writes them.
 * Directories exist in two forms, the prefix stored inside the data files and the host path where
 * files really go, and only the stored form may gain a drive path. Failures are gathered into one
 * bool and do not stop the remaining steps. Other helpers make node list texts of a wanted size
 * and find the built programs and resources.
 */
#include "testing/bbs_fixture.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>

#include "records/bbs_records.h"
#include "records/network_records.h"

using records::BbsConfig;
using records::BbsStatus;
using records::NetworkRecord;
using records::NODE_UNREACHABLE;
using records::NodeRecord;
using records::SYSOP_USER_NUMBER;
using records::UserRecord;

namespace fixture {
namespace {

// Copies the record's memory as it lies, so the file gets the struct's own layout and the
// machine's byte order. This suits plain records without pointers; callers start from a zeroed
// record so that unset fields come out as zeros.
template <typename Record>
std::vector<uint8_t> record_bytes(const Record& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return {p, p + sizeof(Record)};
}

// Copies text into a fixed-width field; a text as long as the field fills it
// without a terminating NUL, as the BBS's own files may hold it.
void put_field(char* field, std::size_t width, const std::string& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(width, text.size()));
}

std::string file_name(const BbsSetup& setup, const std::string& name) {
  return setup.lower_case_names ? lower(name) : name;
}

// create_directories returns false when the directory is already there, so success is judged by
// the error code instead.
bool make_dirs(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return !error;
}

bool write_in(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  return make_dirs(dir) && write_file(dir + "/" + name, bytes);
}

bool write_network_files(const std::string& root, const BbsSetup& setup,
                         const NetworkSetup& network) {
  // Taken from the setup as the caller gave it, not from stored_setup, whose directories may
  // already contain the root.
  const std::string dir = host_dir(root, setup, network.directory);
  if (!make_dirs(dir)) return false;
  bool ok = true;
  // A network without nodes gets neither list nor index, so a missing BBSDATA.NET is set up by
  // leaving nodes empty.
  if (!network.nodes.empty()) {
    ok &= write_in(dir, file_name(setup, "BBSDATA.NET"), node_list_bytes(network.nodes));
    if (network.write_index)
      ok &= write_in(dir, file_name(setup, "BBSDATA.IND"), node_index_bytes(network.nodes));
  }
  // Written after the generated files, so an entry named BBSDATA.NET or BBSDATA.IND replaces the
  // one made from the nodes.
  for (const auto& [name, content] : network.files)
    ok &= write_in(dir, file_name(setup, name), to_bytes(content));
  return ok;
}

bool copy_resources(const std::string& root, const BbsSetup& setup) {
  bool ok = true;
  for (const char* name : {"KEL.STR", "MENUS.KEL", "HELP.KEL"}) {
    if (setup.skip_resources.count(name)) continue;
    const auto content = read_file(resource_dir() + "/" + name);
    // The check comes first in the chain, so content is not dereferenced when the resource could
    // not be read; that counts as a failure of the build.
    ok &= content.has_value() && write_in(host_dir(root, setup, setup.gfiles_dir),
                                          file_name(setup, name), to_bytes(*content));
  }
  return ok;
}

bool write_extra_files(const std::string& root, const BbsSetup& setup) {
  bool ok = true;
  // These paths are used as given, without the lower-casing of the other names. They have to be
  // relative: joining an absolute path would drop the root.
  for (const auto& [relative, content] : setup.extra_files) {
    const std::filesystem::path path = std::filesystem::path(root) / relative;
    ok &= make_dirs(path.parent_path().string()) && write_file(path.string(), content);
  }
  return ok;
}

// The directories as CONFIG.DAT and NETWORKS.DAT hold them.
BbsSetup stored_setup(const std::string& root, const BbsSetup& setup) {
  BbsSetup stored = setup;
  if (!setup.drive_paths) return stored;
  // Each directory is measured against the size of the field it will be stored in, so one may
  // become a drive path while another stays relative.
  stored.gfiles_dir = stored_prefix(root, setup.gfiles_dir, sizeof BbsConfig{}.gfiles_dir);
  stored.data_dir = stored_prefix(root, setup.data_dir, sizeof BbsConfig{}.data_dir);
  for (NetworkSetup& network : stored.networks)
    network.directory = stored_prefix(root, network.directory, sizeof NetworkRecord{}.directory);
  return stored;
}

}  // namespace

// On Windows a relative prefix becomes a full path with backslashes, provided it fits the field
// with its NUL: a root of 20 characters and a prefix of 5 make 26 and need a field of at least 27.
// A longer path, an empty prefix, one with a drive or a leading slash, and any prefix on other
// systems come back unchanged.
std::string stored_prefix(const std::string& root, const std::string& prefix, std::size_t field) {
#ifdef _WIN32
  const bool relative = !prefix.empty() && prefix[0] != '\\' && prefix[0] != '/' &&
                        prefix.find(':') == std::string::npos;
  std::string drive_path = root + "\\" + prefix;
  std::replace(drive_path.begin(), drive_path.end(), '/', '\\');
  return relative && drive_path.size() < field ? drive_path : prefix;
#else
  (void)root;
  (void)field;
  return prefix;
#endif
}

std::string lower(std::string text) {
  // tolower is defined for unsigned char values and EOF, so a char that is negative must be
  // converted first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::vector<uint8_t> to_bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

std::vector<uint8_t> config_dat_bytes(const BbsSetup& setup) {
  BbsConfig config{};
  // Five bytes are copied, the four letters and the NUL written out in the literal. Without the
  // signature reserved_0 stays all zero.
  if (setup.wwiv5_signature) std::memcpy(config.reserved_0, "WWIV\0", 5);
  put_field(config.gfiles_dir, sizeof config.gfiles_dir, setup.gfiles_dir);
  put_field(config.data_dir, sizeof config.data_dir, setup.data_dir);
  config.user_record_length = setup.user_record_length;
  return record_bytes(config);
}

std::vector<uint8_t> status_dat_bytes(const BbsSetup& setup) {
  BbsStatus status{};
  status.bbs_version = setup.bbs_version;
  status.net_version = setup.net_version;
  return record_bytes(status);
}

std::vector<uint8_t> user_list_bytes(const BbsSetup& setup) {
  const std::size_t length =
      static_cast<std::size_t>(std::max<int16_t>(setup.user_record_length, 0));
  // Records lie end to end, each user_record_length bytes long and zero-filled. A negative length
  // or count is taken as 0 and gives an empty file.
  std::vector<uint8_t> bytes(length * static_cast<std::size_t>(std::max(setup.user_records, 0)));
  // The sysop's record sits at index SYSOP_USER_NUMBER, so the file must hold at least one record
  // more than that number.
  if (setup.user_records > SYSOP_USER_NUMBER) {
    UserRecord sysop{};
    std::copy(setup.sysop_colors.begin(), setup.sysop_colors.end(), sysop.colors);
    std::copy(setup.sysop_mono_colors.begin(), setup.sysop_mono_colors.end(), sysop.mono_colors);
    const auto record = record_bytes(sysop);
    // The setup's record length may differ from UserRecord's size: a shorter one cuts the record
    // off, a longer one leaves zeros behind it.
    std::copy_n(record.begin(), std::min(length, record.size()),
                bytes.begin() + static_cast<long>(length * SYSOP_USER_NUMBER));
  }
  return bytes;
}

std::vector<uint8_t> networks_dat_bytes(const std::vector<NetworkSetup>& networks) {
  std::vector<uint8_t> bytes;
  for (const NetworkSetup& network : networks) {
    NetworkRecord record{};
    record.type = network.type;
    put_field(record.name, sizeof record.name, network.name);
    put_field(record.directory, sizeof record.directory, network.directory);
    record.own_node = network.own_node;
    const auto one = record_bytes(record);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

std::vector<uint8_t> node_list_bytes(const std::vector<NodeSetup>& nodes) {
  std::vector<uint8_t> bytes;
  for (const NodeSetup& node : nodes) {
    NodeRecord record{};
    record.node = node.node;
    put_field(record.phone, sizeof record.phone, node.phone);
    put_field(record.system_name, sizeof record.system_name, node.system_name);
    record.group = node.group;
    record.flags = node.flags;
    record.forward_to = node.forward_to;
    const auto one = record_bytes(record);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// One 16-bit entry per node, in the order of node_list_bytes, so entry i belongs to record i. An
// unreachable node keeps its place with a 0. The low byte goes first: node 513, or 0x0201, is
// written as 01 02.
std::vector<uint8_t> node_index_bytes(const std::vector<NodeSetup>& nodes) {
  std::vector<uint8_t> bytes;
  for (const NodeSetup& node : nodes) {
    const uint16_t entry = node.forward_to == NODE_UNREACHABLE ? 0 : node.node;
    bytes.push_back(static_cast<uint8_t>(entry & 0xFF));
    bytes.push_back(static_cast<uint8_t>(entry >> 8));
  }
  return bytes;
}

std::string host_dir(const std::string& root, const BbsSetup& setup, const std::string& prefix) {
  std::string path = root;
  std::string component;
  // The added backslash closes the last component, which would otherwise be collected but not
  // appended. Empty components are skipped, so a prefix that already ends in a separator gives the
  // same path, and an empty prefix gives the root. The root itself keeps its case.
  for (char c : prefix + "\\") {
    if (c != '\\' && c != '/') {
      component += c;
      continue;
    }
    if (!component.empty()) {
      path += '/';
      path += setup.lower_case_names ? lower(component) : component;
    }
    component.clear();
  }
  return path;
}

// The last backslash parts directory from file name, so DATA\USER.LST goes through host_dir for
// DATA. A name without one lies directly in the root.
std::string host_path(const std::string& root, const BbsSetup& setup, const std::string& dos_path) {
  const auto cut = dos_path.find_last_of('\\');
  if (cut == std::string::npos) return root + "/" + file_name(setup, dos_path);
  return host_dir(root, setup, dos_path.substr(0, cut)) + "/" +
         file_name(setup, dos_path.substr(cut + 1));
}

namespace {

// Falls back to the first node when nc is not in the list, so that a list with nodes has a
// coordinator that is one of them.
uint16_t coordinator_of(const std::vector<NodeSetup>& nodes, uint16_t nc) {
  for (const NodeSetup& node : nodes) {
    if (node.node == nc) return nc;
  }
  return nodes.empty() ? nc : nodes.front().node;
}

}  // namespace

// Fills the text up to exactly size bytes with lines that start with a semicolon; a text already
// that long is returned as it is. Full lines take 63 bytes. From 100 bytes to 230, two of them
// reach 226 and the remaining 4 become a semicolon, one dash and the line end.
std::string padded_list(std::string text, std::size_t size) {
  static const std::string PADDING(60, '-');
  while (text.size() + PADDING.size() + 3 <= size) text += ";" + PADDING + "\r\n";
  const std::size_t rest = size > text.size() ? size - text.size() : 0;
  // A line needs three bytes at least, the semicolon and the line end, so a rest of two or one is
  // filled with a bare line end.
  if (rest >= 3) text += ";" + std::string(rest - 3, '-') + "\r\n";
  if (rest == 2) text += "\r\n";
  if (rest == 1) text += "\n";
  return text;
}

std::string node_list_text(const std::vector<NodeSetup>& nodes, uint16_t nc, std::size_t size) {
  const uint16_t coordinator = coordinator_of(nodes, nc);
  std::string text;
  for (const NodeSetup& node : nodes) {
    char line[128];
    // The precisions cut the phone to 12 and the name to 39 characters. With a node number of at
    // most five digits a line has 74 characters, well within the buffer.
    std::snprintf(line, sizeof line, "@%-5u *%-12.12s #9600 %-3s \"%.39s\"\r\n",
                  unsigned{node.node}, node.phone.c_str(), node.node == coordinator ? "<&" : "<",
                  node.system_name.c_str());
    text += line;
  }
  return padded_list(text, size);
}

// Links the nodes as a star: the coordinator lists the others, and each of them links back to it.
// Nodes 1, 2 and 3 with coordinator 1 give the lines @1 2=1 3=1, then @2 1=1, then @3 1=1.
std::string connect_text(const std::vector<NodeSetup>& nodes, uint16_t nc, std::size_t size) {
  const uint16_t coordinator = coordinator_of(nodes, nc);
  std::string hub = "@" + std::to_string(coordinator);
  std::string others;
  for (const NodeSetup& node : nodes) {
    if (node.node == coordinator) continue;
    hub += " " + std::to_string(node.node) + "=1";
    others += "@" + std::to_string(node.node) + " " + std::to_string(coordinator) + "=1\r\n";
  }
  return padded_list(hub + "\r\n" + others, size);
}

// Call this once nodes and own_node are set, since both texts are made from them here. They are
// only stored in net.files; the disk sees them when build_bbs writes the network.
void give_clean_node_files(NetworkSetup& net, std::size_t bbslist_size, std::size_t connect_size) {
  net.files["BBSLIST.NET"] = node_list_text(net.nodes, net.own_node, bbslist_size);
  net.files["CONNECT.NET"] = connect_text(net.nodes, net.own_node, connect_size);
}

NetworkSetup numbered_network(const std::string& name, const std::string& directory,
                              unsigned count) {
  constexpr uint16_t NC_FLAG = 0x0200;
  NetworkSetup network;
  network.name = name;
  network.directory = directory;
  network.own_node = 1;
  network.nodes.reserve(count);
  // Numbers run from 1 and are narrowed to 16 bits, so count must not pass 65535. Node 1 is both
  // the network's own node and the single one that carries NC_FLAG.
  for (unsigned n = 1; n <= count; ++n) {
    network.nodes.push_back({static_cast<uint16_t>(n), "555-555-5555",
                             "System " + std::to_string(n), 1,
                             static_cast<uint16_t>(n == 1 ? NC_FLAG : 0)});
  }
  return network;
}

// ordered_json keeps the keys in the order of insertion, where the plain json type would sort them
// by name. Optional settings without a value are left out entirely rather than written as null.
std::string config_json_text(const ConfigJsonSetup& config) {
  // Keys around the ones kel reads, in WWIV 5's order.
  nlohmann::ordered_json settings = {{"header",
                                      {{"config_revision_number", 1},
                                       {"last_written_date", "2026-01-01 00:00:00"},
                                       {"written_by_wwiv_num_version", 560},
                                       {"written_by_wwiv_version", "5.6.0"}}},
                                     {"systempw", "SYSOP"},
                                     {"msgsdir", "msgs"}};
  if (config.gfilesdir) settings["gfilesdir"] = *config.gfilesdir;
  if (config.datadir) settings["datadir"] = *config.datadir;
  settings["dloadsdir"] = "dloads";
  settings["systemname"] = "Test BBS";
  if (config.userreclen) settings["userreclen"] = *config.userreclen;
  settings["max_subs"] = 64;
  const nlohmann::ordered_json document = {{"config", settings}, {"version", 1}};
  return document.dump(4);
}

BbsSetup wwiv5_layout() {
  BbsSetup setup;
  setup.write_config = false;
  // The two directories are given twice: here for where build_bbs puts the files, and in
  // config_json for what the configuration says. They must agree, or the files would not lie where
  // config.json points.
  setup.data_dir = "data";
  setup.gfiles_dir = "gfiles";
  setup.config_json = ConfigJsonSetup{"data", "gfiles", 1024};
  setup.bbs_version = 0;
  setup.net_version = 0;
  setup.lower_case_names = true;
  return setup;
}

bool build_bbs(const std::string& root, const BbsSetup& setup) {
  bool ok = true;
  const std::string data = host_dir(root, setup, setup.data_dir);
  const BbsSetup stored = stored_setup(root, setup);
  if (setup.write_config)
    ok &= write_in(root, file_name(setup, "CONFIG.DAT"), config_dat_bytes(stored));
  if (setup.config_json)
    ok &= write_in(root, "config.json", to_bytes(config_json_text(*setup.config_json)));
  // Both directories are made even when every file for them is switched off, so that a missing
  // file can be told from a missing directory.
  ok &= make_dirs(data) && make_dirs(host_dir(root, setup, setup.gfiles_dir));
  if (setup.write_status)
    ok &= write_in(data, file_name(setup, "STATUS.DAT"), status_dat_bytes(setup));
  if (setup.write_user_list)
    ok &= write_in(data, file_name(setup, "USER.LST"), user_list_bytes(setup));
  if (setup.write_networks)
    ok &= write_in(data, file_name(setup, "NETWORKS.DAT"), networks_dat_bytes(stored.networks));
  for (const NetworkSetup& network : setup.networks)
    ok &= write_network_files(root, setup, network);
  if (setup.config_kel) ok &= write_in(data, file_name(setup, "CONFIG.KEL"), *setup.config_kel);
  if (setup.resources) ok &= copy_resources(root, setup);
  // Comes last, so an extra file can replace anything that the steps above have written.
  ok &= write_extra_files(root, setup);
  return ok;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Output is buffered, so a full disk may show only when the buffer is flushed; the stream's
  // state is read after that. Binary mode keeps line feeds and file sizes exact on Windows.
  return static_cast<bool>(out.flush());
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  return write_file(path, std::string(bytes.begin(), bytes.end()));
}

// No value means that the file could not be opened; an empty file gives an empty string.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string bin_dir() {
  const char* dir = std::getenv("KEL_BIN_DIR");
  // A variable that is set but empty counts as not set, and the directory fixed at compile time is
  // used.
  if (dir && *dir) return dir;
  return KEL_DEFAULT_BIN_DIR;
}

std::string program_path(const std::string& name) {
#ifdef _WIN32
  return bin_dir() + "/" + name + ".exe";
#else
  return bin_dir() + "/" + name;
#endif
}

std::string resource_dir() {
  return KEL_RESOURCE_DIR;
}

}  // namespace fixture
