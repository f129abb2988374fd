#pragma once
// The options screen: the seven yes/no options of kel on one form, a
// highlight moved with the arrow keys, Y to set, N to clear, Esc to leave.
// It changes the settings in memory; they reach CONFIG.KEL when the program
// ends.

#include <cstdint>
#include <optional>

#include "records/bbs_records.h"
#include "records/settings_record.h"

namespace settings_ui {

constexpr int LAST_OPTION = 6;

// What read_option_key gives for the arrow keys and Escape.
constexpr uint8_t OPTION_KEY_UP = 0xAC;
constexpr uint8_t OPTION_KEY_LEFT = 0xAF;
constexpr uint8_t OPTION_KEY_RIGHT = 0xB1;
constexpr uint8_t OPTION_KEY_DOWN = 0xB4;
constexpr uint8_t OPTION_KEY_ESCAPE = 0x1B;

// What editing an option did: no option has that index (nothing drawn, no
// key read); the highlight goes to the option before or after it; the
// operator leaves the screen; or the keys have ended.
enum class OptionEdit { no_option, previous, next, leave, keys_ended };

// The whole screen; returns when the operator leaves it with Esc, with the
// colours that the settings now choose loaded; false instead when the keys
// have ended, at once, the screen left as it stands.
[[nodiscard]] bool options_screen(records::Settings& settings, const records::UserRecord& user);
// The flag bit of option `index` (0-6); 0 for any other index.
uint16_t option_flag(int index);
// Writes the value letter of option `index` at the cursor; nothing for an
// index outside 0-6.
void draw_option_value(const records::Settings& settings, int index);
// Runs the highlight on option `index` until a key moves it away. An index
// outside 0-6 draws and changes nothing.
OptionEdit edit_option(records::Settings& settings, int index);
// One key of the form: the codes above for the arrows and Escape, 0 for any
// other extended key, else the key in upper case; nothing once the keys have
// ended.
std::optional<uint8_t> read_option_key();
// "Y" or "N", as one character.
void show_yes_no(bool value);
// The PC attribute background * 16 + foreground (colours 0-15), blink
// cleared, and the intensity bit set when `intense`.
uint8_t compose_attribute(uint8_t foreground, uint8_t background, bool intense);

}  // namespace settings_ui
