#pragma once
// Puts the colours that the settings choose into the terminal: the program's
// own tables, or the sysop's colours from the BBS's user list.

#include "records/bbs_records.h"
#include "records/settings_record.h"

namespace term {

// Fills both tables of the terminal's colour set and selects the colour or
// the black-and-white one, as SET_OWN_COLORS and SET_MONO say.
void load_colors(const records::Settings& settings, const records::UserRecord& user);

}  // namespace term
