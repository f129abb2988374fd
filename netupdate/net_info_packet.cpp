/*
 * Builds network packets as bytes in memory and picks the nodes they go to. The two list functions
 * filter node numbers into a destination list, and net_info_kind turns a classic minor type into
 * the one to send. Where that kind has a file name, named_file_text gives the layout that carries
 * the name with the content. build_listed_packet then joins header, node list and text. The
 * functions share no state.
 */
#include "netupdate/net_info_packet.h"

#include <algorithm>

#include "netupdate/node_list.h"
#include "packet/net_info.h"

namespace {

bool is_listed(uint16_t node, uint16_t own_node) {
  return node != 0 && node != own_node;
}

}  // namespace

// A node that stands twice in the records is listed twice: numbers 9, 5, 9 with own node 5 give 9,
// 9.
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

std::optional<NetInfoKind> net_info_kind(uint16_t minor_type) {
  switch (minor_type) {
    case MINOR_BBSLIST:
      return NetInfoKind{NET_INFO_BBSLIST, nullptr};
    case MINOR_CONNECT:
      return NetInfoKind{NET_INFO_CONNECT, nullptr};
    case MINOR_SUBS:
      return NetInfoKind{NET_INFO_SUBS, nullptr};
    case MINOR_FBACKHDR:
      return NetInfoKind{NET_INFO_FILE, NET_INFO_FBACKHDR_NAME};
    // Here the label is itself the type to send. A NET_INFO value equal to one of the MINOR labels
    // above would be a duplicate case and not compile.
    case NET_INFO_CATEG:
      return NetInfoKind{NET_INFO_CATEG, nullptr};
    case NET_INFO_BINKP:
      return NetInfoKind{NET_INFO_BINKP, nullptr};
    default:
      return std::nullopt;
  }
}

std::vector<uint8_t> named_file_text(std::string_view name, uint16_t flags,
                                     const std::vector<uint8_t>& content) {
  std::vector<uint8_t> text;
  text.reserve(sizeof flags + name.size() + 1 + content.size());
  put_bytes(text, &flags, sizeof flags);
  put_bytes(text, name.data(), name.size());
  // The NUL marks where the name ends and the content starts, so the name must not hold one; the
  // content may.
  text.push_back(0);
  put_bytes(text, content.data(), content.size());
  return text;
}

std::vector<uint8_t> build_listed_packet(uint16_t own_node, uint16_t main_type, uint16_t minor_type,
                                         const std::vector<uint16_t>& nodes,
                                         const std::vector<uint8_t>& text, uint32_t date) {
  // One capped count serves both the header and the list, so the two agree; nodes beyond the cap
  // are left out. The cast to uint16_t below relies on the cap fitting 16 bits.
  const std::size_t listed = std::min(nodes.size(), MAX_LISTED_NODES);
  // The length given to the header is that of the text alone: with 3 nodes and 10 bytes of text it
  // is 10, though 6 bytes of node list stand between header and text.
  const NetHeader header =
      make_net_header(own_node, main_type, minor_type, static_cast<uint16_t>(listed), date,
                      static_cast<uint32_t>(text.size()), 0);
  std::vector<uint8_t> packet;
  packet.reserve(sizeof header + listed * sizeof(uint16_t) + text.size());
  put_bytes(packet, &header, sizeof header);
  put_node_list(packet, nodes, listed);
  put_bytes(packet, text.data(), text.size());
  return packet;
}
