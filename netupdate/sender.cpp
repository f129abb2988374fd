// Update packets in P2.NET: NetHeader, node list, UpdateHeader (with a copy of
// the NetHeader), body. Each packet is assembled in memory and appended with
// one write, so P2.NET holds whole packets only.

#include "netupdate/sender.h"

#include <cstring>
#include <string>
#include <vector>

#include "netupdate/node_list.h"
#include "netupdate/notice_writer.h"
#include "netupdate/packet/net_info.h"
#include "netupdate/packet/packet_file.h"
#include "netupdate/wwiv5_send.h"
#include "records/bbs_path.h"
#include "records/settings_record.h"
#include "terminal/terminal.h"

namespace {

UpdateHeader make_update_header(const NetHeader& net_header, const char* sender_role) {
  UpdateHeader header{};
  const uint8_t lead_in[4] = {0xFF, 0x00, 0xFF, 0xFF};
  std::memcpy(header.lead_in, lead_in, sizeof lead_in);
  std::memcpy(header.magic, "KELP", sizeof header.magic);
  header.net_header = net_header;
  header.spare = 0;
  header.sender_role[0] = sender_role[0];
  header.sender_role[1] = sender_role[0] ? sender_role[1] : '\0';
  header.trailer[0] = 0x00;
  header.trailer[1] = 0xFF;
  return header;
}

std::vector<uint8_t> build_update_packet(const NetHeader& net_header,
                                         const std::vector<uint16_t>& nodes,
                                         const char* sender_role,
                                         const std::vector<uint8_t>& body) {
  UpdateHeader update = make_update_header(net_header, sender_role);
  std::vector<uint8_t> packet;
  packet.reserve(sizeof net_header + nodes.size() * sizeof(uint16_t) + sizeof update + body.size());
  put_bytes(packet, &net_header, sizeof net_header);
  put_node_list(packet, nodes, net_header.list_length);
  put_bytes(packet, &update, sizeof update);
  put_bytes(packet, body.data(), body.size());
  return packet;
}

void write_notice(NoticeWriter& notice, const CurrentNetwork& net,
                  const std::vector<uint16_t>& nodes, const char* file_name) {
  notice.add_nodes(nodes);
  notice.finish(static_cast<uint16_t>(nodes.size()), notice_text(net, file_name).c_str());
}

// The notice of an update that went: one that cannot go makes the send a
// failure, the update still counted as sent.
void append_notice(NoticeWriter& notice, SendOutcome& sent, const std::string& name) {
  const std::size_t size = notice.packet_size();
  if (!notice.is_open()) {
    add_file_outcome(sent, failed_send("P7.NET cannot be appended to; no notice of " + name));
  } else if (!notice.append()) {
    add_file_outcome(sent, failed_send("P7.NET could not be written; no notice of " + name));
  } else {
    sent.bytes += size;
  }
}

struct UpdateFile {
  const char* name;  // as the notice text names it; matched without regard to case
  uint16_t minor_type;
  // A file that many networks do not have: when it is missing, the send
  // passes it over without a word, on the screen or in the log.
  bool only_when_present = false;
};

bool is_present(const CurrentNetwork& net, const char* file_name) {
  const auto path = bbs_path(net.directory(), file_name);
  return path && dos::file_exists(*path);
}

// Each file of an operation is sent whatever became of the one before; the
// dots of a send never stop at a pause prompt.
SendOutcome send_without_pause(const CurrentNetwork& net, uint16_t flags,
                               const std::vector<UpdateFile>& files, const char* sender_role,
                               NodeListCache& node_lists) {
  terminal.pause_enabled = false;
  SendOutcome outcome;
  for (const UpdateFile& file : files) {
    if (file.only_when_present && !is_present(net, file.name)) continue;
    add_file_outcome(
        outcome, send_update_file(net, flags, file.name, file.minor_type, sender_role, node_lists));
  }
  terminal.pause_enabled = true;
  return outcome;
}

}  // namespace

