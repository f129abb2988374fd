// The reading of the BBS's files at start-up: CONFIG.DAT, STATUS.DAT,
// NETWORKS.DAT and the sysop's record of USER.LST. The input says which files
// are there and gives each one; CONFIG.DAT's directory fields are kept below
// the private directory. Each field must be read within its width, the
// version test must follow STATUS.DAT, the network count NETWORKS.DAT, and
// the sysop's record must come from its place in USER.LST, however long the
// configuration says a record is, without running past the buffer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "app/network.h"
#include "app/program.h"
#include "app/startup.h"
#include "fuzz/fuzz_support.h"

using app::count_network_records;
using app::data_dir;
using app::gfiles_dir;
using app::Program;
using app::read_bbs_config_file;
using app::read_bbs_status;
using app::read_user_record;
using app::software_too_old;
using records::BBS_CONFIG_SIZE;
using records::BBS_STATUS_SIZE;
using records::BbsConfig;
using records::BbsStatus;
using records::MIN_BBS_VERSION;
using records::MIN_NET_VERSION;
using records::NetworkRecord;
using records::SYSOP_USER_NUMBER;

namespace {

enum Present : uint8_t { CONFIG = 0x01, STATUS = 0x02, NETWORKS = 0x04, USERS = 0x08 };

struct BbsFiles {
  uint8_t present = 0;
  std::string config, status, networks, users;
};

BbsFiles read_input(const uint8_t* data, std::size_t size) {
  fuzz::InputParts parts(data, size);
  BbsFiles files;
  files.present = static_cast<uint8_t>(~parts.byte());
  files.config = std::string(parts.next());
  if (files.config.size() >= BBS_CONFIG_SIZE) files.config.resize(BBS_CONFIG_SIZE);
  files.status = std::string(parts.next());
  files.networks = std::string(parts.next());
  files.users = std::string(parts.rest());
  return files;
}

// The configuration as the program reads it, directories confined.
BbsConfig confined_config(BbsFiles& files) {
  BbsConfig config{};
  std::memcpy(&config, files.config.data(), files.config.size());
  if (files.config.size() > offsetof(BbsConfig, gfiles_dir)) {
    fuzz::confine_field(config.gfiles_dir, sizeof config.gfiles_dir);
  }
  if (files.config.size() > offsetof(BbsConfig, data_dir)) {
    fuzz::confine_field(config.data_dir, sizeof config.data_dir);
  }
  // What the file keeps of the confined fields is what the program reads.
  std::memcpy(files.config.data(), &config, files.config.size());
  BbsConfig kept{};
  std::memcpy(&kept, files.config.data(), files.config.size());
  return kept;
}

void write_files(const BbsFiles& files, const std::string& data_dir) {
  const std::string host = fuzz::host_prefix(data_dir);
  if (files.present & CONFIG) fuzz::write_file("CONFIG.DAT", files.config);
  if (files.present & STATUS) fuzz::write_file(host + "status.dat", files.status);
  if (files.present & NETWORKS) fuzz::write_file(host + "Networks.Dat", files.networks);
  if (files.present & USERS) fuzz::write_file(host + "user.lst", files.users);
}

uint16_t word_in(const std::string& bytes, std::size_t offset) {
  if (offset + 2 > bytes.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

// A short STATUS.DAT is read over a zeroed record.
void check_status(const Program& program, const BbsFiles& files) {
  std::string status = files.status.substr(0, BBS_STATUS_SIZE);
  status.resize(BBS_STATUS_SIZE, '\0');
  const bool old = word_in(status, offsetof(BbsStatus, bbs_version)) < MIN_BBS_VERSION ||
                   word_in(status, offsetof(BbsStatus, net_version)) < MIN_NET_VERSION;
  BbsStatus read{};
  const bool found = read_bbs_status(program, read);
  fuzz::check((found && software_too_old(read)) == ((files.present & STATUS) != 0 && old),
              "the version test follows STATUS.DAT, and is skipped without it");
}

void check_networks(const Program& program, const BbsFiles& files) {
  NetworkRecord first{};
  const int16_t count = count_network_records(program, first);
  const std::size_t records = (files.present & NETWORKS) ? files.networks.size() / 100 : 0;
  fuzz::check(count == static_cast<int16_t>(std::min<std::size_t>(records, INT16_MAX)),
              "the networks counted are NETWORKS.DAT's whole records");
  NetworkRecord expected{};
  if (records != 0) std::memcpy(&expected, files.networks.data(), sizeof expected);
  fuzz::check(std::memcmp(&first, &expected, sizeof first) == 0,
              "the first network's record is the file's");
}

// Record 1 starts one record length in; what the file holds of it, up to the
// buffer's size, is read over the buffer.
void check_user_record(Program& program, const BbsFiles& files) {
  std::memset(&program.user_record, 0, sizeof program.user_record);
  const bool found = read_user_record(program, SYSOP_USER_NUMBER, program.user_record);
  fuzz::check(found == ((files.present & USERS) != 0), "USER.LST is found when it is there");
  std::string expected(sizeof program.user_record, '\0');
  const int16_t length = program.bbs_config.user_record_length;
  if ((files.present & USERS) && length > 0 &&
      static_cast<std::size_t>(length) < files.users.size()) {
    const std::string_view record =
        std::string_view(files.users)
            .substr(static_cast<std::size_t>(length),
                    std::min<std::size_t>(static_cast<std::size_t>(length),
                                          sizeof program.user_record));
    expected.replace(0, record.size(), record);
  }
  fuzz::check(std::memcmp(&program.user_record, expected.data(), sizeof program.user_record) == 0,
              "the sysop's record is read from its place, within the buffer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::clear_work_dir();
  BbsFiles files = read_input(data, size);
  const BbsConfig config = confined_config(files);
  const std::string data_dir_text(config.data_dir,
                                  strnlen(config.data_dir, sizeof config.data_dir));
  write_files(files, data_dir_text);

  Program program;
  std::memset(&program.bbs_config, 0, sizeof program.bbs_config);
  const bool found = read_bbs_config_file(program.bbs_config);
  fuzz::check(found == ((files.present & CONFIG) != 0), "CONFIG.DAT is found when it is there");
  if (!found) return 0;
  fuzz::check(std::memcmp(&program.bbs_config, &config, sizeof config) == 0,
              "CONFIG.DAT is read as it is, the rest left zero");
  fuzz::check(
      data_dir(program) == data_dir_text && gfiles_dir(program).size() <= sizeof config.gfiles_dir,
      "the directory fields are read within their width");
  check_status(program, files);
  check_networks(program, files);
  check_user_record(program, files);
  return 0;
}
