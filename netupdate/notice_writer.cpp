#include "netupdate/notice_writer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "netupdate/node_list.h"
#include "netupdate/packet/packet_file.h"
#include "records/bbs_path.h"

void NoticeWriter::begin(const std::string& directory, uint16_t own_node, int16_t packet_number) {
  const auto path = bbs_path(directory, "P" + std::to_string(packet_number) + ".NET");
  // A file that cannot be opened leaves the writer closed: this update goes
  // without its notice.
  if (!path || !open_packet_file(file_, *path)) return;
  own_node_ = own_node;
  header_ = make_net_header(own_node_, NOTICE_MAIN_TYPE, 0, 0, packet_date(), 0, 0);
}

void NoticeWriter::add_node(uint16_t node) {
  if (file_.is_open()) nodes_.push_back(node);
}

void NoticeWriter::add_nodes(const std::vector<uint16_t>& nodes) {
  if (file_.is_open()) nodes_.insert(nodes_.end(), nodes.begin(), nodes.end());
}

void NoticeWriter::finish(uint16_t count, const char* text) {
  if (!file_.is_open()) return;
  // The header counts what follows it: never more nodes than were given.
  uint16_t listed = static_cast<uint16_t>(std::min<std::size_t>(count, nodes_.size()));
  uint32_t text_length = static_cast<uint32_t>(std::strlen(text));
  header_ = make_net_header(own_node_, NOTICE_MAIN_TYPE, 0, listed, packet_date(), text_length, 0);
  packet_.clear();
  packet_.reserve(sizeof header_ + listed * sizeof(uint16_t) + text_length);
  put_bytes(packet_, &header_, sizeof header_);
  put_node_list(packet_, nodes_, listed);
  put_bytes(packet_, text, text_length);
}

bool NoticeWriter::append() {
  if (!file_.is_open() || packet_.empty()) return false;
  bool appended = append_packet(file_, packet_);
  file_.close();
  packet_.clear();
  return appended;
}
