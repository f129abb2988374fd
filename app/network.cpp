// The selected network, the operator's roles in it, and the dispatcher through
// which the menus and the batch switches reach the network operations.

#include "app/network.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "app/bbs_config.h"
#include "app/sends_log.h"
#include "app/settings.h"
#include "app/wwiv5_config.h"
#include "netupdate/node_list.h"
#include "netupdate/ping.h"
#include "netupdate/sender.h"
#include "records/record_file.h"

namespace {

// 0xFFFF is kept for "the index cannot be opened", so a count stops below it.
constexpr long MAX_NODE_COUNT = 0xFFFE;

using NodeIndexFile = RecordFile<uint16_t>;

// The whole index, whatever its size; nothing when it cannot be opened. In
// WWIV 5's form, without the stale tail that its node-list compiler may leave.
std::optional<std::vector<uint16_t>> read_index() {
  NodeIndexFile file;
  if (!file.open(current_network.directory(), "BBSDATA.IND")) return std::nullopt;
  std::vector<uint16_t> index = file.read_all(SIZE_MAX);
  if (current_network.packet_form == PacketForm::wwiv5) index.resize(current_list_length(index));
  return index;
}

uint16_t count_index_entries(const std::optional<std::vector<uint16_t>>& index) {
  if (!index) return 0xFFFF;
  return static_cast<uint16_t>(std::min<std::size_t>(index->size(), MAX_NODE_COUNT));
}

// WWIV 5's node-list compiler puts the roles in other bits than the classic
// network software, whatever form the packets take.
bool has_role(const NodeRecord& own, const RoleBit& bit) {
  return (own.flags & (wwiv5_bbs ? bit.wwiv5 : bit.classic)) != 0;
}

// The send if the operator's role admits it; else its refusal, shown.
template <typename Send>
SendOutcome send_if_admitted(Role kind, Send send) {
  if (!require_role(kind)) return refused_send(plain_text(role_refusal(kind, current_network)));
  return send(current_network, settings.flags, node_lists);
}

SendOutcome logged(const char* send, const SendOutcome& outcome) {
  log_send(send, outcome);
  return outcome;
}

void read_roles(const NodeRecord& own) {
  current_network.is_ac = has_role(own, ROLE_BITS.ac) ? 1 : 0;
  current_network.is_gc = has_role(own, ROLE_BITS.gc) ? 1 : 0;
  current_network.is_nc = (has_role(own, ROLE_BITS.nc) || own.node == 1) ? 1 : 0;
  std::memcpy(current_network.area_code, own.phone, 3);
  current_network.area_code[3] = '\0';
  current_network.group = own.group;
}

}  // namespace

void select_network(int16_t n) {
  if (n < 0 || n >= current_network.count) return;
  NetworkRecord record{};
  if (!read_network(n, record)) return;
  current_network.record = record;
  current_network.index = n;
  current_network.own_node = record.own_node;
  current_network.is_nc = current_network.is_gc = current_network.is_ac = 0;
  if (record.type != NET_TYPE_WWIV) return;
  // The index is read once for the count and the search.
  const std::optional<std::vector<uint16_t>> index = read_index();
  current_network.node_count = count_index_entries(index);
  current_network.own_record =
      find_own_node(index.value_or(std::vector<uint16_t>{}), current_network.own_node);
  read_roles(current_network.own_record);
}

NodeRecord find_own_node(const std::vector<uint16_t>& index, uint16_t node) {
  NodeRecord result{};
  std::size_t position = 0;
  while (position < index.size() && index[position] != node) ++position;
  if (position == index.size()) return result;

  RecordFile<NodeRecord> file;
  if (!file.open(current_network.directory(), "BBSDATA.NET")) return result;
  NodeRecord record{};
  if (!file.read(static_cast<long>(position), record)) return result;
  return record;
}

// The index moves only with a selection that succeeds, so it always names the
// record that is loaded.
void next_network() {
  if (current_network.count == 1) return;
  int16_t index = static_cast<int16_t>(current_network.index + 1);
  if (index >= current_network.count) index = 0;
  select_network(index);
}

void previous_network() {
  if (current_network.count == 1) return;
  int16_t index = current_network.index == 0 ? static_cast<int16_t>(current_network.count - 1)
                                             : static_cast<int16_t>(current_network.index - 1);
  select_network(index);
}

bool require_role(Role kind) {
  return require_role(kind, current_network, settings.flags);
}

SendOutcome run_action(Action action) {
  switch (action) {
    case Action::ping:
      return logged("ping", ping_network(current_network, settings.flags, node_lists));
    case Action::send_full:
      return logged("full update", send_if_admitted(Role::nc, send_full_update));
    case Action::send_subs:
      // A network chosen with + or - inside the SC menu may be of another kind.
      return logged("SUBS.LST", send_if_admitted(Role::none, send_subs_list));
    case Action::next_net:
      next_network();
      break;
    case Action::prev_net:
      previous_network();
      break;
    case Action::send_fback:
      return logged("FBACKHDR.NET", send_if_admitted(Role::nc, send_fbackhdr));
    default:
      break;
  }
  return SendOutcome{};
}
