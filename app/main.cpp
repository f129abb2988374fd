#include "app/entry.h"
#include "platform/display.h"
#include "terminal/terminal.h"

int main(int argc, char** argv) {
  // First: the terminal's restore becomes the last exit handler to run.
  display::start();
  // The console's number of text rows is known only now that the display is
  // up (a 43- or 50-row terminal); the terminal takes it as at its construction.
  terminal = Terminal();
  kel_main(argc, argv);
}
