// The selected network, the operator's roles in it, and the dispatcher through
// which the menus and the batch switches reach the network operations.

#include "app/network.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "app/full_update.h"
#include "app/program.h"
#include "app/send_check.h"
#include "app/send_report.h"
#include "app/send_view.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/wwiv5_config.h"
#include "netupdate/node_list.h"
#include "netupdate/ping.h"
#include "netupdate/sender.h"
#include "netupdate/sent_copy.h"
#include "platform/keyboard.h"
#include "records/settings_record.h"
#include "terminal/terminal.h"

namespace app {

using netupdate::current_list_length;
using netupdate::ping_network;
using netupdate::read_node_index;
using netupdate::read_node_record;
using netupdate::refused_outcome;
using netupdate::refused_send;
using netupdate::remove_left_copy_files;
using netupdate::Role;
using netupdate::role_refusal;
using netupdate::send_fbackhdr;
using netupdate::send_subs_list;
using netupdate::SendOutcome;
using netupdate::SendView;
using netupdate::sent_copy_dir;
using records::CurrentNetwork;
using records::NET_TYPE_WWIV;
using records::NetworkRecord;
using records::NodeRecord;
using records::PacketForm;
using records::ROLE_BITS;
using records::RoleBit;
using records::SET_EXPERT;
using term::refuse;

namespace {

// 0xFFFF is kept for "the index cannot be opened", so a count stops below it.
constexpr long MAX_NODE_COUNT = 0xFFFE;

// The whole index, whatever its size; nothing when it cannot be opened. In
// WWIV 5's form, without the stale tail that its node-list compiler may leave.
std::optional<std::vector<uint16_t>> read_index(const CurrentNetwork& net) {
  std::optional<std::vector<uint16_t>> index = read_node_index(net.directory());
  if (index && net.packet_form == PacketForm::wwiv5) index->resize(current_list_length(*index));
  return index;
}

uint16_t count_index_entries(const std::optional<std::vector<uint16_t>>& index) {
  if (!index) return 0xFFFF;
  return static_cast<uint16_t>(std::min<std::size_t>(index->size(), MAX_NODE_COUNT));
}

// WWIV 5's node-list compiler puts the roles in other bits than the classic
// network software, whatever form the packets take.
bool has_role(const Program& program, const NodeRecord& own, const RoleBit& bit) {
  return (own.flags & (program.wwiv5_bbs ? bit.wwiv5 : bit.classic)) != 0;
}

// The send if the operator's role admits it; else its refusal, shown.
template <typename Send>
SendOutcome send_if_admitted(Program& program, Role kind, Send send, SendView& view) {
  if (!require_role(program, kind)) return refused_outcome(kind, program.current_network);
  return send(program.current_network, program.settings.flags, program.node_lists,
              program.packet_files, view);
}

// The send of the network's files, after the check of them let it through.
template <typename Send>
SendOutcome send_checked(Program& program, Role kind, const char* what, Send send, SendView& view) {
  if (!require_role(program, kind)) return refused_outcome(kind, program.current_network);
  const SendCheck check = check_before_send(program, what);
  SendOutcome outcome = check.send ? send(program.current_network, program.settings.flags,
                                          program.node_lists, program.packet_files, view)
                                   : refused_send(check.note);
  if (check.send) outcome.check = check.note;
  return outcome;
}

// Told on the screen and written into the log of sends; neither when the keys
// ended at a question of the operation, for the run ends there.
SendOutcome logged(Program& program, const char* send, const SendOutcome& outcome) {
  remove_left_copy_files(sent_copy_dir(data_dir(program), program.current_network));
  if (keyboard::keys_end()) return outcome;
  tell_failure(program, outcome);
  log_send(program, send, outcome);
  return outcome;
}

void read_roles(Program& program, const NodeRecord& own) {
  CurrentNetwork& net = program.current_network;
  net.is_ac = has_role(program, own, ROLE_BITS.ac);
  net.is_gc = has_role(program, own, ROLE_BITS.gc);
  net.is_nc = has_role(program, own, ROLE_BITS.nc) || own.node == 1;
  std::memcpy(net.area_code, own.phone, 3);
  net.area_code[3] = '\0';
  net.group = own.group;
}

}  // namespace

void select_network(Program& program, int16_t n) {
  CurrentNetwork& net = program.current_network;
  if (n < 0 || n >= net.count) return;
  NetworkRecord record{};
  if (!read_network(program, n, record)) return;
  net.record = record;
  net.index = n;
  // The operations send from the selected network's own node from here on.
  net.own_node = record.own_node;
  net.is_nc = net.is_gc = net.is_ac = false;
  if (record.type != NET_TYPE_WWIV) return;
  // The index is read once for the count and the search.
  const std::optional<std::vector<uint16_t>> index = read_index(net);
  net.node_count = count_index_entries(index);
  net.own_record = find_own_node(net, index.value_or(std::vector<uint16_t>{}), net.own_node);
  read_roles(program, net.own_record);
}

NodeRecord find_own_node(const CurrentNetwork& net, const std::vector<uint16_t>& index,
                         uint16_t node) {
  NodeRecord result{};
  std::size_t position = 0;
  while (position < index.size() && index[position] != node) ++position;
  if (position == index.size()) return result;
  return read_node_record(net.directory(), position).value_or(result);
}

// The index moves only with a selection that succeeds, so it always names the
// record that is loaded.
void next_network(Program& program) {
  const CurrentNetwork& net = program.current_network;
  if (net.count == 1) return;
  int16_t index = static_cast<int16_t>(net.index + 1);
  if (index >= net.count) index = 0;
  select_network(program, index);
}

void previous_network(Program& program) {
  const CurrentNetwork& net = program.current_network;
  if (net.count == 1) return;
  int16_t index =
      net.index == 0 ? static_cast<int16_t>(net.count - 1) : static_cast<int16_t>(net.index - 1);
  select_network(program, index);
}

bool require_role(Program& program, Role kind) {
  const char* refusal = role_refusal(kind, program.current_network);
  if (refusal == nullptr) return true;
  refuse(refusal_in_color(refusal).c_str(), (program.settings.flags & SET_EXPERT) != 0);
  return false;
}

SendOutcome run_action(Program& program, Action action, SendView& view) {
  switch (action) {
    case Action::ping:
      return logged(program, "ping",
                    ping_network(program.current_network, program.settings.flags,
                                 program.node_lists, program.packet_files, view));
    case Action::send_full:
      return logged(program, "full update", send_checked_full_update(program, view));
    case Action::send_subs:
      // A network chosen with + or - inside the SC menu may be of another kind.
      return logged(program, "SUBS.LST",
                    send_checked(program, Role::none, "SUBS.LST", send_subs_list, view));
    case Action::next_net:
      next_network(program);
      break;
    case Action::prev_net:
      previous_network(program);
      break;
    case Action::send_fback:
      return logged(program, "FBACKHDR.NET",
                    send_if_admitted(program, Role::nc, send_fbackhdr, view));
    default:
      break;
  }
  return SendOutcome{};
}

}  // namespace app
