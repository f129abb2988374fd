/*
 * Takes both colour tables from one source, the settings or the user record, copies them slot by
 * slot into the terminal, and then selects the table to draw with.
 */
#include "terminal/load_colors.h"

#include "terminal/terminal.h"

namespace term {

using records::SET_MONO;
using records::SET_OWN_COLORS;
using records::Settings;
using records::UserRecord;

void load_colors(const Settings& settings, const UserRecord& user) {
  const bool own = (settings.flags & SET_OWN_COLORS) != 0;
  const uint8_t* colors = own ? settings.colors : user.colors;
  const uint8_t* mono_colors = own ? settings.mono_colors : user.mono_colors;
  // set_entry is told no table and goes by use_mono, so the flag is switched before each loop.
  terminal.use_mono = false;
  for (int16_t slot = 0; slot < COLOR_SLOTS; ++slot) terminal.set_entry(slot, colors[slot]);
  terminal.use_mono = true;
  for (int16_t slot = 0; slot < COLOR_SLOTS; ++slot) terminal.set_entry(slot, mono_colors[slot]);
  terminal.use_mono = (settings.flags & SET_MONO) != 0;
}

}  // namespace term
