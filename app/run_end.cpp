// The end of the run: one place that every ending passes, called by the top
// of the program, or by the hook of program_end.h where no return is possible.

#include "app/run_end.h"

#include <cstdlib>

#include "app/program.h"
#include "app/settings.h"
#include "platform/display.h"
#include "platform/error_line.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "platform/signals.h"

namespace app {

RunEnd keys_ended_end() {
  if (keyboard::keys_end() == keyboard::KeysEnd::input_ended)
    return {1, "kel: keyboard input ended\n"};
  return {1, {}};
}

void end_run(Program& program, const RunEnd& end) {
  // The end writes to the screen, where a signal is looked for.
  signals::note_exit_begun();
  if (!end.reason.empty()) error_line::write_error_line(end.reason);
  save_settings_at_end(program);
  // After the farewell, whose lines may end a page and wait for a key in the
  // terminal's raw mode: nothing after this takes the terminal again.
  keyboard::restore_input_mode();
  display::stop();
}

void install_end_where_no_return(Program& program) {
  program_end::set_end_hook([&program](int exit_code) {
    end_run(program, {exit_code, {}});
    std::exit(exit_code);
  });
}

}  // namespace app
