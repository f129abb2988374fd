#pragma once
// The states a power failure can leave of a recorded run, in the model of the
// crash-consistency studies: the operations on names (creations, renames,
// removals, truncations) reach the disk in program order; a write's bytes are
// on the disk only once its file has been synced. So after any prefix of the
// run: the last write may be lost, cut at any byte (at sector boundaries and
// at odd bytes here), or have grown the file with zeros; any append that no
// sync has covered may have grown its file with zeros while later ones
// reached the disk; and a renamed file whose writes no sync covered may have
// lost them while its new name stands.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/crash/operation_log.h"

namespace crash_model {

using operation_log::Operation;
using Kind = dos::FileOperation::Kind;

// The files a state differs in from the run's starting directory: path (as
// recorded, relative to the run's directory) to content, nothing for a file
// that is not there.
using Files = std::map<std::string, std::optional<std::string>>;

enum class WriteAs { whole, lost, cut, zeros };

// How one operation of a state is applied.
struct Change {
  std::size_t op = 0;
  WriteAs as = WriteAs::whole;
  std::size_t cut = 0;  // bytes kept of a cut write
};

struct State {
  std::size_t prefix = 0;       // operations applied
  std::vector<Change> changes;  // writes not applied whole
  std::string what;             // for the failure message
};

// Which file (whatever its name at the time) each operation works on, and
// whether a write grew its file.
struct Analysis {
  std::vector<int> file;    // -1: none
  std::vector<bool> grows;  // a write past the file's end
};

inline Analysis analyse(
    const std::vector<Operation>& ops,
    const std::function<std::optional<std::size_t>(const std::string&)>& size_at_start) {
  Analysis result;
  std::map<std::string, int> id_of;
  std::map<int, std::size_t> size_of;
  int next_id = 0;
  const auto id = [&](const std::string& path) {
    auto found = id_of.find(path);
    if (found != id_of.end()) return found->second;
    const int made = next_id++;
    id_of[path] = made;
    size_of[made] = size_at_start(path).value_or(0);
    return made;
  };
  for (const Operation& op : ops) {
    int file = -1;
    bool grows = false;
    switch (op.kind) {
      case Kind::create:
      case Kind::sync:
        file = id(op.path);
        break;
      case Kind::write: {
        file = id(op.path);
        const std::size_t end = static_cast<std::size_t>(op.offset) + op.data.size();
        grows = end > size_of[file];
        size_of[file] = std::max(size_of[file], end);
        break;
      }
      case Kind::truncate:
        file = id(op.path);
        size_of[file] = static_cast<std::size_t>(op.length);
        break;
      case Kind::rename:
      case Kind::replace:
        file = id(op.path);
        id_of.erase(op.path);
        id_of[op.to] = file;
        break;
      case Kind::remove:
        file = id(op.path);
        id_of.erase(op.path);
        break;
    }
    result.file.push_back(file);
    result.grows.push_back(grows);
  }
  return result;
}

// True when no sync of the write's file comes after it within the prefix.
inline bool unsynced(const std::vector<Operation>& ops, const Analysis& a, std::size_t write,
                     std::size_t prefix) {
  for (std::size_t i = write + 1; i < prefix; ++i) {
    if (ops[i].kind == Kind::sync && a.file[i] == a.file[write]) return false;
  }
  return true;
}

constexpr std::size_t SECTOR = 512;

// Where the last write of a prefix may be cut: at each sector boundary of the
// file it crosses, and at a few odd bytes.
inline std::set<std::size_t> cut_points(const Operation& op) {
  std::set<std::size_t> cuts;
  const std::size_t size = op.data.size();
  const std::size_t offset = static_cast<std::size_t>(op.offset);
  for (std::size_t boundary = (offset / SECTOR + 1) * SECTOR; boundary < offset + size;
       boundary += SECTOR)
    cuts.insert(boundary - offset);
  for (const std::size_t odd : {std::size_t{1}, (size / 2) | 1, size - 1}) {
    if (odd > 0 && odd < size) cuts.insert(odd);
  }
  return cuts;
}

// Every state of the model for the recorded run, some of them alike.
inline std::vector<State> states_of(const std::vector<Operation>& ops, const Analysis& a) {
  std::vector<State> states;
  for (std::size_t prefix = 0; prefix <= ops.size(); ++prefix) {
    const std::string at = "after " + std::to_string(prefix) + " operations";
    states.push_back({prefix, {}, at});
    if (prefix == 0) continue;
    const std::size_t last = prefix - 1;
    if (ops[last].kind == Kind::write) {
      states.push_back({prefix, {{last, WriteAs::lost, 0}}, at + ", the last write lost"});
      for (const std::size_t cut : cut_points(ops[last]))
        states.push_back({prefix,
                          {{last, WriteAs::cut, cut}},
                          at + ", the last write cut after " + std::to_string(cut) + " bytes"});
    }
    std::vector<Change> every_append;
    for (std::size_t i = 0; i < prefix; ++i) {
      if (ops[i].kind != Kind::write || !a.grows[i] || !unsynced(ops, a, i, prefix)) continue;
      every_append.push_back({i, WriteAs::zeros, 0});
      states.push_back({prefix,
                        {{i, WriteAs::zeros, 0}},
                        at + ", the append of operation " + std::to_string(i) + " zeros"});
    }
    if (every_append.size() > 1)
      states.push_back({prefix, every_append, at + ", every unsynced append zeros"});
    for (std::size_t r = 0; r < prefix; ++r) {
      if (ops[r].kind != Kind::rename && ops[r].kind != Kind::replace) continue;
      std::vector<Change> lost;
      for (std::size_t i = 0; i < r; ++i) {
        if (ops[i].kind == Kind::write && a.file[i] == a.file[r] && unsynced(ops, a, i, r))
          lost.push_back({i, WriteAs::zeros, 0});
      }
      if (!lost.empty())
        states.push_back(
            {prefix, lost,
             at + ", the data of the file renamed by operation " + std::to_string(r) + " lost"});
    }
  }
  return states;
}

// The files of a state, starting from what `at_start` gives for a path.
inline Files files_of(
    const std::vector<Operation>& ops, const State& state,
    const std::function<std::optional<std::string>(const std::string&)>& at_start) {
  Files files;
  const auto content = [&](const std::string& path) -> std::optional<std::string>& {
    auto found = files.find(path);
    if (found == files.end()) found = files.emplace(path, at_start(path)).first;
    return found->second;
  };
  for (std::size_t i = 0; i < state.prefix; ++i) {
    const Operation& op = ops[i];
    switch (op.kind) {
      case Kind::create: {
        auto& file = content(op.path);
        if (!file) file = std::string();
        break;
      }
      case Kind::write: {
        auto& file = content(op.path);
        if (!file) file = std::string();
        Change change{i, WriteAs::whole, 0};
        for (const Change& c : state.changes) {
          if (c.op == i) change = c;
        }
        const std::size_t offset = static_cast<std::size_t>(op.offset);
        const std::size_t old_size = file->size();
        switch (change.as) {
          case WriteAs::whole:
          case WriteAs::cut: {
            const std::size_t n = change.as == WriteAs::cut ? change.cut : op.data.size();
            if (file->size() < offset + n) file->resize(offset + n, '\0');
            file->replace(offset, n, op.data.substr(0, n));
            break;
          }
          case WriteAs::lost:
            break;
          case WriteAs::zeros:
            // The file grew; the bytes it had keep what they held.
            if (old_size < offset + op.data.size()) file->resize(offset + op.data.size(), '\0');
            break;
        }
        break;
      }
      case Kind::truncate: {
        auto& file = content(op.path);
        if (file) file->resize(static_cast<std::size_t>(op.length), '\0');
        break;
      }
      case Kind::sync:
        break;
      case Kind::rename:
      case Kind::replace: {
        std::optional<std::string> moved = content(op.path);
        content(op.path).reset();
        content(op.to) = std::move(moved);
        break;
      }
      case Kind::remove:
        content(op.path).reset();
        break;
    }
  }
  return files;
}

}  // namespace crash_model
