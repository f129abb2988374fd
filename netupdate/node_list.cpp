/*
 * Opens a network's BBSDATA.NET and BBSDATA.IND, reads records or node numbers from them and picks
 * the nodes a packet can go to. What cannot be opened, or read as far as a function needs, comes
 * back as nothing. The list functions take plain numbers or records, so they serve for both files;
 * where both apply, the stale tail is cut before nodes are filtered out.
 */
#include "netupdate/node_list.h"

#include <algorithm>
#include <cstdint>

namespace netupdate {

using packet::MAX_LISTED_NODES;
using records::NODE_UNREACHABLE;
using records::NodeRecord;

namespace {

constexpr char NODE_LIST[] = "BBSDATA.NET";
constexpr char NODE_INDEX[] = "BBSDATA.IND";

bool open_node_index(NodeIndexFile& file, const std::string& directory) {
  return file.open(directory, NODE_INDEX);
}

bool is_listed(uint16_t node, uint16_t own_node) {
  return node != 0 && node != own_node;
}

}  // namespace

bool open_node_list(NodeListFile& file, const std::string& directory) {
  return file.open(directory, NODE_LIST);
}

std::optional<NodeRecord> read_node_record(const std::string& directory, std::size_t n) {
  NodeListFile file;
  if (!open_node_list(file, directory)) return std::nullopt;
  NodeRecord record{};
  if (!file.read(static_cast<long>(n), record)) return std::nullopt;
  return record;
}

std::optional<std::vector<uint16_t>> read_node_index(const std::string& directory) {
  NodeIndexFile file;
  if (!open_node_index(file, directory)) return std::nullopt;
  return file.read_all(SIZE_MAX);
}

std::size_t listed_records(int64_t length) {
  if (length < 0) return 0;
  // The division drops a part of a record at the end of the file.
  return std::min(static_cast<std::size_t>(length / NodeListFile::RECORD_SIZE), MAX_LISTED_NODES);
}

std::size_t current_list_length(std::span<const uint16_t> nodes) {
  uint16_t last = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i] == 0) continue;
    // For 1, 5, 0, 9, 5, 7 the result is 4: the 0 is passed over, and the second 5 is not above 9.
    // An equal number ends the list as well.
    if (nodes[i] <= last) return i;
    last = nodes[i];
  }
  return nodes.size();
}

std::vector<uint16_t> reachable_nodes(std::span<const NodeRecord> records, uint16_t own_node) {
  std::vector<uint16_t> nodes;
  nodes.reserve(records.size());
  for (const NodeRecord& record : records) {
    if (is_listed(record.node, own_node) && record.forward_to != NODE_UNREACHABLE)
      nodes.push_back(record.node);
  }
  return nodes;
}

std::vector<uint16_t> reachable_index_entries(const std::vector<uint16_t>& index,
                                              uint16_t own_node) {
  std::vector<uint16_t> nodes;
  nodes.reserve(index.size());
  for (uint16_t node : index) {
    if (is_listed(node, own_node)) nodes.push_back(node);
  }
  return nodes;
}

std::optional<std::vector<uint16_t>> read_reachable_index_entries(const std::string& directory,
                                                                  uint16_t own_node) {
  NodeIndexFile index;
  if (!open_node_index(index, directory)) return std::nullopt;
  // An empty index, or one that cannot be read whole, is as good as none.
  const long entries = index.count();
  // Covers a count that is negative as well as an empty index.
  if (entries <= 0) return std::nullopt;
  std::vector<uint16_t> read = index.read_all(MAX_LISTED_NODES);
  // Compared with the capped count, since read_all was asked for no more than that.
  if (read.size() < std::min(static_cast<std::size_t>(entries), MAX_LISTED_NODES))
    return std::nullopt;
  // Must come before the own node is taken out. With own node 9, the entries 1, 9, 4 end at the 4;
  // without the 9 they would be 1, 4 and look like a list still rising.
  read.resize(current_list_length(read));
  return reachable_index_entries(read, own_node);
}

std::optional<std::vector<uint16_t>> read_matching_index(const std::string& directory,
                                                         std::size_t list_length) {
  NodeIndexFile index;
  if (!open_node_index(index, directory)) return std::nullopt;
  long length = index.file().length();
  // The sign is tested before the cast, which would turn a negative length into a huge one. The
  // match is in bytes: 300 entries need exactly 600.
  if (length < 0 || static_cast<std::size_t>(length) != list_length * sizeof(uint16_t)) {
    return std::nullopt;
  }
  std::vector<uint16_t> entries(list_length);
  if (index.read_at(0, entries.data(), static_cast<std::size_t>(length)) != length)
    return std::nullopt;
  return entries;
}

}  // namespace netupdate
