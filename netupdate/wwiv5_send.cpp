/*
 * Sends an information file or a ping in WWIV 5's form, as one new pending file in the network
 * directory. Both sends settle the node list first, build the whole packet in memory and hand it
 * to write_pending, so a send that stops early leaves no file behind. Helpers return nothing when
 * a file can't be read and an empty list when no node qualifies, and the sends report the two
 * differently. The shared NodeListCache supplies the records of BBSDATA.NET.
 */
#include "netupdate/wwiv5_send.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "netupdate/net_info_packet.h"
#include "netupdate/node_list.h"
#include "netupdate/notice_writer.h"
#include "packet/net_info.h"
#include "packet/pending_file.h"
#include "platform/dos_file.h"
#include "records/bbs_path.h"
#include "records/settings_record.h"
#include "terminal/terminal.h"

namespace {

// The whole file; nothing when it cannot be read, or when it is larger than
// one packet carries (then the screen says so).
std::optional<std::vector<uint8_t>> read_whole_file(const std::string& directory,
                                                    const char* file_name) {
  dos::File file;
  const auto path = bbs_path(directory, file_name);
  if (!path || !file.open(*path, dos::OpenMode::read_only)) return std::nullopt;
  const long length = file.length();
  // Tested before the cast below, which would turn a negative length into a huge one and report an
  // unreadable file as too large.
  if (length < 0) return std::nullopt;
  if (static_cast<unsigned long>(length) > MAX_NET_INFO_TEXT) {
    terminal.write_text((std::string(file_name) + " is over 16 MB and was not sent").c_str());
    terminal.new_lines(1);
    return std::nullopt;
  }
  return read_file_bytes(file, MAX_NET_INFO_TEXT);
}

// Nothing means that BBSDATA.NET could not be read; an empty list means that it was read but holds
// no reachable node.
std::optional<std::vector<uint16_t>> reachable_nodes_of(const std::string& directory,
                                                        uint16_t own_node,
                                                        NodeListCache& node_lists) {
  NodeListFile node_file;
  if (!node_file.open(directory, "BBSDATA.NET")) return std::nullopt;
  const auto records = node_lists.current_records(directory, node_file);
  if (!records) return std::nullopt;
  return reachable_nodes(*records, own_node);
}

std::optional<std::vector<uint16_t>> reachable_index_entries_of(const std::string& directory,
                                                                uint16_t own_node) {
  RecordFile<uint16_t> index;
  if (!index.open(directory, "BBSDATA.IND")) return std::nullopt;
  // An empty index, or one that cannot be read whole, is as good as none.
  const long entries = index.count();
  if (entries <= 0) return std::nullopt;
  std::vector<uint16_t> read = index.read_all(MAX_LISTED_NODES);
  // A short read is refused rather than sent to part of the net: 3 entries with only 2 read give
  // nothing. An index longer than MAX_LISTED_NODES is no short read, as only that many were asked
  // for.
  if (read.size() < std::min(static_cast<std::size_t>(entries), MAX_LISTED_NODES))
    return std::nullopt;
  // The list is cut to its current length before the filter, so entries behind that length do not
  // get into a packet.
  read.resize(current_list_length(read));
  return reachable_index_entries(read, own_node);
}

std::vector<uint8_t> net_info_text(const NetInfoKind& kind, const std::vector<uint8_t>& content) {
  // A kind without a file name travels as the bare content. Otherwise the name put in front is the
  // kind's, not the one the caller opened the file by.
  if (kind.file_name == nullptr) return content;
  return named_file_text(kind.file_name, NET_INFO_FILE_REPLACE, content);
}

// Takes the node list of the packet it announces, so both go to the same nodes. The text goes
// without a closing zero, and the date is taken anew, so it may be later than that of the file's
// packet.
std::vector<uint8_t> notice_packet(const CurrentNetwork& net, const std::vector<uint16_t>& nodes,
                                   const char* file_name) {
  const std::string text = notice_text(net, file_name);
  return build_listed_packet(net.own_node, NOTICE_MAIN_TYPE, 0, nodes,
                             std::vector<uint8_t>(text.begin(), text.end()), packet_date());
}

// The two must be different vectors: inserting a vector's own range into itself is undefined.
void append_bytes(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

// The pending file made of `bytes` for what `what` names ("ping", a file).
SendOutcome write_pending(const std::string& directory, const std::vector<uint8_t>& bytes,
                          const std::string& what, std::size_t nodes) {
  const std::optional<std::string> pending = write_pending_file(directory, bytes);
  if (!pending) return failed_send("the pending file could not be written; " + what + " not sent");
  // The size is that of the whole pending file, including a notice if there is one.
  SendOutcome sent = sent_send(what, nodes, bytes.size());
  sent.pending_files.push_back(*pending);
  return sent;
}

SendOutcome no_reachable_node() {
  return skipped_send("no node to send to");
}

}  // namespace

// The kind, the file and the nodes are checked in this order, and each failure returns before any
// dots are drawn. By then only the message about a file over 16 MB can have reached the screen.
SendOutcome send_net_info_file(const CurrentNetwork& net, uint16_t flags, const char* file_name,
                               uint16_t minor_type, NodeListCache& node_lists) {
  const uint32_t date = packet_date();
  const std::string directory = net.directory();
  const std::string name = outcome_file_name(file_name);
  const std::optional<NetInfoKind> kind = net_info_kind(minor_type);
  if (!kind) return skipped_send(name + " has no network-information kind");
  const std::optional<std::vector<uint8_t>> content = read_whole_file(directory, file_name);
  if (!content) return skipped_send(name + " cannot be read or is over 16 MB");
  const std::optional<std::vector<uint16_t>> nodes =
      reachable_nodes_of(directory, net.own_node, node_lists);
  if (!nodes) return skipped_send("BBSDATA.NET cannot be read");
  if (nodes->empty()) return no_reachable_node();

  draw_node_dots(nodes->size());
  std::vector<uint8_t> pending =
      build_listed_packet(net.own_node, NET_INFO_MAIN_TYPE, kind->minor_type, *nodes,
                          net_info_text(*kind, *content), date);
  // The notice follows in the same buffer, so the file's packet and its notice are written
  // together or not at all.
  if (flags & SET_SEND_SSM) append_bytes(pending, notice_packet(net, *nodes, file_name));
  terminal.write_text("\nReading File\n");
  return write_pending(directory, pending, name, nodes->size());
}

SendOutcome send_ping_in_pending_file(const CurrentNetwork& net, const std::string& directory,
                                      bool fast, NodeListCache& node_lists) {
  const uint32_t date = packet_date();
  // The fast ping copies the index; without one it lists the records.
  std::optional<std::vector<uint16_t>> nodes;
  // Only an index that gives nothing leads to the records. One that was read but has no reachable
  // entry gives an empty list, which ends the ping as skipped.
  if (fast) nodes = reachable_index_entries_of(directory, net.own_node);
  if (!nodes) nodes = reachable_nodes_of(directory, net.own_node, node_lists);
  if (!nodes) return skipped_send("BBSDATA.NET cannot be read");
  if (nodes->empty()) return no_reachable_node();

  // Depends on what was asked for, not on where the nodes came from: a fast ping that fell back to
  // the records shows this text too.
  if (fast)
    terminal.write_text("Quick Pinging net");
  else
    draw_node_dots(nodes->size());
  return write_pending(directory,
                       build_listed_packet(net.own_node, PING_MAIN_TYPE, 0, *nodes, {}, date),
                       "ping", nodes->size());
}
