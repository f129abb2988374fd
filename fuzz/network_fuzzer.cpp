// Network selection over NETWORKS.DAT, BBSDATA.NET and BBSDATA.IND. The input
// gives the networks list (its directory fields kept below the private
// directory), then a network's node list and node index, which are put in
// every network directory. Every network is selected in turn, and the
// selected network, its node count, the own node's record and the roles it
// gives must be what the files say; moving to the next and previous network
// keeps the index on a network of the list.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/network.h"
#include "app/program.h"
#include "app/startup.h"
#include "fuzz/fuzz_support.h"

using app::next_network;
using app::previous_network;
using app::Program;
using app::select_network;
using records::CurrentNetwork;
using records::NET_TYPE_WWIV;
using records::NETWORK_RECORD_SIZE;
using records::NetworkRecord;
using records::NODE_AC;
using records::NODE_GC;
using records::NODE_NC;
using records::NODE_RECORD_SIZE;
using records::NodeRecord;

namespace {

// Records after the eighth are ignored, which bounds the directories written and the selections
// made for one input.
constexpr std::size_t MAX_NETWORKS = 8;

// What one input puts on disk, kept as the model that the selection is checked against. The
// networks share one node list and index, so their results differ through their own records.
struct NetworkFiles {
  std::vector<NetworkRecord> networks;
  std::string node_list;   // BBSDATA.NET
  std::string node_index;  // BBSDATA.IND
  bool has_index = false;
};

NetworkFiles read_input(const uint8_t* data, std::size_t size) {
  fuzz::InputParts parts(data, size);
  NetworkFiles files;
  const std::string_view list = parts.next();
  // A record cut short at the end of the part is dropped.
  for (std::size_t at = 0; at + NETWORK_RECORD_SIZE <= list.size(); at += NETWORK_RECORD_SIZE) {
    if (files.networks.size() == MAX_NETWORKS) break;
    NetworkRecord record{};
    std::memcpy(&record, list.data() + at, sizeof record);
    // The field is confined before the record is stored, so the bytes written to the file and
    // those compared after selection are the same.
    fuzz::confine_field(record.directory, sizeof record.directory);
    files.networks.push_back(record);
  }
  // A clear low bit means that there is an index. The index part is taken either way, so this bit
  // does not move the node list.
  files.has_index = (parts.byte() & 1) == 0;
  files.node_index = std::string(parts.next());
  files.node_list = std::string(parts.rest());
  return files;
}

void write_files(const NetworkFiles& files) {
  std::string list;
  // Networks may name the same directory; the set has its files written once.
  std::set<std::string> directories;
  for (const NetworkRecord& record : files.networks) {
    list.append(reinterpret_cast<const char*>(&record), sizeof record);
    directories.insert(
        std::string(record.directory, strnlen(record.directory, sizeof record.directory)));
  }
  fuzz::write_file("data/networks.dat", list);
  for (const std::string& directory : directories) {
    // The directory field uses backslashes, while the files are written under a host path.
    const std::string host = fuzz::host_prefix(directory);
    // One name is in lower case and the other in upper case, so selection has to find both
    // spellings.
    fuzz::write_file(host + "bbsdata.net", files.node_list);
    if (files.has_index) fuzz::write_file(host + "BBSDATA.IND", files.node_index);
  }
}

// Entries are 16-bit little-endian numbers: bytes 2A 00 give 42. The caller keeps i below half the
// index's size.
uint16_t index_entry(const std::string& index, std::size_t i) {
  return static_cast<uint16_t>(static_cast<uint8_t>(index[2 * i]) |
                               static_cast<uint8_t>(index[2 * i + 1]) << 8);
}

// The record of the first index entry naming the node, when BBSDATA.NET
// holds it whole; an empty record otherwise.
NodeRecord expected_own_record(const NetworkFiles& files, uint16_t node) {
  // The zeroed record is the expected result when nothing is found, and it is compared byte for
  // byte.
  NodeRecord record{};
  const std::size_t entries = files.has_index ? files.node_index.size() / 2 : 0;
  for (std::size_t i = 0; i < entries; ++i) {
    if (index_entry(files.node_index, i) != node) continue;
    // Entry i of the index belongs to record i of the node list. With entries 5, 42, 42 and own
    // node 42, i is 1 and the record starts at NODE_RECORD_SIZE.
    const std::size_t at = i * NODE_RECORD_SIZE;
    if (at + NODE_RECORD_SIZE <= files.node_list.size()) {
      std::memcpy(&record, files.node_list.data() + at, sizeof record);
    }
    // The search ends at the first match even if its record is cut short; a later duplicate is not
    // tried.
    break;
  }
  return record;
}

// Works out from the model what selecting network n must give; n has to be within the list.
void check_selected(const CurrentNetwork& net, const NetworkFiles& files, int16_t n) {
  const NetworkRecord& record = files.networks[static_cast<std::size_t>(n)];
  fuzz::check(net.index == n, "the selected network is the one asked for");
  fuzz::check(std::memcmp(&net.record, &record, sizeof record) == 0, "its record is the file's");
  fuzz::check(net.own_node == record.own_node, "the own node is the record's");
  // For other types the index, record, own node and absence of roles are checked, but not the node
  // files.
  if (record.type != NET_TYPE_WWIV) {
    fuzz::check(!net.is_nc && !net.is_gc && !net.is_ac, "a network of another type gives no role");
    return;
  }
  // An odd byte at the end of the index makes no entry.
  const std::size_t entries = files.node_index.size() / 2;
  // 0xFFFF marks a missing index, so a real count stops at 0xFFFE: 70000 entries count as 65534.
  const uint16_t count =
      !files.has_index ? 0xFFFF : static_cast<uint16_t>(std::min<std::size_t>(entries, 0xFFFE));
  fuzz::check(net.node_count == count, "the node count is the index's");
  const NodeRecord own = expected_own_record(files, record.own_node);
  fuzz::check(std::memcmp(&net.own_record, &own, sizeof own) == 0,
              "the own record is the one the index points to");
  // A record for node 1 makes an NC even without the flag. The test uses the record found, so a
  // zeroed one gives no role.
  fuzz::check(net.is_nc == (((own.flags & NODE_NC) != 0 || own.node == 1) ? 1 : 0) &&
                  net.is_gc == ((own.flags & NODE_GC) != 0 ? 1 : 0) &&
                  net.is_ac == ((own.flags & NODE_AC) != 0 ? 1 : 0),
              "the roles are the own record's");
  // The area code is the first three bytes of the phone field, with a NUL added.
  fuzz::check(std::memcmp(net.area_code, own.phone, 3) == 0 && net.area_code[3] == '\0' &&
                  net.group == own.group,
              "the area code and group are the own record's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::clear_work_dir();
  const NetworkFiles files = read_input(data, size);
  // The files must be on disk before the first selection, which reads them.
  write_files(files);
  Program program;
  std::memcpy(program.bbs_config.data_dir, "data\\", 5);
  CurrentNetwork& current_network = program.current_network;
  current_network.count = static_cast<int16_t>(files.networks.size());

  const auto count = static_cast<int16_t>(files.networks.size());
  // The range goes one past each end: for 2 networks, n is -1, 0, 1, 2. An empty list still tries
  // -1 and 0.
  for (int16_t n = -1; n <= count; ++n) {
    const int16_t before = current_network.index;
    select_network(program, n);
    if (n >= 0 && n < count) {
      check_selected(current_network, files, n);
    } else {
      fuzz::check(current_network.index == before, "a network not in the list is not selected");
    }
  }
  // These steps start from the last network selected, so the first one already meets the end of
  // the list. Just the range is checked, and with an empty list just that the calls return.
  for (int step = 0; step < 3; ++step) {
    next_network(program);
    fuzz::check(count == 0 || (current_network.index >= 0 && current_network.index < count),
                "the next network is one of the list");
  }
  for (int step = 0; step < 3; ++step) {
    previous_network(program);
    fuzz::check(count == 0 || (current_network.index >= 0 && current_network.index < count),
                "the previous network is one of the list");
  }
  return 0;
}
