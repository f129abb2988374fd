#include "app/entry.h"
#include "app/program.h"
#include "app/wwiv5_config.h"
#include "platform/display.h"
#include "platform/help_or_version.h"
#include "platform/host.h"
#include "terminal/terminal.h"

using app::kel_main;
using app::net_format_variable_valid;
using app::Program;
using term::Terminal;
using term::terminal;

namespace {

const char USAGE[] =
    "Usage: kel [.N] [/F] [/S] [/P] [/U] [/D] [/B] [/C] [/?]\n"
    "Sends a WWIV-type network's information files to every node, pings the\n"
    "network, and keeps kel's options and colours. Run it in the BBS's main\n"
    "directory, the one that holds CONFIG.DAT (or WWIV 5's config.json).\n"
    "\n"
    "  .N         work on network N of NETWORKS.DAT (counted from 0)\n"
    "  /F         send a full update (network coordinators only)\n"
    "  /S         send SUBS.LST\n"
    "  /P         ping the network\n"
    "  /U         with /F or /S: send even when the network's files have errors\n"
    "  /D         with /F: only the files that differ from the last full update\n"
    "  /B         black and white, stored for later runs\n"
    "  /C         colour, stored for later runs\n"
    "  /?         kel's own usage text\n"
    "  -h, --help show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "A switch may start with / \\ + - or #; only its first letter counts.\n"
    "/F, /S and /P make a batch run: no menus, exit when done.\n"
    "Before /F and /S the network's files are checked as the nodes read them\n"
    "(kelcheck lists the findings): warnings go to standard error and the send\n"
    "goes on; errors go there too and nothing is sent, unless /U is given.\n"
    "A full update names the nodes it adds, removes and changes; with /D it\n"
    "sends only the files that differ from those of the last one that went,\n"
    "and nothing (exit status 0) when none does.\n"
    "\n"
    "Environment: WWIV_NET selects the network before .N does; KEL_DRIVE_C\n"
    "(KEL_DRIVE_D, ...) maps a DOS drive of the BBS's paths to a directory;\n"
    "KEL_NET_FORMAT (net3x or wwiv5) chooses the form of the packets.\n"
    "\n"
    "Exit status: 0 for a normal end; 1 for a batch run whose send was refused\n"
    "(a node that is not the NC sending /F, errors in the network's files\n"
    "without /U) or failed (a packet file that cannot be used, a write that\n"
    "failed), a fatal start-up problem, ended keyboard input or a signal.\n";

// -h is help, as in the other programs: as a switch its letter means nothing.
const help_or_version::Program KEL{"kel", USAGE};

}  // namespace

int main(int argc, char** argv) {
  host::keep_standard_streams();
  // Answered before anything of the BBS is read or the terminal is touched.
  if (help_or_version::answered_any(KEL, argc, argv)) return 0;
  // Before any file is read or written, and before the display takes the screen.
  if (!net_format_variable_valid()) return 1;
  display::start();
  // The console's number of text rows is known only now that the display is
  // up (a 43- or 50-row terminal); the terminal takes it as at its construction.
  terminal = Terminal();
  // The run's state, main's alone. Never freed: giving back node lists of
  // megabytes at exit costs more than the end of the process, which takes the
  // memory back anyway; static, so that a leak checker sees it still held.
  static Program& program = *new Program;
  return kel_main(program, argc, argv);
}
