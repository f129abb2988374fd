/*
 * Keeps the last BBSDATA.NET read in memory and hands it out again while the directory and the
 * file's identity stay the same. NodeListCache::records does all the reading; the other functions
 * go through it and take the list up to its stale tail, or the node numbers. Spans and pointers
 * from the cache point into its own storage and end with the next call that reads anew, while the
 * vectors of the two free functions are copies.
 */
#include "netupdate/node_list_cache.h"

#include <chrono>

#include "platform/fresh_memory.h"

namespace netupdate {

using records::NodeRecord;

namespace {

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Both times must lie more than `settle_ns` before the read. With 2 seconds and a read at 10, a
// file changed at 7 is settled and one changed at 8 is not. A later write so close to the last
// could leave the times, and so the identity, the same.
bool settled(const dos::FileIdentity& identity, int64_t read_at_ns, int64_t settle_ns) {
  return identity.modified_ns < read_at_ns - settle_ns &&
         identity.changed_ns < read_at_ns - settle_ns;
}

std::vector<uint16_t> node_numbers_of(std::span<const NodeRecord> records) {
  std::vector<uint16_t> numbers;
  numbers.reserve(records.size());
  for (const NodeRecord& record : records) numbers.push_back(record.node);
  return numbers;
}

}  // namespace

std::optional<std::span<const NodeRecord>> NodeListCache::records(const std::string& directory,
                                                                  NodeListFile& node_file) {
  // Taken before the read: a change while it reads shows at the next call.
  const std::optional<dos::FileIdentity> identity = node_file.file().identity();
  // An identity that cannot be had matches nothing, so the file is then read at each call.
  if (identity && identity_ && *identity == *identity_ && directory == directory_) {
    return std::span<const NodeRecord>(records_.get(), count_);
  }
  // The old list goes first, so that no more than one list is ever held.
  identity_.reset();
  records_.reset();
  count_ = 0;
  current_ = 0;
  numbers_.clear();
  // The identity holds the length: no second look at the file for it.
  const int64_t length = identity ? identity->size : node_file.file().length();
  if (length < 0) return std::nullopt;
  const std::size_t wanted = listed_records(length);
  // The memory is not cleared, so nothing beyond the count_ records that the read filled may be
  // handed out.
  records_ = std::make_unique_for_overwrite<NodeRecord[]>(wanted);
  fresh_memory::back_now(records_.get(), wanted * sizeof(NodeRecord));
  const long got = node_file.file().read_at(0, records_.get(), wanted * sizeof(NodeRecord));
  if (got < 0) return std::nullopt;
  // The file got shorter while it was read: list the records that are there.
  count_ = static_cast<std::size_t>(got) / sizeof(NodeRecord);
  const std::span<const NodeRecord> list(records_.get(), count_);
  numbers_ = node_numbers_of(list);
  current_ = current_list_length(numbers_);
  directory_ = directory;
  // For a file changed too recently identity_ stays empty: this list is still good to use, but the
  // next call reads again.
  if (identity && settled(*identity, now_ns(), settle_.count())) identity_ = identity;
  return list;
}

std::optional<std::span<const NodeRecord>> NodeListCache::current_records(
    const std::string& directory, NodeListFile& node_file) {
  const auto all = records(directory, node_file);
  if (!all) return std::nullopt;
  // current_ belongs to the list that records() has just checked or read, so that call must come
  // first. It is never above count_.
  return all->first(current_);
}

const std::vector<uint16_t>* NodeListCache::node_numbers(const std::string& directory,
                                                         NodeListFile& node_file) {
  // These are the numbers of all records, the stale tail included.
  return records(directory, node_file) ? &numbers_ : nullptr;
}

std::optional<std::vector<uint16_t>> read_current_nodes(const std::string& directory,
                                                        NodeListCache& node_lists) {
  NodeListFile node_file;
  if (!open_node_list(node_file, directory)) return std::nullopt;
  const auto records = node_lists.current_records(directory, node_file);
  if (!records) return std::nullopt;
  return node_numbers_of(*records);
}

std::optional<std::vector<uint16_t>> read_reachable_nodes(const std::string& directory,
                                                          uint16_t own_node,
                                                          NodeListCache& node_lists) {
  NodeListFile node_file;
  if (!open_node_list(node_file, directory)) return std::nullopt;
  const auto records = node_lists.current_records(directory, node_file);
  if (!records) return std::nullopt;
  return reachable_nodes(*records, own_node);
}

}  // namespace netupdate
