// Keys on Windows: the bytes of standard input when it is redirected, and the
// console's key events otherwise.
#include "platform/key_source.h"

#include <io.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/signals.h"
#include "platform/windows/console_events.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/console_view.h"

namespace key_source {
namespace {

bool input_has_ended = false;
std::string decoded;  // DOS key bytes taken from the console, not read yet
std::optional<DWORD> saved_input_mode;

// The C runtime's descriptor 0, which follows a redirection made with dup2.
HANDLE input_handle() {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(0));
}

void give_back_input_mode() {
  if (saved_input_mode) ::SetConsoleMode(input_handle(), *saved_input_mode);
  saved_input_mode.reset();
  signals::set_ctrl_c_is_key(false);
}

// Key events only, no echo and no line editing; without processed input
// Ctrl-C is a key (0x03), not an interrupt. Window size events tell the
// screen to be written anew.
void enter_key_mode() {
  if (saved_input_mode) return;
  DWORD mode = 0;
  if (!::GetConsoleMode(input_handle(), &mode)) return;
  saved_input_mode = mode;
  ::SetConsoleMode(input_handle(), ENABLE_WINDOW_INPUT | (mode & ENABLE_EXTENDED_FLAGS) |
                                       (mode & ENABLE_QUICK_EDIT_MODE));
  signals::set_ctrl_c_is_key(true);
}

// Takes the console's events that are ready, without waiting; false once
// the console's input is gone.
// While the console is too small to show the screen no key counts, and
// Ctrl-C ends the run as Ctrl-Break does.
void take_key(const std::string& bytes) {
  if (!console_view::too_small()) {
    decoded += bytes;
  } else if (bytes.find('\x03') != std::string::npos) {
    signals::deliver_control_event(CTRL_BREAK_EVENT);
  }
}

bool take_console_events() {
  for (int n = signals::take_ctrl_c_keys(); n > 0; --n) take_key("\x03");
  for (;;) {
    DWORD ready = 0;
    if (!::GetNumberOfConsoleInputEvents(input_handle(), &ready)) return false;
    if (ready == 0) return true;
    INPUT_RECORD records[32];
    DWORD got = 0;
    if (!::ReadConsoleInputW(input_handle(), records, 32, &got)) return false;
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType == KEY_EVENT) {
        take_key(console_keys::decode_console_key(records[i].Event.KeyEvent));
      } else if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
        console_view::invalidate();
        console_view::show();
      }
    }
  }
}

// Waits until the console has input or a control event arrives; `timeout_ms`
// INFINITE for no limit. False when a control event asks the program to end.
bool wait_for_console(DWORD timeout_ms) {
  HANDLE handles[3] = {input_handle(), signals::control_event(), signals::ctrl_c_event()};
  const DWORD count = handles[1] != nullptr && handles[2] != nullptr ? 3 : 1;
  if (signals::end_asked()) return false;
  ::WaitForMultipleObjects(count, handles, FALSE, timeout_ms);
  return !signals::end_asked();
}

int next_decoded_byte() {
  const uint8_t byte = static_cast<uint8_t>(decoded.front());
  decoded.erase(0, 1);
  return byte;
}

int read_console_byte() {
  enter_key_mode();
  while (decoded.empty()) {
    if (input_has_ended) return keyboard::INPUT_ENDED;
    if (!wait_for_console(INFINITE)) return keyboard::SIGNALLED;
    if (!take_console_events()) input_has_ended = true;
  }
  return next_decoded_byte();
}

bool console_key_waiting() {
  if (!decoded.empty()) return true;
  if (input_has_ended) return false;
  enter_key_mode();
  // Asked while output is written, which cannot return: the end is here.
  signals::check_signal_exit();
  if (!take_console_events()) input_has_ended = true;
  return !decoded.empty();
}

}  // namespace

bool input_is_redirected() {
  DWORD mode = 0;
  return ::GetConsoleMode(input_handle(), &mode) == 0;
}

int read_plain_byte() {
  if (input_has_ended) return keyboard::INPUT_ENDED;
  for (;;) {
    uint8_t byte = 0;
    DWORD got = 0;
    signals::note_blocking_read(true);
    if (signals::end_asked()) {
      signals::note_blocking_read(false);
      return keyboard::SIGNALLED;
    }
    const BOOL ok = ::ReadFile(input_handle(), &byte, 1, &got, nullptr);
    signals::note_blocking_read(false);
    if (ok && got == 1) return byte;
    if (!ok && ::GetLastError() == ERROR_OPERATION_ABORTED) continue;
    // The end of a file, or the writer of a pipe gone.
    input_has_ended = true;
    return keyboard::INPUT_ENDED;
  }
}

int read_key_byte() {
  return read_console_byte();
}

bool key_waiting() {
  return console_key_waiting();
}

void restore_input_mode() {
  give_back_input_mode();
}

}  // namespace key_source
