#include "netupdate/notice_writer.h"

#include <cstring>
#include <string>

#include "netupdate/net_info_packet.h"
#include "netupdate/node_list.h"
#include "packet/packet.h"
#include "packet/packet_file.h"
#include "records/bbs_path.h"
#include "resources/string_file.h"
#include "resources/text_format.h"
#include "resources/text_numbers.h"

namespace {

constexpr std::size_t NOTICE_TEXT_MAX = 99;

}  // namespace

std::string notice_text(const CurrentNetwork& net, const char* file_name) {
  const std::string net_name = net.name();
  const std::string format = string_file.text(TEXT_NOTICE);
  return format_text(format.c_str(), {net_name.c_str(), file_name}, NOTICE_TEXT_MAX);
}

void NoticeWriter::begin(const std::string& directory, uint16_t own_node, int16_t packet_number) {
  // Appended part by part: GCC 12 warns wrongly (-Wrestrict) of "P" + ... at -O3.
  std::string name = "P";
  name += std::to_string(packet_number);
  name += ".NET";
  const auto path = bbs_path(directory, name);
  // A file that cannot be opened leaves the writer closed: this update goes
  // without its notice.
  if (!path || !open_packet_file(file_, *path)) return;
  own_node_ = own_node;
}

void NoticeWriter::add_nodes(const std::vector<uint16_t>& nodes) {
  if (file_.is_open()) nodes_.insert(nodes_.end(), nodes.begin(), nodes.end());
}

void NoticeWriter::finish(uint16_t count, const char* text) {
  if (!file_.is_open()) return;
  // The header counts what follows it: never more nodes than were given.
  if (count < nodes_.size()) nodes_.resize(count);
  packet_ =
      build_listed_packet(own_node_, NOTICE_MAIN_TYPE, 0, nodes_,
                          std::vector<uint8_t>(text, text + std::strlen(text)), packet_date());
}

bool NoticeWriter::append() {
  if (!file_.is_open() || packet_.empty()) return false;
  bool appended = append_packet(file_, packet_);
  file_.close();
  packet_.clear();
  return appended;
}
