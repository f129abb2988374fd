// The ping: a content-less packet to every node in P4.NET, after SUBS.INF has
// been offered for deletion and made sure to exist.

#include "netupdate/ping.h"

#include <algorithm>
#include <string>
#include <vector>

#include "netupdate/node_list.h"
#include "netupdate/packet/packet_file.h"
#include "netupdate/roles.h"
#include "netupdate/wwiv5_send.h"
#include "platform/dos_file.h"
#include "records/bbs_path.h"
#include "records/settings_record.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"

namespace {

void prepare_subs_inf(const std::string& path) {
  if (file_exists(path)) {
    terminal.write_text("\n\0035SUBS.INF exists, do you wish to delete it? \0030");
    if (confirm_default_no()) dos::remove_file(path);
  }
  // A kept SUBS.INF stays as it is; a deleted or missing one is now empty.
  dos::File subs_inf;
  subs_inf.open(path, dos::OpenMode::read_write_create);
}

// The index's bytes, when it holds exactly one entry per listed node.
std::optional<std::vector<uint8_t>> read_matching_index(const std::string& directory,
                                                        std::size_t list_length) {
  RecordFile<uint16_t> index;
  if (!index.open(directory, "BBSDATA.IND")) return std::nullopt;
  long length = index.file().length();
  if (length < 0 || static_cast<std::size_t>(length) != list_length * sizeof(uint16_t)) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
  if (index.read_at(0, bytes.data(), bytes.size()) != length) return std::nullopt;
  return bytes;
}

// The node list of the packet: in fast mode a copy of BBSDATA.IND; from
// BBSDATA.NET otherwise, and whenever the index does not hold one entry per
// record. False when BBSDATA.NET cannot be read.
bool put_ping_node_list(std::vector<uint8_t>& packet, const std::string& directory,
                        NodeListFile& node_file, std::size_t list_length, bool fast,
                        NodeListCache& node_lists) {
  if (fast) {
    terminal.write_text("Quick Pinging net");
    std::optional<std::vector<uint8_t>> index = read_matching_index(directory, list_length);
    if (index) {
      put_bytes(packet, index->data(), index->size());
      return true;
    }
  }
  const std::vector<uint16_t>* nodes = node_lists.node_numbers(directory, node_file);
  if (!nodes || nodes->size() != list_length) return false;
  if (!fast) draw_node_dots(nodes->size());
  put_node_list(packet, *nodes, nodes->size());
  return true;
}

// What the ping did, and whether it ended as it should, its line to be
// closed: not when it ended before its packet was built.
struct PingEnd {
  SendOutcome outcome;
  bool ended_normally = false;
};

PingEnd send_ping_packet(const CurrentNetwork& net, const std::string& directory, bool fast,
                         NodeListCache& node_lists) {
  uint32_t date = packet_date();
  NodeListFile node_file;
  if (!node_file.open(directory, "BBSDATA.NET"))
    return {skipped_send("BBSDATA.NET cannot be read")};
  dos::File packets;
  const auto packet_path = bbs_path(directory, "P4.NET");
  if (!packet_path || !open_packet_file(packets, *packet_path))
    return {failed_send("P4.NET cannot be appended to; ping not sent")};

  std::size_t list_length = listed_records(node_file.file().length());
  NetHeader header = make_net_header(net.own_node, PING_MAIN_TYPE, 0,
                                     static_cast<uint16_t>(list_length), date, 0, 0);
  std::vector<uint8_t> packet;
  packet.reserve(sizeof header + list_length * sizeof(uint16_t));
  put_bytes(packet, &header, sizeof header);
  if (!put_ping_node_list(packet, directory, node_file, list_length, fast, node_lists))
    return {skipped_send("BBSDATA.NET cannot be read")};
  if (!append_packet(packets, packet))
    return {failed_send("P4.NET could not be written; ping not sent"), true};
  return {sent_send("ping", list_length, packet.size()), true};
}

// The outcome that a role test refused.
SendOutcome refused_for(Role kind, const CurrentNetwork& net) {
  return refused_send(plain_text(role_refusal(kind, net)));
}

}  // namespace

bool file_exists(std::string_view path) {
  return dos::file_exists(path);
}

SendOutcome ping_network(const CurrentNetwork& net, uint16_t flags, NodeListCache& node_lists) {
  if (!require_role(Role::none, net, flags)) return refused_for(Role::none, net);
  std::string directory = net.directory();
  const auto subs_inf = bbs_path(directory, "SUBS.INF");
  if (subs_inf) prepare_subs_inf(*subs_inf);
  terminal.pause_enabled = false;
  const bool fast = (flags & SET_SUPER_FAST) != 0;
  PingEnd end;
  if (net.packet_form == PacketForm::wwiv5) {
    end.outcome = send_ping_in_pending_file(net, directory, fast, node_lists);
    end.ended_normally = end.outcome.result != SendResult::skipped;
  } else {
    end = send_ping_packet(net, directory, fast, node_lists);
  }
  terminal.pause_enabled = true;
  if (end.ended_normally) terminal.new_lines(1);
  return end.outcome;
}
