// kel with a recorder under its file services, for the crash-state test: every
// operation that reaches the file system (creations, writes with their place
// and bytes, truncations, syncs, renames, removals) is appended to the file
// that KEL_RECORD_TO names, in program order, before the next one is made.
// The record is written with plain system calls, so it is whole however the
// run ends. Built only with the tests, never shipped.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/entry.h"
#include "app/program.h"
#include "app/wwiv5_config.h"
#include "platform/display.h"
#include "platform/dos_file.h"
#include "terminal/terminal.h"
#include "tests/crash/operation_log.h"

using app::kel_main;
using app::net_format_variable_valid;
using app::Program;
using term::Terminal;
using term::terminal;

namespace {

int record_fd = -1;

void record(const dos::FileOperation& operation) {
  const std::string entry = operation_log::encode(operation);
  std::size_t done = 0;
  while (done < entry.size()) {
    const ssize_t n = ::write(record_fd, entry.data() + done, entry.size() - done);
    if (n <= 0) std::_Exit(3);
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* record_to = std::getenv("KEL_RECORD_TO");
  if (record_to == nullptr) return 2;
  record_fd = ::open(record_to, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (record_fd < 0) return 2;
  dos::set_file_observer(record);
  if (!net_format_variable_valid()) return 1;
  display::start();
  terminal = Terminal();
  // Never freed, as in kel itself.
  static Program& program = *new Program;
  return kel_main(program, argc, argv);
}
