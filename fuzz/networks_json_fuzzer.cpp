// WWIV 5's networks.json: the input is the whole file. Whatever it holds, the
// reader reports by its result, never by an exception: either what is wrong
// and no network, or networks whose records fit NETWORKS.DAT's fields.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "records/wwiv5_json.h"

using records::NetworkRecord;
using records::NetworksJson;
using records::parse_networks_json;

namespace {

bool ends_within(const char* field, std::size_t width) {
  return std::memchr(field, '\0', width) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const NetworksJson parsed = parse_networks_json(text);
  if (!parsed.fault.empty()) {
    fuzz::check(parsed.networks.empty(), "a file with a fault gives no network");
    return 0;
  }
  fuzz::check(parsed.networks.size() <= INT16_MAX, "no more networks than a selection counts");
  for (const NetworkRecord& record : parsed.networks) {
    fuzz::check(ends_within(record.name, sizeof record.name) &&
                    ends_within(record.directory, sizeof record.directory),
                "a name and a directory end within their fields");
    fuzz::check(record.name[0] != '\0' && record.directory[0] != '\0',
                "every network has a name and a directory");
    fuzz::check(record.type <= 2, "a network is WWIV-type, Fidonet-type or of neither kind");
    fuzz::check(record.own_node != 0 || record.type == 2,
                "a network with a node list has an own node");
    fuzz::check(std::all_of(std::begin(record.unused_88), std::end(record.unused_88),
                            [](uint8_t byte) { return byte == 0; }),
                "the unused bytes stay zero");
  }
  return 0;
}
