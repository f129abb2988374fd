#include "netupdate/node_list.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "terminal/terminal.h"

namespace {
constexpr std::size_t RECORDS_PER_BLOCK = 1024;
}

std::size_t listed_records(NodeListFile& node_file) {
  const long records = node_file.count();
  if (records < 0) return 0;
  return std::min(static_cast<std::size_t>(records), MAX_LISTED_NODES);
}

std::optional<std::vector<uint16_t>> read_node_numbers(NodeListFile& node_file) {
  if (node_file.count() < 0) return std::nullopt;
  const std::size_t records = listed_records(node_file);

  std::vector<uint16_t> nodes;
  nodes.reserve(records);
  std::vector<NodeRecord> block(std::min(records, RECORDS_PER_BLOCK));
  while (nodes.size() < records) {
    std::size_t wanted = std::min(records - nodes.size(), block.size());
    const long offset = static_cast<long>(nodes.size()) * NodeListFile::RECORD_SIZE;
    long got = node_file.read_at(offset, block.data(), wanted * sizeof(NodeRecord));
    if (got < 0) return std::nullopt;
    std::size_t whole = static_cast<std::size_t>(got) / sizeof(NodeRecord);
    for (std::size_t i = 0; i < whole; ++i) nodes.push_back(block[i].node);
    // The file got shorter while it was read: list the records that are there.
    if (whole < wanted) break;
  }
  return nodes;
}

uint32_t packet_date() {
  return static_cast<uint32_t>(std::time(nullptr));
}

NetHeader make_net_header(uint16_t own_node, uint16_t main_type, uint16_t minor_type,
                          uint16_t list_length, uint32_t date, uint32_t length, uint16_t method) {
  NetHeader header{};
  header.to_system = 0;
  header.to_user = 1;
  header.from_system = own_node;
  header.from_user = 1;
  header.main_type = main_type;
  header.minor_type = minor_type;
  header.list_length = list_length;
  header.date = date;
  header.length = length;
  header.method = method;
  return header;
}

void put_bytes(std::vector<uint8_t>& packet, const void* data, std::size_t count) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  packet.insert(packet.end(), bytes, bytes + count);
}

void put_node_list(std::vector<uint8_t>& packet, const std::vector<uint16_t>& nodes,
                   std::size_t count) {
  put_bytes(packet, nodes.data(), std::min(count, nodes.size()) * sizeof(uint16_t));
}

void draw_node_dots(std::size_t count) {
  std::string dots(count, '.');
  terminal.write_text(dots.c_str());
}
