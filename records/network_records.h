#pragma once
// The networks of NETWORKS.DAT, a network's node list BBSDATA.NET and its
// index BBSDATA.IND, and the selected network with the operator's roles in it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "records/byte_order.h"

namespace records {

constexpr int NETWORK_RECORD_SIZE = 100;
constexpr int NODE_RECORD_SIZE = 68;
constexpr uint8_t NET_TYPE_WWIV = 0;
constexpr uint8_t NET_TYPE_FIDONET = 1;

// The role bits of NodeRecord.flags, a column for each layout: as the classic
// network software writes them, and as WWIV 5's node-list compiler does
// (BBSLIST.NET's '&', '%' and '^'), where 0x0200 marks a network server,
// 0x0100 a dead-end system and 0x0010 an FTS/BLT system.
struct RoleBit {
  uint16_t classic;
  uint16_t wwiv5;
};
struct RoleBitTable {
  RoleBit nc, gc, ac;
};
constexpr RoleBitTable ROLE_BITS = {
    .nc = {.classic = 0x0200, .wwiv5 = 0x0800},
    .gc = {.classic = 0x0100, .wwiv5 = 0x1000},
    .ac = {.classic = 0x0010, .wwiv5 = 0x2000},
};

constexpr uint16_t NODE_AC = ROLE_BITS.ac.classic;
constexpr uint16_t NODE_GC = ROLE_BITS.gc.classic;
constexpr uint16_t NODE_NC = ROLE_BITS.nc.classic;
constexpr uint16_t WWIV5_NODE_NC = ROLE_BITS.nc.wwiv5;
constexpr uint16_t WWIV5_NODE_GC = ROLE_BITS.gc.wwiv5;
constexpr uint16_t WWIV5_NODE_AC = ROLE_BITS.ac.wwiv5;
// WWIV 5's '~', which gives no role here.
constexpr uint16_t WWIV5_NODE_SUB_COORDINATOR = 0x4000;

// NodeRecord.forward_to of a node that no route reaches.
constexpr uint16_t NODE_UNREACHABLE = 0xFFFF;

// The form of the packets kel hands the network software: the classic
// software's appended P2.NET, P4.NET and P7.NET, or WWIV 5's network
// information packets in pending files of their own.
enum class PacketForm : uint8_t { net3x, wwiv5 };

#pragma pack(push, 1)
struct NetworkRecord {
  uint8_t type;        // NET_TYPE_WWIV or NET_TYPE_FIDONET
  char name[16];       // the network's name
  char directory[69];  // network directory, a prefix ending in a backslash
  uint16_t own_node;   // the BBS's own node number in this network
  uint8_t unused_88[12];
};
static_assert(sizeof(NetworkRecord) == NETWORK_RECORD_SIZE);
static_assert(offsetof(NetworkRecord, name) == 1 && offsetof(NetworkRecord, directory) == 17 &&
              offsetof(NetworkRecord, own_node) == 86);

struct NodeRecord {
  uint16_t node;   // node number
  char phone[13];  // its first three characters are the area code
  char system_name[40];
  uint8_t group;
  uint8_t unused_56[2];
  uint16_t flags;       // NODE_AC, NODE_GC, NODE_NC (WWIV5_NODE_* on WWIV 5)
  uint16_t forward_to;  // the node a packet for this one goes through; NODE_UNREACHABLE
  uint8_t unused_62[6];
};
static_assert(sizeof(NodeRecord) == NODE_RECORD_SIZE);
static_assert(offsetof(NodeRecord, phone) == 2 && offsetof(NodeRecord, system_name) == 15 &&
              offsetof(NodeRecord, group) == 55 && offsetof(NodeRecord, flags) == 58 &&
              offsetof(NodeRecord, forward_to) == 60);
#pragma pack(pop)
static_assert(std::is_trivially_copyable_v<NetworkRecord> &&
              std::is_trivially_copyable_v<NodeRecord>);

// The selected network: its record, the own node's record and the roles
// read from it when the network was selected.
struct CurrentNetwork {
  int16_t index = 0;
  int16_t count = 0;
  NetworkRecord record{};
  uint16_t own_node = 0;
  uint16_t node_count = 0;  // entries of BBSDATA.IND; 0xFFFF when it cannot be opened
  bool is_nc = false;
  bool is_gc = false;
  bool is_ac = false;
  char area_code[4] = {};
  uint8_t group = 0;
  NodeRecord own_record{};
  PacketForm packet_form = PacketForm::net3x;

  // NetworkRecord.name and .directory of the record, read within their width.
  std::string name() const;
  std::string directory() const;
};

}  // namespace records
