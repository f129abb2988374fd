#pragma once
// Sends a network's information files to every node: as update packets in
// P2.NET, or in WWIV 5's form (net.packet_form) as network-information
// packets in pending files of their own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "netupdate/node_list_cache.h"
#include "netupdate/send_outcome.h"
#include "netupdate/send_view.h"
#include "packet/packet_file.h"
#include "records/network_records.h"

namespace netupdate {

// A file of a send.
struct UpdateFile {
  const char* name;  // as the notice text names it; matched without regard to case
  uint16_t minor_type;
  // A file that many networks do not have: when it is missing, the send
  // passes it over without a word, on the screen or in the log.
  bool only_when_present = false;
  // The notice's text when it says more than the string file's (what changed).
  std::optional<std::string> notice = std::nullopt;
  // The file's bytes when the caller has read them already (a full update
  // reads each file once for its check, its copy and its packets); else the
  // send reads the file.
  std::optional<std::string_view> text = std::nullopt;
};

// The files of a full update on the network with the settings' `flags`.
std::vector<UpdateFile> full_update_files(const records::CurrentNetwork& net, uint16_t flags);

// `flags` are the settings' SET_* bits: which files go with which send
// (SET_FBACK_WITH_SUBS, SET_FBACK_ON_UPDATE) and SET_SEND_SSM. `node_lists`
// keeps the network's node list from one send of the run to the next, and
// `packet_files` what the run knows of the packet files it has walked. Each
// says what it did: `view` is told only of the nodes and the files read, and
// the caller tells what did not go.
SendOutcome send_subs_list(const records::CurrentNetwork& net, uint16_t flags,
                           NodeListCache& node_lists, packet::PacketFileCache& packet_files,
                           SendView& view);
SendOutcome send_full_update(const records::CurrentNetwork& net, uint16_t flags,
                             NodeListCache& node_lists, packet::PacketFileCache& packet_files,
                             SendView& view);
SendOutcome send_fbackhdr(const records::CurrentNetwork& net, uint16_t flags,
                          NodeListCache& node_lists, packet::PacketFileCache& packet_files,
                          SendView& view);
// The files in turn, each whatever became of the one before, between the
// view's packets_begin and packets_end.
SendOutcome send_update_files(const records::CurrentNetwork& net, uint16_t flags,
                              const std::vector<UpdateFile>& files, const char* sender_role,
                              NodeListCache& node_lists, packet::PacketFileCache& packet_files,
                              SendView& view);
SendOutcome send_update_file(const records::CurrentNetwork& net, uint16_t flags,
                             const char* file_name, uint16_t minor_type, const char* sender_role,
                             NodeListCache& node_lists, packet::PacketFileCache& packet_files,
                             SendView& view);

// Writes `bytes` as a new pending file in the network directory: sent to
// `nodes` nodes as `what` ("ping", a file's name), or failed.
SendOutcome write_pending(const std::string& directory, const std::vector<uint8_t>& bytes,
                          const std::string& what, std::size_t nodes);

}  // namespace netupdate
