#include "platform/curses_view.h"

namespace curses_view {
bool start() {
  return false;
}
int terminal_rows() {
  return 25;
}
void show() {}
void stop() {}
bool active() {
  return false;
}
}  // namespace curses_view
