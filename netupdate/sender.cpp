// Sends an information file to every node, in the form the network takes:
// an update packet in P2.NET (NetHeader, node list, UpdateHeader with a copy
// of the NetHeader, body), or WWIV 5's network-information packet in a
// pending file of its own. Each packet is built whole in memory and goes to
// its file with one write, so packet files hold whole packets only.

#include "netupdate/sender.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "netupdate/node_list.h"
#include "netupdate/node_list_cache.h"
#include "netupdate/notice_writer.h"
#include "packet/net_info.h"
#include "packet/packet_builder.h"
#include "packet/packet_file.h"
#include "packet/pending_file.h"
#include "records/bbs_path.h"
#include "records/settings_record.h"

namespace netupdate {

using packet::append_packet;
using packet::build_packet;
using packet::build_update_packet;
using packet::MAX_NET_INFO_TEXT;
using packet::MAX_UPDATE_BODY;
using packet::MINOR_BBSLIST;
using packet::MINOR_CONNECT;
using packet::MINOR_FBACKHDR;
using packet::MINOR_SUBS;
using packet::named_file_text;
using packet::NET_INFO_BINKP;
using packet::NET_INFO_CATEG;
using packet::NET_INFO_FILE_REPLACE;
using packet::net_info_kind;
using packet::NET_INFO_MAIN_TYPE;
using packet::NetInfoKind;
using packet::NOTICE_MAIN_TYPE;
using packet::open_packet_file;
using packet::packet_date;
using packet::PacketFileCache;
using packet::write_pending_file;
using records::bbs_path;
using records::CurrentNetwork;
using records::PacketForm;
using records::SET_FBACK_ON_UPDATE;
using records::SET_FBACK_WITH_SUBS;
using records::SET_SEND_SSM;

namespace {

// The first `max` bytes of an open information file; nothing when it cannot
// be read.
std::optional<std::vector<uint8_t>> read_file_bytes(dos::File& file, std::size_t max) {
  const long length = file.length();
  if (length < 0 || file.seek(0) < 0) return std::nullopt;
  std::vector<uint8_t> bytes(std::min(static_cast<std::size_t>(length), max));
  const long got = file.read(bytes.data(), bytes.size());
  if (got < 0) return std::nullopt;
  // A file cut shorter meanwhile travels as far as it reaches.
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// What a send carries of its file: the text its caller read already, else
// the file as read here, cut at `limit` or, with `refuse_larger`, refused
// beyond it.
struct SendBytes {
  std::optional<std::vector<uint8_t>> read;  // what was read here; `bytes` views it
  std::span<const uint8_t> bytes;
  bool readable = true;
  bool too_large = false;
};

SendBytes bytes_to_send(const UpdateFile& file, const std::string& directory, std::size_t limit,
                        bool refuse_larger) {
  SendBytes out;
  if (file.text) {
    out.too_large = refuse_larger && file.text->size() > limit;
    out.bytes = bytes_of(file.text->substr(0, limit));
    return out;
  }
  dos::File opened;
  const auto path = bbs_path(directory, file.name);
  const long length = path && opened.open(*path, dos::OpenMode::read_only) ? opened.length() : -1;
  out.too_large = refuse_larger && length >= 0 && static_cast<unsigned long>(length) > limit;
  if (length >= 0 && !out.too_large) out.read = read_file_bytes(opened, limit);
  out.readable = out.read.has_value() || out.too_large;
  if (out.read) out.bytes = *out.read;
  return out;
}

// The notice, dated when it is built.
std::vector<uint8_t> notice_packet(uint16_t own_node, const std::vector<uint16_t>& nodes,
                                   const std::string& text) {
  return build_packet(own_node, {NOTICE_MAIN_TYPE}, packet_date(), nodes,
                      std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> net_info_text(const NetInfoKind& kind, std::span<const uint8_t> content) {
  if (kind.file_name == nullptr) return {content.begin(), content.end()};
  return named_file_text(kind.file_name, NET_INFO_FILE_REPLACE, content);
}

// The notice of an update that went, appended to P7.NET: one that cannot go
// makes the send a failure, the update still counted as sent.
void append_notice(dos::File& notices, const std::vector<uint8_t>& notice, SendOutcome& sent,
                   const std::string& name, PacketFileCache& packet_files) {
  if (!notices.is_open()) {
    add_file_outcome(sent, notice_failed("P7.NET cannot be written", name));
  } else if (!append_packet(notices, notice, packet_files)) {
    add_file_outcome(sent, notice_failed("P7.NET could not be written", name));
  } else {
    sent.bytes += notice.size();
  }
}

// An update packet in P2.NET, with its notice in P7.NET. The packet files are
// opened (and repaired) before anything is shown, in the order P2.NET, then
// P7.NET once the node list is read; they are written last, the notice only
// after the update lies whole in P2.NET.
SendOutcome send_in_packet_files(const CurrentNetwork& net, uint16_t flags, const UpdateFile& file,
                                 const char* sender_role, NodeListCache& node_lists,
                                 PacketFileCache& packet_files, SendView& view) {
  const char* file_name = file.name;
  const uint32_t date = packet_date();
  const std::string directory = net.directory();
  const std::string name = outcome_file_name(file_name);

  const SendBytes body = bytes_to_send(file, directory, MAX_UPDATE_BODY, false);
  if (!body.readable) return skipped_send(name + " cannot be read");
  NodeListFile node_file;
  if (!open_node_list(node_file, directory)) return skipped_send("BBSDATA.NET cannot be read");
  dos::File updates;
  const auto update_path = bbs_path(directory, "P2.NET");
  if (!update_path || !open_packet_file(updates, *update_path, packet_files))
    return failed_send("P2.NET cannot be written", name);
  const std::vector<uint16_t>* nodes = node_lists.node_numbers(directory, node_file);
  if (!nodes) return skipped_send("BBSDATA.NET cannot be read");

  const bool with_notice = (flags & SET_SEND_SSM) != 0;
  // A notice file that cannot be opened lets the update go without its notice.
  dos::File notices;
  if (with_notice) {
    const auto notice_path = bbs_path(directory, "P7.NET");
    if (notice_path) open_packet_file(notices, *notice_path, packet_files);
  }
  std::string notice;
  if (with_notice) notice = file.notice ? *file.notice : notice_text(net, file_name);
  view.nodes_listed(nodes->size());
  view.file_read();

  const std::vector<uint8_t> update =
      build_update_packet(net.own_node, file.minor_type, date, *nodes, sender_role, body.bytes);
  const std::vector<uint8_t> notice_bytes =
      with_notice ? notice_packet(net.own_node, *nodes, notice) : std::vector<uint8_t>{};
  if (!append_packet(updates, update, packet_files))
    return failed_send("P2.NET could not be written", name);
  SendOutcome sent = sent_send(name, nodes->size(), update.size());
  if (with_notice) append_notice(notices, notice_bytes, sent, name, packet_files);
  return sent;
}

// A network-information packet, and its notice, in one new pending file.
SendOutcome send_in_pending_file(const CurrentNetwork& net, uint16_t flags, const UpdateFile& file,
                                 NodeListCache& node_lists, SendView& view) {
  const char* file_name = file.name;
  const uint32_t date = packet_date();
  const std::string directory = net.directory();
  const std::string name = outcome_file_name(file_name);
  const std::optional<NetInfoKind> kind = net_info_kind(file.minor_type);
  if (!kind) return skipped_send(name + " has no network-information kind");
  const SendBytes content = bytes_to_send(file, directory, MAX_NET_INFO_TEXT, true);
  if (content.too_large) return failed_send("over 16 MB", name);
  if (!content.readable) return skipped_send(name + " cannot be read");
  const std::optional<std::vector<uint16_t>> nodes =
      read_reachable_nodes(directory, net.own_node, node_lists);
  if (!nodes) return skipped_send("BBSDATA.NET cannot be read");
  if (nodes->empty()) return skipped_send("no node to send to");

  const bool with_notice = (flags & SET_SEND_SSM) != 0;
  std::string notice;
  if (with_notice) notice = file.notice ? *file.notice : notice_text(net, file_name);
  view.nodes_listed(nodes->size());
  std::vector<uint8_t> pending = build_packet(net.own_node, {NET_INFO_MAIN_TYPE, kind->minor_type},
                                              date, *nodes, net_info_text(*kind, content.bytes));
  if (with_notice) {
    const std::vector<uint8_t> notice_bytes = notice_packet(net.own_node, *nodes, notice);
    pending.insert(pending.end(), notice_bytes.begin(), notice_bytes.end());
  }
  view.file_read();
  return write_pending(directory, pending, name, nodes->size());
}

SendOutcome send_one(const CurrentNetwork& net, uint16_t flags, const UpdateFile& file,
                     const char* sender_role, NodeListCache& node_lists,
                     PacketFileCache& packet_files, SendView& view) {
  if (net.packet_form == PacketForm::wwiv5)
    return send_in_pending_file(net, flags, file, node_lists, view);
  return send_in_packet_files(net, flags, file, sender_role, node_lists, packet_files, view);
}

bool is_present(const CurrentNetwork& net, const char* file_name) {
  const auto path = bbs_path(net.directory(), file_name);
  return path && dos::file_exists(*path);
}

}  // namespace

SendOutcome write_pending(const std::string& directory, const std::vector<uint8_t>& bytes,
                          const std::string& what, std::size_t nodes) {
  const std::optional<std::string> pending = write_pending_file(directory, bytes);
  if (!pending) return failed_send("a pending file could not be written", what);
  SendOutcome sent = sent_send(what, nodes, bytes.size());
  sent.pending_files.push_back(*pending);
  return sent;
}

SendOutcome send_update_files(const CurrentNetwork& net, uint16_t flags,
                              const std::vector<UpdateFile>& files, const char* sender_role,
                              NodeListCache& node_lists, PacketFileCache& packet_files,
                              SendView& view) {
  view.packets_begin();
  SendOutcome outcome;
  for (const UpdateFile& file : files) {
    if (file.only_when_present && !file.text && !is_present(net, file.name)) continue;
    add_file_outcome(outcome,
                     send_one(net, flags, file, sender_role, node_lists, packet_files, view));
  }
  view.packets_end();
  return outcome;
}

SendOutcome send_subs_list(const CurrentNetwork& net, uint16_t flags, NodeListCache& node_lists,
                           PacketFileCache& packet_files, SendView& view) {
  std::vector<UpdateFile> files{{"subs.lst", MINOR_SUBS}};
  // The classic network software has no such file; WWIV 5's takes it natively.
  if (net.packet_form == PacketForm::wwiv5) files.push_back({"CATEG.NET", NET_INFO_CATEG, true});
  if (flags & SET_FBACK_WITH_SUBS) files.push_back({"FBACKHDR.NET", MINOR_FBACKHDR});
  return send_update_files(net, flags, files, "SC", node_lists, packet_files, view);
}

std::vector<UpdateFile> full_update_files(const CurrentNetwork& net, uint16_t flags) {
  std::vector<UpdateFile> files{{"bbslist.net", MINOR_BBSLIST}, {"connect.net", MINOR_CONNECT}};
  if (net.packet_form == PacketForm::wwiv5) files.push_back({"BINKP.NET", NET_INFO_BINKP, true});
  if (flags & SET_FBACK_ON_UPDATE) files.push_back({"FBACKHDR.NET", MINOR_FBACKHDR});
  return files;
}

SendOutcome send_full_update(const CurrentNetwork& net, uint16_t flags, NodeListCache& node_lists,
                             PacketFileCache& packet_files, SendView& view) {
  return send_update_files(net, flags, full_update_files(net, flags), "NC", node_lists,
                           packet_files, view);
}

SendOutcome send_fbackhdr(const CurrentNetwork& net, uint16_t flags, NodeListCache& node_lists,
                          PacketFileCache& packet_files, SendView& view) {
  return send_update_file(net, flags, "FBACKHDR.NET", MINOR_FBACKHDR, "NC", node_lists,
                          packet_files, view);
}

SendOutcome send_update_file(const CurrentNetwork& net, uint16_t flags, const char* file_name,
                             uint16_t minor_type, const char* sender_role,
                             NodeListCache& node_lists, PacketFileCache& packet_files,
                             SendView& view) {
  return send_one(net, flags, {file_name, minor_type}, sender_role, node_lists, packet_files, view);
}

}  // namespace netupdate
