#pragma once
// The numbers of the texts of KEL.STR that the program asks for. Records 1,
// 22, 23, 31 and 36 lie in the file but are not requested.

#include <cstdint>

namespace resources {

constexpr int16_t TEXT_MAIN_PROMPT = 2;  // own node number, network name
constexpr int16_t TEXT_FAREWELL = 3;
constexpr int16_t TEXT_LABEL_NAME = 4;
constexpr int16_t TEXT_LABEL_DIRECTORY = 5;
constexpr int16_t TEXT_LABEL_OWN_NODE = 6;
constexpr int16_t TEXT_GC_PROMPT = 7;  // own node number, network name
constexpr int16_t TEXT_FIRST_BANNER = 8;
constexpr int16_t TEXT_LAST_BANNER = 18;
constexpr int16_t TEXT_NC_PROMPT = 19;  // own node number, network name
constexpr int16_t TEXT_SC_PROMPT = 20;  // own node number, network name
constexpr int16_t TEXT_INFO_PROMPT = 21;
constexpr int16_t TEXT_FIRST_PROGRAM_INFO = 24;  // 24 to 26, then 27 to 30
constexpr int16_t TEXT_LAST_PROGRAM_INFO_GROUP_1 = 26;
constexpr int16_t TEXT_FIRST_PROGRAM_INFO_GROUP_2 = 27;
constexpr int16_t TEXT_LAST_PROGRAM_INFO = 30;
constexpr int16_t TEXT_NOTICE = 32;  // network name, file name
constexpr int16_t TEXT_OPTIONS_PROMPT = 33;
constexpr int16_t TEXT_YES = 34;
constexpr int16_t TEXT_NO = 35;
constexpr int16_t TEXT_LABEL_NODE_COUNT = 37;
constexpr int16_t TEXT_LABEL_PHONE = 38;
constexpr int16_t TEXT_LABEL_SYSTEM_NAME = 39;
constexpr int16_t TEXT_LABEL_GROUP = 40;
constexpr int16_t TEXT_LABEL_AREA_CODE = 41;
constexpr int16_t TEXT_LABEL_IS_AC = 42;
constexpr int16_t TEXT_LABEL_IS_GC = 43;
constexpr int16_t TEXT_LABEL_IS_NC = 44;
constexpr int16_t TEXT_OTHER_MAIN_PROMPT = 45;  // network name

}  // namespace resources
