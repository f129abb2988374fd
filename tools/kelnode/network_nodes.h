#pragma once
// What the three files of a network say about its nodes, read together:
// which numbers are taken, the lowest free one, and one line per node for
// the list.

#include <optional>
#include <string>
#include <vector>

#include "netcheck/network_check.h"

namespace kelnode {

// Where a node number is first used: "BBSLIST.NET line 4", "CONNECT.NET
// line 7, an entry on the line of @2"; nothing when no file uses it.
std::optional<std::string> where_used(const netcheck::NetworkFiles& files, unsigned node);

// The lowest node number at or above `from` that no file uses; nothing when
// every number up to 32767 is taken.
std::optional<unsigned> next_free_node(const netcheck::NetworkFiles& files, unsigned from);

// One node as the three files give it; a field a file lacks is empty.
struct NodeSummary {
  unsigned number = 0;
  std::string flags;
  std::string name;
  std::string phone;
  std::string address;      // host[:port] of its BINKP.NET line
  std::string connections;  // the entries of its CONNECT.NET line
};

// Every node that one of the files has a line for, in node order: the
// first line of a node in BBSLIST.NET and CONNECT.NET and its last in
// BINKP.NET, as the nodes keep them.
std::vector<NodeSummary> merged_nodes(const netcheck::NetworkFiles& files);

// The nodes one line each, in columns, "-" for what a file lacks.
std::string format_node_list(const std::vector<NodeSummary>& nodes);

}  // namespace kelnode
