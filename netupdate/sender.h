#pragma once
// Sends a network's information files to every node as update packets in P2.NET.

#include <cstdint>

void send_subs_list();
void send_full_update();
void send_fbackhdr();
void send_update_file(const char* file_name, uint16_t minor_type, const char* sender_role);
