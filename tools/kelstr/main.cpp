// kelstr: builds kel's resource files from readable sources.
//
//   kelstr strings SOURCE OUTPUT [--record-length N] [--scramble KEY]
//       One text per line: its number, blanks, and the text in double quotes.
//       Numbers left out become empty records. The record length defaults to
//       the longest text plus its NUL; with a key (1-255, decimal or 0x..) the
//       file is written scrambled.
//   kelstr --decompile STRINGFILE [OUTPUT]
//       Turns a KEL.STR, plain or scrambled, back into the source of the first
//       form (to standard output without OUTPUT), with the command line that
//       rebuilds the very same bytes from it in its opening comment.
//   kelstr screens SOURCE OUTPUT
//       The screen file line by line: every line feed of the source ends the
//       line with a carriage return and a line feed, as the screens need.
//       Lines that begin with '#' are left out. A line that begins with a
//       backquote is a section header and is copied as it stands.
//
// Sources are UTF-8: characters beyond ASCII become the PC character (code
// page 437) with that glyph, so box lines can be written as they look.
// Escapes in texts and screen lines: \c Ctrl-C (the colour code: "\c1" selects
// colour 1), \f form feed (clears the screen), \e Escape, \n \r \t,
// \\ backslash, \" quote, \# hash, \ooo octal and \xHH hex bytes.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/help_or_version.h"
#include "tools/kelstr/kelstr.h"

namespace {

const char USAGE[] =
    "Usage: kelstr strings SOURCE OUTPUT [--record-length N] [--scramble KEY]\n"
    "       kelstr screens SOURCE OUTPUT\n"
    "       kelstr --decompile STRINGFILE [OUTPUT]\n"
    "Builds kel's resource files from their text sources: KEL.STR (strings),\n"
    "MENUS.KEL and HELP.KEL (screens); and turns a KEL.STR back into its source.\n"
    "\n"
    "  --record-length N  record length of KEL.STR, 1-127 (default: the longest\n"
    "                     text and its NUL)\n"
    "  --scramble KEY     write KEL.STR scrambled with KEY (1-255, or 0x..)\n"
    "  --decompile        write the source of STRINGFILE to OUTPUT, or to\n"
    "                     standard output\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status: 0 when the file was written, 1 for a fault in the source or a\n"
    "file that cannot be read or written, 2 for a wrong command line.\n";

int usage() {
  std::fputs(USAGE, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kelstr;
  if (argc == 2 && help_or_version::answered({"kelstr", USAGE}, argv[1])) return 0;
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--decompile") == 0)
    return decompile_string_file(argv[2], argc == 4 ? argv[3] : nullptr);
  if (argc < 4) return usage();
  const std::string mode = argv[1];
  if (mode == "strings") {
    StringOptions options;
    if (!parse_string_options(argc, argv, options)) return usage();
    return make_string_file(argv[2], argv[3], options);
  }
  if (mode == "screens" && argc == 4) return make_screen_file(argv[2], argv[3]);
  return usage();
}
