/*
 * Hands the first command-line argument to receive_update and returns its result as the exit
 * status, unless that argument is one the help and version helper answers itself, in which case
 * the run ends with 0 and no message is touched.
 */
#include "platform/help_or_version.h"
#include "receiver/receiver.h"

namespace {

const char USAGE[] =
    "Usage: kelrecv MESSAGE-FILE\n"
    "Writes the file that a received update message carries (BBSLIST.NET,\n"
    "CONNECT.NET, SUBS.LST, FBACKHDR.NET, or ERROR.TXT for any other type)\n"
    "into the message file's directory, and deletes the message. The last ten\n"
    "characters of MESSAGE-FILE are the message file's name.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Environment: KEL_DRIVE_C (KEL_DRIVE_D, ...) maps a DOS drive of the path.\n"
    "\n"
    "Exit status: 0 when the file was written, 1 otherwise.\n";

}  // namespace

int main(int argc, char** argv) {
  // The network software gives a message path, which never begins "--".
  if (argc > 1 && help_or_version::answered({"kelrecv", USAGE}, argv[1])) return 0;
  // Without an argument nullptr goes on, which receive_update turns into exit code 1 without
  // printing; arguments after the first are ignored.
  return receive_update(argc > 1 ? argv[1] : nullptr);
}
