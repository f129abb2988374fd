// The node list of WWIV 5's form.

#include "netupdate/node_list.h"

#include <gtest/gtest.h>

namespace netupdate {

using records::NodeRecord;

namespace {

NodeRecord node(uint16_t number, uint16_t forward_to = 0) {
  NodeRecord record{};
  record.node = number;
  record.forward_to = forward_to;
  return record;
}

TEST(ReachableNodes, LeaveOutOwnUnreachableAndZeroEntriesInFileOrder) {
  // Node 7 drops out through its forward_to of 0xFFFF, while 65535 as a node number stays. Node 2
  // stays although it forwards to the own node 5, and the repeated 9 is kept twice.
  const std::vector<NodeRecord> records = {node(9),    node(5),        node(0), node(7, 0xFFFF),
                                           node(2, 5), node(65535, 3), node(9)};
  EXPECT_EQ(reachable_nodes(records, 5), (std::vector<uint16_t>{9, 2, 65535, 9}));
  EXPECT_EQ(reachable_nodes({}, 5), std::vector<uint16_t>{});
  // An index holds bare numbers, so only the own node and 0 can drop out.
  EXPECT_EQ(reachable_index_entries({9, 5, 0, 0, 2}, 5), (std::vector<uint16_t>{9, 2}));
}

}  // namespace

}  // namespace netupdate
