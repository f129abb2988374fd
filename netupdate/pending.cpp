// Placeholders until the sender and ping land; the file goes away then.
#include "netupdate/notice_writer.h"
#include "netupdate/ping.h"
#include "netupdate/sender.h"
void send_subs_list() {}
void send_full_update() {}
void send_fbackhdr() {}
void send_update_file(const char*, uint16_t, const char*) {}
void ping_network() {}
bool file_exists(std::string_view) { return false; }
void NoticeWriter::begin(int16_t) {}
void NoticeWriter::add_node(uint16_t) {}
void NoticeWriter::finish(uint16_t, const char*) {}
