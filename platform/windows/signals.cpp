// Console control events only leave a note, as signals do on Linux: the
// program ends at its next key wait or screen update, through its one end,
// which saves the settings and restores the console. Ctrl-C is a key
// while the console's input is the keyboard's (processed input off); with
// the input redirected it arrives here like Ctrl-Break.
#include "platform/signals.h"

#include <windows.h>

#include <atomic>

#include "platform/program_end.h"
#include "platform/windows/console_events.h"

namespace signals {
namespace {

// Closing the window, logging off and shutting down end the process as soon
// as the handler returns; it waits so that the main thread's exit (which
// ends this thread too) can save the settings first.
constexpr DWORD CLOSE_GRACE_MS = 4500;

std::atomic<bool> control_arrived{false};
std::atomic<bool> blocking_read{false};
std::atomic<bool> ctrl_c_is_key{false};
std::atomic<int> ctrl_c_keys{0};
HANDLE ctrl_c_wakeup = nullptr;
bool exit_begun = false;
bool installed = false;
HANDLE wakeup = nullptr;
HANDLE main_thread = nullptr;

bool ends_process_on_return(DWORD type) {
  return type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT;
}

BOOL WINAPI note_control_event(DWORD type) {
  return deliver_control_event(type);
}

}  // namespace

BOOL deliver_control_event(DWORD type) {
  if (type == CTRL_C_EVENT && ctrl_c_is_key) {
    ++ctrl_c_keys;
    if (ctrl_c_wakeup != nullptr) ::SetEvent(ctrl_c_wakeup);
    return TRUE;
  }
  control_arrived = true;
  ::SetEvent(wakeup);
  // A read of redirected input cannot be waited on with the event; it is
  // cut short instead. Nothing else is cancelled: a packet being written
  // goes down whole.
  if (blocking_read && main_thread != nullptr) ::CancelSynchronousIo(main_thread);
  if (ends_process_on_return(type)) ::Sleep(CLOSE_GRACE_MS);
  return TRUE;
}

void install_signal_exit() {
  if (installed) return;
  installed = true;
  wakeup = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ctrl_c_wakeup = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                    &main_thread, 0, FALSE, DUPLICATE_SAME_ACCESS);
  ::SetConsoleCtrlHandler(note_control_event, TRUE);
}

void check_signal_exit() {
  if (end_asked()) program_end::end_where_no_return(1);
}

bool end_asked() {
  return control_arrived && !exit_begun;
}

void note_exit_begun() {
  exit_begun = true;
}

HANDLE control_event() {
  return wakeup;
}

void set_ctrl_c_is_key(bool is_key) {
  ctrl_c_is_key = is_key;
}

int take_ctrl_c_keys() {
  return ctrl_c_keys.exchange(0);
}

HANDLE ctrl_c_event() {
  return ctrl_c_wakeup;
}

void note_blocking_read(bool reading) {
  blocking_read = reading;
}

}  // namespace signals
