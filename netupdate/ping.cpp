// The ping: a content-less packet to every node, in P4.NET or, in WWIV 5's
// form, in a pending file, after SUBS.INF has been offered for deletion and
// made sure to exist.

#include "netupdate/ping.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "netupdate/node_list.h"
#include "netupdate/node_list_cache.h"
#include "netupdate/roles.h"
#include "netupdate/sender.h"
#include "packet/packet_builder.h"
#include "packet/packet_file.h"
#include "platform/dos_file.h"
#include "records/bbs_path.h"
#include "records/settings_record.h"

namespace netupdate {

using packet::append_packet;
using packet::build_packet;
using packet::open_packet_file;
using packet::packet_date;
using packet::PacketFileCache;
using packet::PING_MAIN_TYPE;
using records::bbs_path;
using records::CurrentNetwork;
using records::PacketForm;
using records::SET_EXPERT;
using records::SET_SUPER_FAST;

namespace {

// False when the keys have ended at the question: the ping stops there.
bool prepare_subs_inf(const std::string& path, SendView& view) {
  if (file_exists(path)) {
    const SubsInfAnswer answer = view.delete_subs_inf();
    if (answer == SubsInfAnswer::keys_ended) return false;
    if (answer == SubsInfAnswer::remove) dos::remove_file(path);
  }
  // A kept SUBS.INF stays as it is; a deleted or missing one is now empty.
  dos::File subs_inf;
  subs_inf.open(path, dos::OpenMode::read_write_create);
  return true;
}

// The node list of the packet: in fast mode a copy of BBSDATA.IND; from
// BBSDATA.NET otherwise, and whenever the index does not hold one entry per
// record. Nothing when BBSDATA.NET cannot be read.
std::optional<std::vector<uint16_t>> ping_node_list(const std::string& directory,
                                                    NodeListFile& node_file,
                                                    std::size_t list_length, bool fast,
                                                    NodeListCache& node_lists, SendView& view) {
  if (fast) {
    view.quick_ping();
    std::optional<std::vector<uint16_t>> index = read_matching_index(directory, list_length);
    if (index) return index;
  }
  const std::vector<uint16_t>* nodes = node_lists.node_numbers(directory, node_file);
  if (!nodes || nodes->size() != list_length) return std::nullopt;
  if (!fast) view.nodes_listed(nodes->size());
  return *nodes;
}

// What the ping did, and whether it ended as it should, its line to be
// closed: not when it ended before its packet was built.
struct PingEnd {
  SendOutcome outcome;
  bool ended_normally = false;
};

PingEnd ping_in_packet_file(const CurrentNetwork& net, const std::string& directory, bool fast,
                            NodeListCache& node_lists, PacketFileCache& packet_files,
                            SendView& view) {
  const uint32_t date = packet_date();
  NodeListFile node_file;
  if (!open_node_list(node_file, directory)) return {skipped_send("BBSDATA.NET cannot be read")};
  dos::File packets;
  const auto packet_path = bbs_path(directory, "P4.NET");
  if (!packet_path || !open_packet_file(packets, *packet_path, packet_files))
    return {failed_send("P4.NET cannot be written", "ping")};

  const std::size_t list_length = listed_records(node_file.file().length());
  const std::optional<std::vector<uint16_t>> nodes =
      ping_node_list(directory, node_file, list_length, fast, node_lists, view);
  if (!nodes) return {skipped_send("BBSDATA.NET cannot be read")};
  const std::vector<uint8_t> packet =
      build_packet(net.own_node, {PING_MAIN_TYPE}, date, *nodes, {});
  if (!append_packet(packets, packet, packet_files))
    return {failed_send("P4.NET could not be written", "ping"), true};
  return {sent_send("ping", list_length, packet.size()), true};
}

// The ping's packet in a pending file, to every reachable node but the own;
// in fast mode its node list comes from BBSDATA.IND. Skipped exactly when it
// ended before anything was shown: no node list, or no node to ping.
SendOutcome ping_in_pending_file(const CurrentNetwork& net, const std::string& directory, bool fast,
                                 NodeListCache& node_lists, SendView& view) {
  const uint32_t date = packet_date();
  // The fast ping copies the index; without one it lists the records.
  std::optional<std::vector<uint16_t>> nodes;
  if (fast) nodes = read_reachable_index_entries(directory, net.own_node);
  if (!nodes) nodes = read_reachable_nodes(directory, net.own_node, node_lists);
  if (!nodes) return skipped_send("BBSDATA.NET cannot be read");
  if (nodes->empty()) return skipped_send("no node to send to");

  if (fast)
    view.quick_ping();
  else
    view.nodes_listed(nodes->size());
  return write_pending(directory, build_packet(net.own_node, {PING_MAIN_TYPE}, date, *nodes, {}),
                       "ping", nodes->size());
}

}  // namespace

bool file_exists(std::string_view path) {
  return dos::file_exists(path);
}

SendOutcome ping_network(const CurrentNetwork& net, uint16_t flags, NodeListCache& node_lists,
                         PacketFileCache& packet_files, SendView& view) {
  if (const char* refusal = role_refusal(Role::none, net)) {
    view.refused(refusal, (flags & SET_EXPERT) != 0);
    return refused_outcome(Role::none, net);
  }
  std::string directory = net.directory();
  const auto subs_inf = bbs_path(directory, "SUBS.INF");
  if (subs_inf && !prepare_subs_inf(*subs_inf, view)) return skipped_send("the keys ended");
  view.packets_begin();
  const bool fast = (flags & SET_SUPER_FAST) != 0;
  PingEnd end;
  if (net.packet_form == PacketForm::wwiv5) {
    end.outcome = ping_in_pending_file(net, directory, fast, node_lists, view);
    end.ended_normally = end.outcome.result != SendResult::skipped;
  } else {
    end = ping_in_packet_file(net, directory, fast, node_lists, packet_files, view);
  }
  view.packets_end();
  if (end.ended_normally) view.ping_ended();
  return end.outcome;
}

}  // namespace netupdate
