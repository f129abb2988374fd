#pragma once
// What the terminal description (terminfo) of standard output's terminal
// says, read without taking the terminal: cheap enough for every start.
#include <optional>
#include <string_view>

namespace curses_view {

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

// Nothing when TERM is unset or empty or names no description.
std::optional<TerminalDescription> read_terminal_description();

namespace detail {

// The two ways read_terminal_description() takes, apart for the tests.
//
// A batch run on a terminal needs only these few capabilities, and curses'
// own reader costs some 25 system calls and a tenth of a millisecond at every
// start; the compiled description file is read here directly where it lies
// where curses would look first. `decided` is false whenever this reader
// cannot be sure to agree with curses: TERMINFO or TERMINFO_DIRS set, an
// unusual name, no file in the usual places, a file it does not understand,
// or a description curses refuses (generic or hard-copy terminals).
struct CompiledResult {
  bool decided = false;
  TerminalDescription description;
};
CompiledResult read_compiled_description(std::string_view term);

// Through curses' reader (setupterm).
std::optional<TerminalDescription> read_through_curses();

}  // namespace detail
}  // namespace curses_view
