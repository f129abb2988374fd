#include <cstdio>
#include <cstring>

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
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kelrecv %s\n", KEL_VERSION);
    return 0;
  }
  return receive_update(argc > 1 ? argv[1] : nullptr);
}
