/*
 * Turns the selected network's fixed-width name and directory fields into strings on each call.
 */
#include "records/network_records.h"

#include "records/bbs_path.h"

namespace records {

std::string CurrentNetwork::name() const {
  return field_text(record.name);
}

std::string CurrentNetwork::directory() const {
  return field_text(record.directory);
}

}  // namespace records
