#pragma once
// The colour editor: colour slots 0 to 7 of kel's own colour table (the
// black-and-white one while SET_MONO is set) listed in their colours and
// described in words, changed one at a time. It changes the settings in
// memory; they reach CONFIG.KEL when the program ends.

#include <cstdint>
#include <string>

#include "records/bbs_records.h"
#include "records/settings_record.h"

namespace settings_ui {

// Returns when the operator answers Q, or at once (with its message) while
// kel's own colours are not in use; false instead when the keys have ended,
// at once and with nothing more written.
[[nodiscard]] bool color_editor(records::Settings& settings, const records::UserRecord& user);
// "Black" to "White" for the colours 0 to 7; the empty text for any other.
const char* color_name(int number);
// The attribute in words: "Yellow on Blue, Intense, Blinking" on colour
// screens, "Inversed" or "Normal, Intense" on black-and-white ones.
std::string describe_color(uint8_t attribute, bool mono);
// The eight colours, each line in its own colour on black (0 on grey).
void show_color_chart();

}  // namespace settings_ui
