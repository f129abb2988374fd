#pragma once
// CONFIG.KEL: the program's own settings, one 1102-byte record, held open for
// the whole run and replaced whole at the end of the run (written under a
// temporary name in the data directory, synced, and renamed over it).

#include <string_view>

#include "records/record_file.h"
#include "records/settings_record.h"

namespace app {

struct Program;

// Opens or creates CONFIG.KEL in the data directory as `settings_file` and
// fills `settings` from it.
void load_settings(records::RecordFile<records::Settings>& settings_file,
                   records::Settings& settings, std::string_view data_dir);
void set_default_settings(records::Settings& settings);
// The settings' part of the end of every run (run_end.h): stores the
// program's settings in CONFIG.KEL, whole, and closes it; then writes the
// farewell and gives the cursor and colour 0 back.
void save_settings_at_end(Program& program);

}  // namespace app
