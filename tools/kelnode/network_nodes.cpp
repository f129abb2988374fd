/*
 * Answers questions about the node numbers of a network: where one is used, which is the next free
 * one, and what the three files together say of each node. Every answer is read afresh from the
 * texts in memory; a file without text is passed over and nothing is changed. The node summaries
 * come in order of number, in the shape format_node_list lays out as a table.
 */
#include "tools/kelnode/network_nodes.h"

#include <algorithm>
#include <array>
#include <map>

#include "records/network_files.h"
#include "tools/kelnode/line_form.h"

namespace kelnode {

namespace {

using records::MAX_NODE_NUMBER;

std::string line_of(const netcheck::NetworkFile& file, std::size_t line) {
  return file.name + " line " + std::to_string(line);
}

}  // namespace

// The files are searched in a fixed order and the first use found is the one told; nullopt means
// that no file names the node, not even as an entry on another's line.
std::optional<std::string> where_used(const netcheck::NetworkFiles& files, unsigned node) {
  if (files.bbslist.text) {
    for (const records::BbsListNode& entry : records::read_bbslist(*files.bbslist.text)) {
      if (entry.number == node) return line_of(files.bbslist, entry.line);
    }
  }
  if (files.connect.text) {
    for (const records::ConnectLine& line : records::read_connect(*files.connect.text)) {
      if (line.node == node) return line_of(files.connect, line.line);
      for (const records::ConnectLink& link : line.links) {
        if (link.node == node)
          return line_of(files.connect, line.line) + ", an entry on the line of @" +
                 std::to_string(line.node);
      }
    }
  }
  if (files.binkp.text) {
    for (const records::BinkpEntry& entry : records::read_binkp(*files.binkp.text)) {
      // The node of an entry is optional here, and an unset one equals no number, so such a line
      // never matches.
      if (entry.node == node) return line_of(files.binkp, entry.line);
    }
  }
  return std::nullopt;
}

// `from` itself may be the answer, and 0 is raised to 1. With 1, 2 and 3 in use, from 0 gives 4.
// Nullopt when every number from there to the limit is taken, or when `from` is above it.
std::optional<unsigned> next_free_node(const netcheck::NetworkFiles& files, unsigned from) {
  std::vector<bool> used(MAX_NODE_NUMBER + 1, false);
  const auto use = [&](unsigned node) {
    // A file may hold a number above the limit. It would index past the end of `used`, and it is
    // never offered anyway.
    if (node <= MAX_NODE_NUMBER) used[node] = true;
  };
  if (files.bbslist.text) {
    for (const records::BbsListNode& entry : records::read_bbslist(*files.bbslist.text))
      use(entry.number);
  }
  if (files.connect.text) {
    for (const records::ConnectLine& line : records::read_connect(*files.connect.text)) {
      use(line.node);
      // A number that is only an entry counts as used too; a new node given it would otherwise
      // inherit that connection.
      for (const records::ConnectLink& link : line.links) use(link.node);
    }
  }
  if (files.binkp.text) {
    for (const records::BinkpEntry& entry : records::read_binkp(*files.binkp.text)) {
      if (entry.node) use(*entry.node);
    }
  }
  for (unsigned node = std::max(from, 1u); node <= MAX_NODE_NUMBER; ++node) {
    if (!used[node]) return node;
  }
  return std::nullopt;
}

// A node gets a row for a line of its own in any of the files, but not for being named on another
// node's line. Where a node has several lines, the first counts in BBSLIST.NET and CONNECT.NET and
// the last in BINKP.NET.
std::vector<NodeSummary> merged_nodes(const netcheck::NetworkFiles& files) {
  std::map<unsigned, NodeSummary> slots;
  const auto slot = [&](unsigned node) -> NodeSummary& {
    // An existing row is left as it is, and references into a std::map stay good as more rows are
    // put in.
    return slots.try_emplace(node, NodeSummary{node, "", "", "", "", ""}).first->second;
  };
  // Which nodes a line was taken for already (the readers cap at 65535).
  std::vector<bool> listed(65536, false);
  if (files.bbslist.text) {
    for (const records::BbsListNode& entry : records::read_bbslist(*files.bbslist.text)) {
      NodeSummary& node = slot(entry.number);
      if (listed[entry.number]) continue;
      listed[entry.number] = true;
      node.flags = entry.flags;
      node.name = entry.name;
      node.phone = entry.phone;
    }
  }
  std::vector<bool> connected(65536, false);
  if (files.connect.text) {
    for (const records::ConnectLine& line : records::read_connect(*files.connect.text)) {
      NodeSummary& node = slot(line.node);
      // A separate mark is needed because the first line may have no entries: after "@3", a later
      // "@3 1=4" must not fill the empty field.
      if (connected[line.node]) continue;
      connected[line.node] = true;
      // The entries as written, also of a line the nodes drop.
      const std::string_view rest = records::trim_blanks(
          line.text.substr(std::min(line.text.size(), line.text.find_first_of(" \t"))));
      // Empty for a line with a number alone: find_first_of then gives npos, which std::min cuts
      // to the length, where substr gives an empty text instead of throwing.
      node.connections = std::string(rest);
    }
  }
  if (files.binkp.text) {
    const std::vector<records::TextLine> lines = records::split_lines(*files.binkp.text);
    for (const records::BinkpEntry& entry : records::read_binkp(*files.binkp.text)) {
      if (!entry.node) continue;
      // The address as the line writes it, port and all.
      const std::string_view line = lines[entry.line - 1].text;
      const std::vector<Token> tokens = tokens_of(FileKind::binkp, line);
      // Assigned without a check, so a later line replaces an earlier one, even with an empty
      // address when it holds only the node.
      slot(*entry.node).address =
          tokens.size() > 1
              ? std::string(line.substr(tokens[1].start, tokens[1].end - tokens[1].start))
              : "";
    }
  }
  std::vector<NodeSummary> nodes;
  nodes.reserve(slots.size());
  for (auto& [number, node] : slots) nodes.push_back(std::move(node));
  return nodes;
}

// The first five columns are padded to their widest text, counted in bytes; the connections come
// last and unpadded, so rows get no trailing blanks. No nodes give an empty text.
std::string format_node_list(const std::vector<NodeSummary>& nodes) {
  const auto shown = [](const std::string& text) { return text.empty() ? std::string("-") : text; };
  constexpr std::size_t COLUMNS = 5;
  std::array<std::size_t, COLUMNS> widths{};
  std::vector<std::array<std::string, COLUMNS + 1>> rows;
  rows.reserve(nodes.size());
  for (const NodeSummary& node : nodes) {
    rows.push_back({"@" + std::to_string(node.number), shown(node.flags), shown(node.name),
                    shown(node.phone), shown(node.address), shown(node.connections)});
    for (std::size_t c = 0; c < COLUMNS; ++c)
      widths[c] = std::max(widths[c], rows.back()[c].size());
  }
  std::string text;
  for (const auto& row : rows) {
    // Two blanks part the columns. With flags "<&" and "-" the width is 2, so "-" is followed by 2
    // - 1 + 2 = 3 blanks.
    for (std::size_t c = 0; c < COLUMNS; ++c)
      text += row[c] + std::string(widths[c] - row[c].size() + 2, ' ');
    text += row[COLUMNS] + "\n";
  }
  return text;
}

}  // namespace kelnode
