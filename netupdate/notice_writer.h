#pragma once
// The SSM notice that goes with an update: a packet in P7.NET with a short
// text for user 1 of every node that receives the update.

#include <cstdint>
#include <vector>

class NoticeWriter {
 public:
  void begin(int16_t packet_number);
  void add_node(uint16_t node);
  void finish(uint16_t count, const char* text);
  // (members are the writer's own)
};
