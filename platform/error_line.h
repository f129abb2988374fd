#pragma once
// Lines for standard error. While the screen belongs to the display (curses
// on the alternate screen, which would wipe them away), they are held back and
// written once the terminal is given back. The file services and the packet
// files report through here, and kelrecv uses them without any display.

#include <string_view>

namespace error_line {

// Writes a line (ending in a line feed) to standard error, or holds it.
void write_error_line(std::string_view line);
// While on, lines are held; turning it off writes what was held.
void hold_error_lines(bool hold);

}  // namespace error_line
