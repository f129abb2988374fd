#pragma once
// The SSM notice that goes with an update: a packet in P7.NET with a short
// text for user 1 of every node that receives the update.
//
// The notice is put together in memory while the sender walks the node list
// and reaches the file only with append(), which the sender calls once the
// update itself lies whole in P2.NET: a notice never announces an update that
// was not sent, and the file never holds a half-written notice.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "records/network_records.h"

// The notice's text for an update of `file_name` on the network, from the
// string file.
std::string notice_text(const CurrentNetwork& net, const char* file_name);

class NoticeWriter {
 public:
  // Opens the notice packet file "P<number>.NET" in the network directory;
  // the notice comes from the own node.
  void begin(const std::string& directory, uint16_t own_node, int16_t packet_number);
  void add_nodes(const std::vector<uint16_t>& nodes);
  // Completes the notice: `count` nodes and the text, dated now.
  void finish(uint16_t count, const char* text);
  // Appends the finished notice whole and closes the file; false when there
  // is nothing to append or the write failed (then the file is as before).
  bool append();

  bool is_open() const { return file_.is_open(); }
  // The bytes of the finished notice, until it is appended.
  std::size_t packet_size() const { return packet_.size(); }

 private:
  dos::File file_;
  uint16_t own_node_ = 0;
  std::vector<uint16_t> nodes_;
  std::vector<uint8_t> packet_;
};
