#pragma once
// The one end of every run of kel, whichever way it comes: the quit question
// answered, a batch run or /? done, a fatal start-up problem, the keyboard
// input ended, a signal or the console window closed. The code that finds
// the end returns it to the top, which ends the run here; only where the
// code cannot return (a signal noticed in the middle of output) does the
// end come through the hook that install_end_where_no_return puts in place.

#include <string_view>

namespace app {

struct Program;

// How a run ends: its exit code, and the line that goes to standard error
// before everything else the end writes (empty: none).
struct RunEnd {
  int exit_code = 0;
  std::string_view reason;
};

// The end of a run whose keys have ended (keyboard::keys_end()): exit code
// 1, with a line that says so when the input has ended.
RunEnd keys_ended_end();

// Ends the run, in this order: the reason's line; the settings stored and
// the farewell written (save_settings_at_end); the terminal's or console's
// input mode given back; the display stopped. From here on a signal no
// longer changes the exit code. Nothing else gives the terminal back: every
// way the program ends passes here.
void end_run(Program& program, const RunEnd& end);

// For a signal noticed where the code cannot return: end_run of this
// program with the exit code, then the process ends with it.
void install_end_where_no_return(Program& program);

}  // namespace app
