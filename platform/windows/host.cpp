// The host services on Windows: the console screen buffer, and the C
// runtime's descriptors, which follow a redirection made with dup2 (as the
// tests make it).
#include "platform/host.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/windows/console_view.h"

namespace host {

// Milliseconds since the first call: a long holds 24 days of them.
// The C runtime keeps descriptors 0 to 2 for the standard streams even when
// the process has none of them (marked open, with no handle behind them), so
// no file opened later can take their place.
void keep_standard_streams() {}

long now_ms() {
  static const ULONGLONG first = ::GetTickCount64();
  return static_cast<long>(::GetTickCount64() - first);
}

void write_all(Stream stream, std::string_view bytes) {
  const int fd = stream == Stream::output ? 1 : 2;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const int n = ::_write(fd, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// A standard output set up anew (dup2) since the program started is in
// binary mode as well.
void output_as_bytes() {
  ::_setmode(1, _O_BINARY);
}

bool start_screen() {
  return console_view::start();
}

int screen_rows() {
  return console_view::console_rows();
}

void show_screen() {
  console_view::show();
}

void show_in_own_colours() {
  console_view::show_in_own_colours();
}

void stop_screen() {
  console_view::stop();
}

}  // namespace host
