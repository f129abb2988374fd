#include "app/entry.h"
#include "platform/display.h"

int main(int argc, char** argv) {
  // First: the terminal's restore becomes the last exit handler to run.
  display::start();
  kel_main(argc, argv);
}
