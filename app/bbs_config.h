#pragma once
// The fields of the BBS's own files that kel reads at start-up: CONFIG.DAT,
// STATUS.DAT and the sysop's record of USER.LST.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

constexpr int BBS_CONFIG_SIZE = 5660;
constexpr int BBS_STATUS_SIZE = 151;
constexpr int USER_RECORD_BUFFER_SIZE = 1024;
constexpr int SYSOP_USER_NUMBER = 1;
constexpr uint16_t MIN_BBS_VERSION = 422;
constexpr uint16_t MIN_NET_VERSION = 31;
constexpr int DIRECTORY_FIELD_SIZE = 81;

#pragma pack(push, 1)
// The first 5660 bytes of CONFIG.DAT.
struct BbsConfig {
  uint8_t reserved_0[123];
  char gfiles_dir[DIRECTORY_FIELD_SIZE];  // directory prefix of the text resources
  char data_dir[DIRECTORY_FIELD_SIZE];    // the BBS data directory
  uint8_t reserved_285[5313 - 285];
  int16_t user_record_length;  // bytes of one USER.LST record
  uint8_t reserved_5315[BBS_CONFIG_SIZE - 5315];
};
static_assert(sizeof(BbsConfig) == BBS_CONFIG_SIZE);

// The first 151 bytes of STATUS.DAT.
struct BbsStatus {
  uint8_t reserved_0[100];
  uint16_t bbs_version;  // BBS software version times 100
  uint16_t net_version;  // network software version
  uint8_t reserved_104[BBS_STATUS_SIZE - 104];
};
static_assert(sizeof(BbsStatus) == BBS_STATUS_SIZE);

// The buffer into which the sysop's record of USER.LST is read.
struct UserRecord {
  uint8_t reserved_0[587];
  uint8_t colors[10];       // colour slots 0-9 for colour screens
  uint8_t mono_colors[10];  // colour slots 0-9 for black-and-white screens
  uint8_t reserved_607[USER_RECORD_BUFFER_SIZE - 607];
};
static_assert(sizeof(UserRecord) == USER_RECORD_BUFFER_SIZE);
#pragma pack(pop)

static_assert(std::is_trivially_copyable_v<BbsConfig> && std::is_trivially_copyable_v<BbsStatus> &&
              std::is_trivially_copyable_v<UserRecord>);

extern BbsConfig bbs_config;
extern UserRecord user_record;

// A fixed-width text field as a string, read within its width whether or not
// a NUL ends it.
std::string field_text(const char* field, std::size_t width);

// The BBS's gfiles and data directory prefixes, read within their fields.
std::string gfiles_dir();
std::string data_dir();

void load_configuration();

// The steps of loading that read the BBS's files, each returning what it
// found; load_configuration prints the messages and ends the program.
// CONFIG.DAT from the current directory into bbs_config; false when it
// cannot be opened for reading and writing.
bool read_bbs_config_file();
// True when STATUS.DAT in the data directory names BBS or network software
// too old to run with; false as well when there is no STATUS.DAT.
bool bbs_software_too_old();
// The networks of NETWORKS.DAT (at most INT16_MAX), with the first one's
// record in `first`; 0 when it cannot be opened.
struct NetworkRecord;
int16_t count_network_records(NetworkRecord& first);
// 0 when USER.LST was opened, 1 when it cannot be.
int read_user_record(int n, UserRecord& buffer);
