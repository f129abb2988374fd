/*
 * Works out, node by node, what differs between two sets of a network's information files, and
 * puts the result into words. compare_node_files passes over a file whose bytes are the same and
 * reads the others into maps keyed by node number. Differences in BBSLIST.NET give the added and
 * removed lists; what changed of the remaining nodes is gathered from all three files as bits in
 * one shared map, which becomes the changed list only at the end. The ordered maps and sets give
 * each list its rising node order. changes_text and changes_words work from the finished
 * NodeChanges alone.
 */
#include "netupdate/node_changes.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "records/network_files.h"

namespace netupdate {

namespace {

// What the nodes take of a node's BBSLIST.NET line.
struct ListedNode {
  std::string name;
  std::string phone;
  std::string flags;  // sorted: their order means nothing
};

// A node's links as the nodes read them, in order of node and cost.
using Links = std::vector<std::pair<unsigned, float>>;

// The comparison is needed by mark_differences, which compares whole optional values.
struct Address {
  std::string host;
  unsigned port = 0;
  bool operator==(const Address&) const = default;
};

// Gives a pointer so that a file that is not there (nullptr) can be told from an empty one. It
// points into `files` and is good only as long as that map is unchanged.
const std::string_view* text_of(const FileViews& files, const char* name) {
  const auto found = files.find(name);
  return found == files.end() ? nullptr : &found->second;
}

// A node listed twice counts with its first line, as the first one found.
std::map<unsigned, ListedNode> listed_nodes(std::string_view text) {
  std::map<unsigned, ListedNode> nodes;
  for (const records::BbsListNode& node : records::read_bbslist(text)) {
    if (node.number == 0) continue;
    std::string flags = node.flags;
    // "<$" and "$<" both become "$<" here, so a mere change of order compares equal.
    std::sort(flags.begin(), flags.end());
    // emplace leaves an entry that is already there alone, which is what makes the first line
    // count; assigning with [] would let the last one win.
    nodes.emplace(node.number, ListedNode{node.name, node.phone, std::move(flags)});
  }
  return nodes;
}

// The lines of a node add up; lines the nodes drop count for nothing.
std::map<unsigned, Links> node_links(std::string_view text) {
  std::map<unsigned, Links> links;
  for (const records::ConnectLine& line : records::read_connect(text)) {
    // Skipped before links[] is touched, so a node with nothing but dropped lines gets no entry at
    // all.
    if (!line.dropped.empty()) continue;
    Links& of_node = links[line.node];
    for (const records::ConnectLink& link : line.links) of_node.emplace_back(link.node, link.cost);
  }
  // Sorted once all lines are in, so "5=1 7=1.5" and "7=1.5 5=1" give the same list, as do links
  // spread over several lines.
  for (auto& [node, of_node] : links) std::sort(of_node.begin(), of_node.end());
  return links;
}

std::map<unsigned, Address> node_addresses(std::string_view text) {
  std::map<unsigned, Address> addresses;
  for (const records::BinkpEntry& entry : records::read_binkp(text)) {
    // An entry without a node number cannot be compared by node and is passed over; of two for one
    // node the first stays.
    if (entry.node) addresses.emplace(*entry.node, Address{entry.host, entry.port});
  }
  return addresses;
}

// A missing node gives nullopt, which equals another nullopt and differs from every value. So an
// entry that appears or goes away counts as a difference without a case of its own.
template <typename Value>
std::optional<Value> value_at(const std::map<unsigned, Value>& map, unsigned node) {
  const auto found = map.find(node);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

// Marks `kind` for every node whose entry differs between the two maps.
template <typename Value>
void mark_differences(const std::map<unsigned, Value>& before, const std::map<unsigned, Value>& now,
                      unsigned kind, std::map<unsigned, unsigned>& kinds) {
  // The nodes of both maps together, so that one found on only one side is looked at too.
  std::set<unsigned> nodes;
  for (const auto& entry : before) nodes.insert(entry.first);
  for (const auto& entry : now) nodes.insert(entry.first);
  for (const unsigned node : nodes) {
    // The bit is added to those already there: a name change (1) and an address change (16) of one
    // node make 17.
    if (value_at(before, node) != value_at(now, node)) kinds[node] |= kind;
  }
}

// Goes through the new list for added and altered nodes, then through the old one for those that
// are gone. Both maps run in rising order, and so do the lists filled here, as the binary search
// in contains() requires.
void compare_lists(std::string_view before_text, std::string_view now_text, NodeChanges& changes,
                   std::map<unsigned, unsigned>& kinds) {
  const auto before = listed_nodes(before_text);
  const auto now = listed_nodes(now_text);
  for (const auto& [node, listed] : now) {
    const auto old = before.find(node);
    if (old == before.end()) {
      changes.added.push_back(node);
      continue;
    }
    if (old->second.name != listed.name) kinds[node] |= CHANGED_NAME;
    if (old->second.phone != listed.phone) kinds[node] |= CHANGED_PHONE;
    if (old->second.flags != listed.flags) kinds[node] |= CHANGED_FLAGS;
  }
  for (const auto& entry : before) {
    if (!now.count(entry.first)) changes.removed.push_back(entry.first);
  }
}

bool contains(const std::vector<unsigned>& sorted, unsigned node) {
  return std::binary_search(sorted.begin(), sorted.end(), node);
}

std::string node_name(unsigned node) {
  return "@" + std::to_string(node);
}

// Words come in the order of the table, joined by slashes: 17 is 16 + 1 and gives "name/address".
// A new kind needs its row here, or its bit leaves no word.
std::string kinds_text(unsigned kinds) {
  static constexpr std::pair<unsigned, const char*> WORDS[] = {{CHANGED_NAME, "name"},
                                                               {CHANGED_PHONE, "phone"},
                                                               {CHANGED_FLAGS, "flags"},
                                                               {CHANGED_CONNECTIONS, "connections"},
                                                               {CHANGED_ADDRESS, "address"}};
  std::string text;
  for (const auto& [kind, word] : WORDS) {
    if (kinds & kind) text += (text.empty() ? "" : "/") + std::string(word);
  }
  return text;
}

// "(@1, @2 and 3 more)"
std::string listed(const std::vector<std::string>& entries, std::size_t most) {
  std::string text;
  // With 40 entries, a limit of 3 shows three and then "and 37 more"; a limit of 0 shows none and
  // gives "(40 more)".
  const std::size_t shown = std::min(entries.size(), most);
  for (std::size_t i = 0; i < shown; ++i) text += (i == 0 ? "" : ", ") + entries[i];
  if (entries.size() > shown)
    text += (shown == 0 ? "" : " and ") + std::to_string(entries.size() - shown) + " more";
  return "(" + text + ")";
}

std::vector<std::string> node_names(const std::vector<unsigned>& nodes) {
  std::vector<std::string> names;
  names.reserve(nodes.size());
  for (const unsigned node : nodes) names.push_back(node_name(node));
  return names;
}

}  // namespace

FileViews views_of(const FileTexts& texts) {
  FileViews views;
  // The loop takes each text by reference; a copy made in the loop would be gone while the view
  // still pointed at it.
  for (const auto& [name, text] : texts) views.emplace(name, text);
  return views;
}

NodeChanges compare_node_files(const FileViews& before, const FileViews& now) {
  NodeChanges changes;
  std::map<unsigned, unsigned> kinds;
  // A file missing from `before` reads as empty text, so everything in the new one counts as a
  // difference.
  const auto before_text = [&](const char* name) {
    const std::string_view* text = text_of(before, name);
    return text ? *text : std::string_view();
  };
  // A file whose bytes are those of the copy changes no node: only a file
  // that changed is read node by node.
  const auto changed = [&](const char* name) -> const std::string_view* {
    // nullptr stands both for a file that is not sent and for one with the same bytes; either way
    // the comparison below is skipped.
    const std::string_view* text = text_of(now, name);
    return text != nullptr && *text != before_text(name) ? text : nullptr;
  };
  if (const std::string_view* list = changed("BBSLIST.NET"))
    compare_lists(before_text("BBSLIST.NET"), *list, changes, kinds);
  if (const std::string_view* connect = changed("CONNECT.NET"))
    mark_differences(node_links(before_text("CONNECT.NET")), node_links(*connect),
                     CHANGED_CONNECTIONS, kinds);
  if (const std::string_view* binkp = changed("BINKP.NET"))
    mark_differences(node_addresses(before_text("BINKP.NET")), node_addresses(*binkp),
                     CHANGED_ADDRESS, kinds);
  // A node added or removed is that, whatever else changed of it.
  for (const auto& [node, of_node] : kinds) {
    // When @5 is removed together with its links, both @5 and its neighbour @1 have a connections
    // bit. @5 is left out here and @1 stays as changed.
    if (!contains(changes.added, node) && !contains(changes.removed, node))
      changes.changed.push_back({node, of_node});
  }
  return changes;
}

std::string changes_text(const NodeChanges& changes, std::size_t most_listed) {
  if (changes.empty()) return "no node added, removed or changed";
  std::vector<std::string> changed;
  changed.reserve(changes.changed.size());
  for (const NodeChange& change : changes.changed)
    changed.push_back(node_name(change.node) + " " + kinds_text(change.kinds));
  const std::pair<const char*, std::vector<std::string>> parts[] = {
      {"added", node_names(changes.added)},
      {"removed", node_names(changes.removed)},
      {"changed", changed}};
  // Empty until the first part is written, and so also the sign that the noun is still due: with
  // nothing added, "1 node removed (@5)" comes first and "1 changed (...)" follows without the
  // noun.
  std::string text;
  for (const auto& [word, entries] : parts) {
    if (entries.empty()) continue;
    // The first count names what it counts.
    const std::string noun =
        text.empty() ? (entries.size() == 1 ? " node " : " nodes ") : std::string(" ");
    text += (text.empty() ? "" : ", ") + std::to_string(entries.size()) + noun + word + " " +
            listed(entries, most_listed);
  }
  return text;
}

// One string for each node, so that a caller can count the nodes by the entries. What changed of a
// node is not told here.
std::vector<std::string> changes_words(const NodeChanges& changes) {
  std::vector<std::string> words;
  words.reserve(changes.count());
  const auto add = [&](const char* word, const std::vector<unsigned>& nodes) {
    // Only the first node of a list carries the word: 8315 and 8316 give "added @8315" and
    // "@8316".
    for (std::size_t i = 0; i < nodes.size(); ++i)
      words.push_back((i == 0 ? std::string(word) + " " : "") + node_name(nodes[i]));
  };
  add("added", changes.added);
  add("removed", changes.removed);
  std::vector<unsigned> changed;
  for (const NodeChange& change : changes.changed) changed.push_back(change.node);
  add("changed", changed);
  return words;
}

}  // namespace netupdate
