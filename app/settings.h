#pragma once
// CONFIG.KEL: the program's own settings, one 1102-byte record, held open for
// the whole run and replaced whole by the exit handler (written under a
// temporary name in the data directory, synced, and renamed over it).

#include <string_view>

#include "records/record_file.h"
#include "records/settings_record.h"

// Parts of the program's state (app/program.h).
extern Settings& settings;
extern RecordFile<Settings>& settings_file;

// Opens or creates CONFIG.KEL in the data directory and fills the settings.
void load_settings(std::string_view data_dir);
void set_default_settings();
void save_settings_at_exit();
