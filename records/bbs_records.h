#pragma once
// The fields of the BBS's own files that kel reads at start-up: CONFIG.DAT,
// STATUS.DAT and the sysop's record of USER.LST.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "records/byte_order.h"

namespace records {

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
static_assert(offsetof(BbsConfig, gfiles_dir) == 123 && offsetof(BbsConfig, data_dir) == 204 &&
              offsetof(BbsConfig, user_record_length) == 5313);

// The first 151 bytes of STATUS.DAT.
struct BbsStatus {
  uint8_t reserved_0[100];
  uint16_t bbs_version;  // BBS software version times 100
  uint16_t net_version;  // network software version
  uint8_t reserved_104[BBS_STATUS_SIZE - 104];
};
static_assert(sizeof(BbsStatus) == BBS_STATUS_SIZE);
static_assert(offsetof(BbsStatus, bbs_version) == 100 && offsetof(BbsStatus, net_version) == 102);

// The buffer into which the sysop's record of USER.LST is read.
struct UserRecord {
  uint8_t reserved_0[587];
  uint8_t colors[10];       // colour slots 0-9 for colour screens
  uint8_t mono_colors[10];  // colour slots 0-9 for black-and-white screens
  uint8_t reserved_607[USER_RECORD_BUFFER_SIZE - 607];
};
static_assert(sizeof(UserRecord) == USER_RECORD_BUFFER_SIZE);
static_assert(offsetof(UserRecord, colors) == 587 && offsetof(UserRecord, mono_colors) == 597);
#pragma pack(pop)

static_assert(std::is_trivially_copyable_v<BbsConfig> && std::is_trivially_copyable_v<BbsStatus> &&
              std::is_trivially_copyable_v<UserRecord>);

}  // namespace records
