// Placeholders until network selection lands; the file goes away then.
#include "app/network.h"
CurrentNetwork current_network;
std::string CurrentNetwork::name() const { return {}; }
std::string CurrentNetwork::directory() const { return {}; }
void select_network(int16_t) {}
NodeRecord find_own_node(uint16_t) { return {}; }
void next_network() {}
void previous_network() {}
int require_role(int) { return 1; }
void run_action(int) {}
