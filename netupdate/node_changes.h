#pragma once
// What a full update changes for the nodes: the nodes of BBSLIST.NET added
// and removed since the last full update that went, and for the others what
// changed of them in BBSLIST.NET (name, phone, flags), CONNECT.NET (their
// connections) and BINKP.NET (their address), each file read as the nodes
// read it.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace netupdate {

// A network's information files by name in upper case ("BBSLIST.NET"), each
// its whole text.
using FileTexts = std::map<std::string, std::string>;
// The same files as views of texts that their reader keeps: a send reads
// each file once and hands the same bytes to the check, the comparison, the
// copy and the packets.
using FileViews = std::map<std::string, std::string_view>;

// Views of `texts`, valid while they are.
FileViews views_of(const FileTexts& texts);

enum NodeChangeKind : unsigned {
  CHANGED_NAME = 1,
  CHANGED_PHONE = 2,
  CHANGED_FLAGS = 4,
  CHANGED_CONNECTIONS = 8,
  CHANGED_ADDRESS = 16,
};

struct NodeChange {
  unsigned node = 0;
  unsigned kinds = 0;  // NodeChangeKind bits
  bool operator==(const NodeChange&) const = default;
};

// Each list in rising node order.
struct NodeChanges {
  std::vector<unsigned> added;
  std::vector<unsigned> removed;
  std::vector<NodeChange> changed;
  bool empty() const { return added.empty() && removed.empty() && changed.empty(); }
  std::size_t count() const { return added.size() + removed.size() + changed.size(); }
};

// From the files `before` to the files `now`. A file that is not among `now`
// is not sent and changes nothing; one that is not among `before` is
// compared with an empty file.
NodeChanges compare_node_files(const FileViews& before, const FileViews& now);

// "2 nodes added (@8315, @8316), 1 removed (@63), 3 changed (@5 name, @7
// connections, @9 name/address)", each list giving at most `most_listed`
// nodes and then "and N more"; "no node added, removed or changed".
std::string changes_text(const NodeChanges& changes, std::size_t most_listed);

// The nodes one by one in the words of a notice, in the order added,
// removed, changed: "added @8315", "@8316", "removed @63", ...
std::vector<std::string> changes_words(const NodeChanges& changes);

}  // namespace netupdate
