#include "app/entry.h"
#include "app/wwiv5_config.h"
#include "platform/display.h"
#include "terminal/terminal.h"

int main(int argc, char** argv) {
  // Before any file is read or written, and before the display takes the screen.
  if (!net_format_variable_valid()) return 1;
  // First: the terminal's restore becomes the last exit handler to run.
  display::start();
  // The console's number of text rows is known only now that the display is
  // up (a 43- or 50-row terminal); the terminal takes it as at its construction.
  terminal = Terminal();
  kel_main(argc, argv);
}
