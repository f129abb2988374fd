// The demo BBS: Prairie Point, node 1 and network coordinator of PrairieNet, a
// WWIV-type network of a dozen nodes, a member of a Fidonet-type network, and
// coordinator of a copy of PrairieNet whose files hold the slips the check
// before a send finds, for trying kelcheck and the refusal.

#include "records/network_records.h"
#include "testing/bbs_fixture.h"

using records::NET_TYPE_FIDONET;
using records::NET_TYPE_WWIV;
using records::NODE_AC;
using records::NODE_GC;
using records::NODE_NC;

namespace fixture {
namespace {

// Phone, system name, a number that follows the area code (306 is 1, 204 is 2, 403 is 3, 780 is 4)
// and role flags, after each node number. Node numbers are repeated by hand in connect_list() and
// subs_list(), so a node added or renumbered here must be changed there too.
std::vector<NodeSetup> prairie_nodes() {
  return {
      {1, "306-555-0101", "Prairie Point BBS", 1, NODE_NC},
      {2, "306-555-0142", "The Grain Elevator", 1, NODE_GC},
      {3, "306-555-0177", "Wheatfield Online", 1, 0},
      {4, "306-555-0190", "Northern Lights Exchange", 1, 0},
      {100, "204-555-0113", "Red River Data", 2, NODE_GC | NODE_AC},
      {101, "204-555-0128", "Assiniboine Crossing", 2, 0},
      {102, "204-555-0165", "The Bison Pen", 2, 0},
      {200, "403-555-0104", "Foothills Connection", 3, NODE_GC},
      {201, "403-555-0139", "Chinook Wind BBS", 3, NODE_AC},
      {202, "403-555-0151", "Badlands Board", 3, 0},
      {203, "403-555-0186", "Bow Valley Link", 3, 0},
      {300, "780-555-0122", "Aurora Borealis", 4, 0},
  };
}

// The flags of BBSLIST.NET: '&' the NC, '%' a group and '^' an area coordinator.
std::string flags_of(const NodeSetup& node) {
  std::string flags = "<";
  if (node.flags & NODE_NC) flags += '&';
  if (node.flags & NODE_GC) flags += '%';
  if (node.flags & NODE_AC) flags += '^';
  return flags;
}

std::string bbslist(const std::vector<NodeSetup>& nodes) {
  std::string text = "~816998400\r\n:PrairieNet node list, maintained by the NC @1\r\n";
  for (const NodeSetup& node : nodes) {
    const std::string number = std::to_string(node.node);
    const std::string flags = flags_of(node);
    text += "@" + number + std::string(7 - number.size(), ' ') + "*" + node.phone + " #14400 " +
            flags + std::string(5 - flags.size(), ' ') + "\"" + node.system_name + "\"\r\n";
  }
  return text;
}

// Every link stands on both ends' lines with the same value, as in 4 to 300 and back at 15; change
// both together.
std::string connect_list() {
  return "@1 2=5 3=5 4=5 100=10 200=10\r\n"
         "@2 1=5 3=5 4=5\r\n"
         "@3 1=5 2=5\r\n"
         "@4 1=5 2=5 300=15\r\n"
         "@100 1=10 101=5 102=5\r\n"
         "@101 100=5\r\n"
         "@102 100=5\r\n"
         "@200 1=10 201=5 202=5 203=5\r\n"
         "@201 200=5\r\n"
         "@202 200=5\r\n"
         "@203 200=5\r\n"
         "@300 4=15\r\n";
}

// The slips of the networks' histories: an entry with '.' for '=' that
// drops a line, a one-way link, a port after a blank.
std::string broken_connect_list() {
  std::string list = connect_list();
  const std::string good = "@4 1=5 2=5 300=15\r\n";
  list.replace(list.find(good), good.size(), "@4 1=5 2=5 300.15\r\n");
  const std::string two_way = "@202 200=5\r\n";
  list.replace(list.find(two_way), two_way.size(), "@202 200=5 203=5\r\n");
  return list;
}

std::string subs_list() {
  return "PrairieNet subs list\r\n"
         "\r\n"
         "Type        Host Flags Description\r\n"
         "------- ----- ----- ------------------------------------------\r\n"
         "PNGEN       1 R     PrairieNet general discussion\r\n"
         "PNSYS       1 RN    Sysops only: network business\r\n"
         "PNWX      100 R     Weather on the prairies\r\n"
         "PNTRD     200       Buy, sell and trade\r\n"
         "PNPRG     201 RA    Programming and BBS software\r\n";
}

// Ends in an empty line, which separates it from whatever text follows.
std::string feedback_header() {
  return "This is an automated message from the PrairieNet coordinators.\r\n"
         "Please send questions about the node list to the NC, node @1.\r\n"
         "\r\n";
}

}  // namespace

BbsSetup demo_bbs() {
  BbsSetup setup;
  NetworkSetup prairie;
  prairie.type = NET_TYPE_WWIV;
  prairie.name = "PrairieNet";
  prairie.directory = "NETS\\PRAIRIE\\";
  prairie.own_node = 1;
  prairie.nodes = prairie_nodes();
  prairie.files = {{"BBSLIST.NET", bbslist(prairie.nodes)},
                   {"CONNECT.NET", connect_list()},
                   {"SUBS.LST", subs_list()},
                   {"FBACKHDR.NET", feedback_header()}};
  NetworkSetup coast;
  coast.type = NET_TYPE_FIDONET;
  coast.name = "CoastFido";
  coast.directory = "NETS\\COAST\\";
  coast.own_node = 12;
  NetworkSetup broken = prairie;
  broken.name = "PrairieTest";
  broken.directory = "NETS\\PRAIRTST\\";
  broken.files["CONNECT.NET"] = broken_connect_list();
  setup.networks = {prairie, coast, broken};
  return setup;
}

}  // namespace fixture
