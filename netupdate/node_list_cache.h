#pragma once
// The node list of a network, read once per run: the updates of a run, their
// notices and the ping share the records of BBSDATA.NET, read again only when
// the file is no longer the one that was read.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "netupdate/node_list.h"
#include "platform/dos_file.h"
#include "records/network_records.h"

namespace netupdate {

class NodeListCache {
 public:
  // File times are as coarse as the file system keeps them (two seconds on
  // FAT): a list changed less than `settle` before it is read may change
  // again without a visible difference in its identity, so its records are
  // not kept.
  static constexpr std::chrono::nanoseconds DEFAULT_SETTLE = std::chrono::seconds(2);
  explicit NodeListCache(std::chrono::nanoseconds settle = DEFAULT_SETTLE) : settle_(settle) {}

  // The whole records of `node_file`, the open BBSDATA.NET of the network
  // directory `directory`, at most MAX_LISTED_NODES of them in file order.
  // From memory when the file has the size, modification and change times,
  // inode and device it had when it was read; nothing when it cannot be read.
  // Valid until the next call.
  std::optional<std::span<const records::NodeRecord>> records(const std::string& directory,
                                                              NodeListFile& node_file);

  // The same records up to the stale tail that WWIV 5's node-list compiler
  // may leave behind them (current_list_length): each node once, by its
  // first record. Valid until the next call.
  std::optional<std::span<const records::NodeRecord>> current_records(const std::string& directory,
                                                                      NodeListFile& node_file);

  // The node numbers of all the records, in the same order; valid as long.
  const std::vector<uint16_t>* node_numbers(const std::string& directory, NodeListFile& node_file);

 private:
  std::chrono::nanoseconds settle_;
  // One network's list, the last one asked for.
  std::string directory_;
  std::optional<dos::FileIdentity> identity_;
  // Read into without being cleared first: 68 bytes a node, up to 4.4 MB.
  std::unique_ptr<records::NodeRecord[]> records_;
  std::size_t count_ = 0;
  std::vector<uint16_t> numbers_;  // of the records, made once for each list read
  std::size_t current_ = 0;        // records before a stale tail
};

// The node numbers of the network's BBSDATA.NET up to its stale tail, in file
// order; nothing when it cannot be read.
std::optional<std::vector<uint16_t>> read_current_nodes(const std::string& directory,
                                                        NodeListCache& node_lists);
// The reachable nodes (reachable_nodes) of the network's BBSDATA.NET up to
// its stale tail; nothing when it cannot be read.
std::optional<std::vector<uint16_t>> read_reachable_nodes(const std::string& directory,
                                                          uint16_t own_node,
                                                          NodeListCache& node_lists);

}  // namespace netupdate
