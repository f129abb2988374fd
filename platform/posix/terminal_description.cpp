#include "platform/posix/terminal_description.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace terminal_description {
namespace {

bool has_string(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

int number(const char* name) {
  return tigetnum(const_cast<char*>(name));
}

TerminalDescription described() {
  TerminalDescription description;
  description.cursor_addressing = has_string("cup");
  description.alternate_screen = has_string("smcup");
  description.rows = LINES;  // a positive LINES, else the window's, else the description's
  description.colours = number("colors");
  description.pairs = number("pairs");
  description.sets_colours =
      (has_string("setaf") && has_string("setab")) || (has_string("setf") && has_string("setb"));
  description.resets_colours = has_string("op") || has_string("oc");
  return description;
}

}  // namespace

std::optional<TerminalDescription> read_terminal_description() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return std::nullopt;
  int error = 0;
  const bool accepted = setupterm(nullptr, STDOUT_FILENO, &error) == OK;
  std::optional<TerminalDescription> description;
  if (accepted) description = described();
  // Curses reads the description again for a screen of its own. A hard-copy
  // terminal, or one marked generic that has cursor addressing, is refused
  // with its description left current: it goes too, or it would be lost.
  if (cur_term != nullptr) del_curterm(cur_term);
  return description;
}

}  // namespace terminal_description
