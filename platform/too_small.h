#pragma once
// What a window too small for the screen shows instead of it: the size the
// screen needs and the size the window has, in whatever room there is.

#include <string>
#include <vector>

namespace too_small {

// The lines of the message for a window of `columns` by `rows`, at most
// `rows` of them and none wider than `columns`: on one line where it fits,
// wrapped at word boundaries where not, in a shorter wording where even that
// takes too many rows. No word is ever cut; in a window too small even for
// the short wording, the words that do not fit are left out.
std::vector<std::string> message_lines(int needed_columns, int needed_rows, int columns, int rows);

}  // namespace too_small
