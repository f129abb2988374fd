#include "app/program.h"

#include "app/bbs_config.h"
#include "app/network.h"
#include "app/settings.h"

Program& program() {
  // Never destroyed: freeing a node list of megabytes at exit costs more than
  // the end of the process, which takes the memory back anyway; and the exit
  // handler still stores the settings from it.
  static Program& the_program = *new Program;
  return the_program;
}

// The names by which CONFIG.KEL's reader and writer (app/settings.cpp) still
// reach the settings; the rest of the program is handed its Program.
Settings& settings = program().settings;
RecordFile<Settings>& settings_file = program().settings_file;