SendOutcome send_subs_list(const CurrentNetwork& net, uint16_t flags, NodeListCache& node_lists) {
  std::vector<UpdateFile> files{{"subs.lst", MINOR_SUBS}};
  // The classic network software has no such file; WWIV 5's takes it natively.
  if (net.packet_form == PacketForm::wwiv5) files.push_back({"CATEG.NET", NET_INFO_CATEG, true});
  if (flags & SET_FBACK_WITH_SUBS) files.push_back({"FBACKHDR.NET", MINOR_FBACKHDR});
  return send_without_pause(net, flags, files, "SC", node_lists);
}

SendOutcome send_full_update(const CurrentNetwork& net, uint16_t flags, NodeListCache& node_lists) {
  std::vector<UpdateFile> files{{"bbslist.net", MINOR_BBSLIST}, {"connect.net", MINOR_CONNECT}};
  if (net.packet_form == PacketForm::wwiv5) files.push_back({"BINKP.NET", NET_INFO_BINKP, true});
  if (flags & SET_FBACK_ON_UPDATE) files.push_back({"FBACKHDR.NET", MINOR_FBACKHDR});
  return send_without_pause(net, flags, files, "NC", node_lists);
}

SendOutcome send_fbackhdr(const CurrentNetwork& net, uint16_t flags, NodeListCache& node_lists) {
  return send_update_file(net, flags, "FBACKHDR.NET", MINOR_FBACKHDR, "NC", node_lists);
}

SendOutcome send_update_file(const CurrentNetwork& net, uint16_t flags, const char* file_name,
                             uint16_t minor_type, const char* sender_role,
                             NodeListCache& node_lists) {
  if (net.packet_form == PacketForm::wwiv5)
    return send_net_info_file(net, flags, file_name, minor_type, node_lists);
  uint32_t date = packet_date();
  std::string directory = net.directory();
  const std::string name = outcome_file_name(file_name);

  dos::File info;
  const auto info_path = bbs_path(directory, file_name);
  if (!info_path || !info.open(*info_path, dos::OpenMode::read_only))
    return skipped_send(name + " cannot be read");
  std::optional<std::vector<uint8_t>> body = read_file_bytes(info, MAX_UPDATE_BODY);
  if (!body) return skipped_send(name + " cannot be read");
  NodeListFile node_file;
  if (!node_file.open(directory, "BBSDATA.NET")) return skipped_send("BBSDATA.NET cannot be read");
  dos::File packets;
  const auto packet_path = bbs_path(directory, "P2.NET");
  if (!packet_path || !open_packet_file(packets, *packet_path))
    return failed_send("P2.NET cannot be appended to; " + name + " not sent");
  const std::vector<uint16_t>* nodes = node_lists.node_numbers(directory, node_file);
  if (!nodes) return skipped_send("BBSDATA.NET cannot be read");

  uint16_t list_length = static_cast<uint16_t>(nodes->size());
  uint32_t length = static_cast<uint32_t>(body->size()) + UPDATE_HEADER_SIZE;
  NetHeader header = make_net_header(net.own_node, UPDATE_MAIN_TYPE, minor_type, list_length, date,
                                     length, UPDATE_METHOD);

  bool with_notice = (flags & SET_SEND_SSM) != 0;
  NoticeWriter notice;
  if (with_notice) notice.begin(directory, net.own_node, NOTICE_PACKET_NUMBER);
  draw_node_dots(nodes->size());
  if (with_notice) write_notice(notice, net, *nodes, file_name);
  terminal.write_text("\nReading File\n");

  const std::vector<uint8_t> packet = build_update_packet(header, *nodes, sender_role, *body);
  if (!append_packet(packets, packet))
    return failed_send("P2.NET could not be written; " + name + " not sent");
  SendOutcome sent = sent_send(name, nodes->size(), packet.size());
  if (with_notice) append_notice(notice, sent, name);
  return sent;
}
