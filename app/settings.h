#pragma once
// CONFIG.KEL: the program's own settings, one 1102-byte record, held open for
// the whole run and replaced whole by the exit handler (written under a
// temporary name in the data directory, synced, and renamed over it).

#include <string_view>

#include "records/record_file.h"
#include "records/settings_record.h"

// Opens or creates CONFIG.KEL in the data directory as `settings_file` and
// fills `settings` from it.
void load_settings(RecordFile<Settings>& settings_file, Settings& settings,
                   std::string_view data_dir);
void set_default_settings(Settings& settings);
// The exit handler: stores the Program's settings, then writes the farewell.
void save_settings_at_exit();
