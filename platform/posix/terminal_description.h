#pragma once
// What the terminal description (terminfo) of standard output's terminal
// says, read without taking the terminal: cheap enough for every start.
#include <optional>

namespace terminal_description {

struct TerminalDescription {
  bool cursor_addressing = false;
  bool alternate_screen = false;  // leaving it takes the last screen away
  int rows = 25;                  // the window's height, LINES or the description's
  int colours = -1;
  int pairs = -1;
  bool sets_colours = false;    // foreground and background can be set
  bool resets_colours = false;  // to the terminal's own, so pair 0 can be light grey

  bool operator==(const TerminalDescription&) const = default;
};

// Through curses' own reader (setupterm), which finds the description as
// curses will when it takes the terminal (TERMINFO, TERMINFO_DIRS, ~/.terminfo,
// the system's directories). Nothing when TERM is unset or empty, names no
// description, or names one curses refuses (a generic or hard-copy terminal).
std::optional<TerminalDescription> read_terminal_description();

}  // namespace terminal_description
