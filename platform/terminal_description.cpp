#include "platform/terminal_description.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace curses_view {
namespace {

bool has_string(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

}  // namespace

std::optional<TerminalDescription> read_terminal_description() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return std::nullopt;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return std::nullopt;
  TerminalDescription description;
  description.cursor_addressing = has_string("cup");
  description.alternate_screen = has_string("smcup");
  description.rows = LINES;
  description.colours = tigetnum(const_cast<char*>("colors"));
  description.pairs = tigetnum(const_cast<char*>("pairs"));
  description.sets_colours =
      (has_string("setaf") && has_string("setab")) || (has_string("setf") && has_string("setb"));
  description.resets_colours = has_string("op") || has_string("oc");
  // Curses reads the description again for a screen of its own.
  del_curterm(cur_term);
  return description;
}

}  // namespace curses_view
