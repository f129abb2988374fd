#pragma once
// Counting what most lines of a file have: the value seen most often, the
// first seen of those tied.

#include <cstddef>
#include <map>
#include <optional>
#include <utility>

namespace kelnode {

template <typename Value>
class Tally {
 public:
  void add(const Value& value) {
    auto [entry, added] = counts_.try_emplace(value, Count{0, seen_});
    ++entry->second.count;
    if (added) ++seen_;
  }
  // The value and how often it was seen; nothing when none was.
  std::optional<std::pair<Value, std::size_t>> most_common() const {
    const typename std::map<Value, Count>::value_type* best = nullptr;
    for (const auto& entry : counts_) {
      if (best == nullptr || entry.second.count > best->second.count ||
          (entry.second.count == best->second.count && entry.second.first < best->second.first))
        best = &entry;
    }
    if (best == nullptr) return std::nullopt;
    return std::make_pair(best->first, best->second.count);
  }

 private:
  struct Count {
    std::size_t count = 0;
    std::size_t first = 0;  // the order in which the values were first seen
  };
  std::map<Value, Count> counts_;
  std::size_t seen_ = 0;
};

}  // namespace kelnode
