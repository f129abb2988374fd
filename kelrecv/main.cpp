#include <cstdio>

#include "platform/help_or_version.h"
#include "kelrecv/receiver.h"

namespace {

const char USAGE[] =
    "Usage: kelrecv MESSAGE-FILE\n"
    "Writes the file that a received update message carries (BBSLIST.NET,\n"
    "CONNECT.NET, SUBS.LST, FBACKHDR.NET, or ERROR.TXT for any other type)\n"
    "into the message file's directory, and deletes the message. The last ten\n"
    "characters of MESSAGE-FILE are the message file's name.\n"
    "\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Environment: KEL_DRIVE_C (KEL_DRIVE_D, ...) maps a DOS drive of the path.\n"
    "\n"
    "Exit status: 0 when the file was written, 1 otherwise, 2 without an\n"
    "argument.\n";

}  // namespace

int main(int argc, char** argv) {
  // Started by hand without the message path: say what it takes.
  if (argc < 2) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  // The network software gives a message path, which never begins "-".
  if (help_or_version::answered({"kelrecv", USAGE}, argv[1])) return 0;
  return receive_update(argv[1]);
}
