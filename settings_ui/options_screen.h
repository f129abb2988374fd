#pragma once
// The options screen: the seven yes/no options of kel on one form, a
// highlight moved with the arrow keys, Y to set, N to clear, Esc to leave.
// It changes the settings in memory; they reach CONFIG.KEL when the program
// ends.

#include <cstdint>
#include <optional>

#include "records/bbs_records.h"
#include "records/settings_record.h"

constexpr int LAST_OPTION = 6;

// What read_option_key gives for the arrow keys and Escape.
constexpr uint8_t OPTION_KEY_UP = 0xAC;
constexpr uint8_t OPTION_KEY_LEFT = 0xAF;
constexpr uint8_t OPTION_KEY_RIGHT = 0xB1;
constexpr uint8_t OPTION_KEY_DOWN = 0xB4;
constexpr uint8_t OPTION_KEY_ESCAPE = 0x1B;

// What edit_option gives when the highlight leaves its option.
constexpr int OPTION_DRAWN = 0;
constexpr int OPTION_PREVIOUS = 1;
constexpr int OPTION_NEXT = 2;
constexpr int OPTION_LEAVE = 10;
constexpr int OPTION_KEYS_ENDED = -1;

// The whole screen; returns when the operator leaves it with Esc, with the
// colours that the settings now choose loaded; false instead when the keys
// have ended, at once, the screen left as it stands.
[[nodiscard]] bool options_screen(Settings& settings, const UserRecord& user);
// The flag bit of option `index` (0-6); 0 for any other index.
uint16_t option_flag(int index);
// With draw_only: writes the option's value letter at the cursor, returns 0.
// Otherwise runs the highlight on the option until a key moves it away:
// OPTION_PREVIOUS, OPTION_NEXT or OPTION_LEAVE, or OPTION_KEYS_ENDED when the
// keys have ended. An index outside 0-6 draws
// and changes nothing and gives 0.
int edit_option(Settings& settings, int index, bool draw_only);
// One key of the form: the codes above for the arrows and Escape, 0 for any
// other extended key, else the key in upper case; nothing once the keys have
// ended.
std::optional<uint8_t> read_option_key();
// "Y" when value is not 0, else "N", as one character.
void show_yes_no(int value);
// The PC attribute background * 16 + foreground, blink cleared, and the
// intensity bit set when `intense` is 1.
uint8_t compose_attribute(int foreground, int background, int intense);
