// The DOS keyboard: scripted keys for tests, and otherwise the host's keys or
// its redirected standard input.
#include "platform/keyboard.h"

#include <cstdint>
#include <deque>

#include "platform/display.h"
#include "platform/key_source.h"

namespace keyboard {
namespace {

// Every read and every test for a waiting key picks its source afresh: the script while the
// display is in memory mode, otherwise the host's input, split by whether it is redirected. The
// noted end is kept beside this and changes no read. A test calls script() before reading, which
// replaces the queue and clears that end.
enum class Source { scripted, plain, keys };

std::deque<uint8_t> scripted;
bool scripted_waiting_visible = false;
std::optional<KeysEnd> noted_end;

Source current_source() {
  if (display::mode() == display::Mode::memory) return Source::scripted;
  return key_source::input_is_redirected() ? Source::plain : Source::keys;
}

int read_scripted_byte() {
  if (scripted.empty()) return INPUT_ENDED;
  // Unsigned, so a scripted 0xFF comes back as 255 and not as -1, which is INPUT_ENDED.
  const uint8_t byte = scripted.front();
  scripted.pop_front();
  return byte;
}

}  // namespace

bool key_waiting() {
  switch (current_source()) {
    case Source::scripted:
      return scripted_waiting_visible && !scripted.empty();
    case Source::plain:
      // Scripted keys on standard input belong to the reads that wait for them.
      return false;
    case Source::keys:
      return key_source::key_waiting();
  }
  return false;
}

int read_byte() {
  display::before_key_wait();
  switch (current_source()) {
    case Source::scripted:
      return read_scripted_byte();
    case Source::plain:
      return key_source::read_plain_byte();
    case Source::keys:
      return key_source::read_key_byte();
  }
  return INPUT_ENDED;
}

void note_keys_end(KeysEnd end) {
  // The first reason stays: a signal noted after input_ended still leaves input_ended, until
  // script() resets it.
  if (!noted_end) noted_end = end;
}

std::optional<KeysEnd> keys_end() {
  return noted_end;
}

void restore_input_mode() {
  key_source::restore_input_mode();
}

void script(std::string_view bytes, bool waiting_visible) {
  scripted.assign(bytes.begin(), bytes.end());
  scripted_waiting_visible = waiting_visible;
  noted_end.reset();
}

std::size_t script_remaining() {
  return scripted.size();
}

}  // namespace keyboard
