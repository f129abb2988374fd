// The three ways the text screen reaches the person at the machine (the
// host's screen, the transcript, memory), and the console's teletype output.
#include "platform/display.h"

#include <cstring>
#include <utility>

#include "platform/cp437.h"
#include "platform/error_line.h"
#include "platform/host.h"
#include "platform/signals.h"
#include "platform/video_bios.h"

namespace display {
namespace {

constexpr long REFRESH_INTERVAL_MS = 50;
constexpr long FLUSH_INTERVAL_MS = 1000;
// A transcript this long is written out without waiting for the interval.
constexpr std::size_t TRANSCRIPT_FLUSH_SIZE = 64 * 1024;

enum class State { unstarted, running, stopped };

Mode current_mode = Mode::memory;
State state = State::unstarted;
std::string kept_console;
std::string kept_transcript;
std::string pending_output;
long last_show_ms = 0;
// Characters still to go before the clock is read again.
std::size_t chars_until_check = CHARS_PER_CHECK;

void flush_transcript() {
  if (pending_output.empty()) return;
  host::write_all(host::Stream::output, pending_output);
  pending_output.clear();
}

// The transcript shows bytes, not colours: control characters that move the
// cursor keep their meaning, every other byte is its glyph.
void append_transcript_byte(std::string& out, uint8_t c) {
  switch (c) {
    case 0x00:
      out += ' ';
      return;
    case 0x08:
    case 0x0A:
    case 0x0C:
    case 0x0D:
      out += static_cast<char>(c);
      return;
    default:
      break;
  }
  if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
    return;
  }
  out += cp437::glyph_utf8(c);
}

bool is_plain_ascii(uint8_t c) {
  return c >= 0x20 && c < 0x7F;
}

// True when one of the eight bytes may be outside 0x20-0x7E (a borrow or
// carry between bytes can flag a plain one, never miss another).
bool may_hold_other_than_plain(uint64_t eight) {
  constexpr uint64_t ONES = 0x0101010101010101;
  constexpr uint64_t HIGH = 0x8080808080808080;
  const uint64_t below_space = (eight - 0x20 * ONES) & ~eight & HIGH;
  const uint64_t from_delete = ((eight + ONES) | eight) & HIGH;
  return (below_space | from_delete) != 0;
}

// The plain ASCII bytes from `bytes` on, up to `end`, eight at a time where
// it can.
const uint8_t* end_of_plain(const uint8_t* bytes, const uint8_t* end) {
  while (end - bytes >= 8) {
    uint64_t eight;
    std::memcpy(&eight, bytes, sizeof eight);
    if (may_hold_other_than_plain(eight)) break;
    bytes += 8;
  }
  while (bytes < end && is_plain_ascii(*bytes)) ++bytes;
  return bytes;
}

// Runs of plain ASCII go in with one append each.
void append_transcript_bytes(std::string& out, const uint8_t* bytes, std::size_t count) {
  const uint8_t* end = bytes + count;
  while (bytes < end) {
    const uint8_t* plain_end = end_of_plain(bytes, end);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(plain_end - bytes));
    if (plain_end == end) return;
    append_transcript_byte(out, *plain_end);
    bytes = plain_end + 1;
  }
}

bool writes_transcript() {
  return (current_mode == Mode::transcript && state == State::running) || state == State::stopped;
}

// The transcript that what is written goes to: the one kept in memory, the
// one pending for standard output, or none.
std::string* transcript_for_notes() {
  if (current_mode == Mode::memory && state == State::running) return &kept_transcript;
  if (writes_transcript()) return &pending_output;
  return nullptr;
}

// --- Teletype output of the console on the text screen -----------------

void teletype_scroll() {
  auto& screen = bios::screen();
  for (int row = 0; row + 1 < screen.rows; ++row) screen.cells[row] = screen.cells[row + 1];
  screen.cells[screen.rows - 1].fill(bios::Cell{0x20, 0x07});
}

void teletype_line_feed() {
  auto& screen = bios::screen();
  screen.cursor_col = 0;
  if (screen.cursor_row >= screen.rows - 1) {
    screen.cursor_row = screen.rows - 1;
    teletype_scroll();
  } else {
    ++screen.cursor_row;
  }
}

void teletype_draw(uint8_t c) {
  auto& screen = bios::screen();
  auto& cell = screen.cells[screen.cursor_row][screen.cursor_col];
  cell.ch = c;
  if (cell.attr == 0) cell.attr = 0x07;
  if (++screen.cursor_col == bios::SCREEN_COLUMNS) teletype_line_feed();
}

void teletype(uint8_t c) {
  auto& screen = bios::screen();
  switch (c) {
    case '\r':
      screen.cursor_col = 0;
      break;
    case '\n':
      teletype_line_feed();
      break;
    case '\b':
      if (screen.cursor_col > 0) --screen.cursor_col;
      break;
    case '\a':
      break;
    case '\t':
      do {
        teletype_draw(' ');
      } while (screen.cursor_col % 8 != 0);
      break;
    default:
      teletype_draw(c);
      break;
  }
}

void show_if_due() {
  chars_until_check = CHARS_PER_CHECK;
  const long now = host::now_ms();
  if (current_mode == Mode::curses && state == State::running) {
    if (now - last_show_ms >= REFRESH_INTERVAL_MS) {
      host::show_screen();
      last_show_ms = now;
    }
  } else if (writes_transcript()) {
    if (state == State::stopped || now - last_show_ms >= FLUSH_INTERVAL_MS ||
        pending_output.size() >= TRANSCRIPT_FLUSH_SIZE) {
      flush_transcript();
      last_show_ms = now;
    }
  }
}

void start_transcript() {
  host::output_as_bytes();
  current_mode = Mode::transcript;
  bios::reset_screen(25);
}

}  // namespace

void start() {
  if (state == State::running && current_mode != Mode::memory) return;
  signals::install_signal_exit();
  state = State::running;
  last_show_ms = host::now_ms();
  if (host::start_screen()) {
    current_mode = Mode::curses;
    error_line::hold_error_lines(true);
    bios::reset_screen(host::screen_rows());
  } else {
    start_transcript();
  }
}

void start_memory(int rows) {
  if (current_mode == Mode::curses && state == State::running) host::stop_screen();
  current_mode = Mode::memory;
  state = State::running;
  kept_console.clear();
  kept_transcript.clear();
  pending_output.clear();
  bios::reset_screen(rows);
}

void stop() {
  if (state != State::running) return;
  if (current_mode == Mode::curses) {
    host::stop_screen();
    error_line::hold_error_lines(false);
  }
  if (current_mode == Mode::transcript) flush_transcript();
  // Whatever is still written (destructors at exit) goes out as transcript.
  if (current_mode != Mode::memory) state = State::stopped;
}

Mode mode() {
  return current_mode;
}

// Once per character on the screen: the byte goes in as itself, with no run
// of plain bytes to look for.
void note_char(uint8_t c) {
  if (std::string* out = transcript_for_notes()) append_transcript_byte(*out, c);
}

void note_text(const uint8_t* bytes, std::size_t count) {
  if (std::string* out = transcript_for_notes()) append_transcript_bytes(*out, bytes, count);
}

void note_screen_changed(std::size_t count) {
  if (count < chars_until_check) {
    chars_until_check -= count;
    return;
  }
  output_paused();
}

void output_paused() {
  show_if_due();
  signals::check_signal_exit();
}

void before_key_wait() {
  if (current_mode == Mode::curses && state == State::running) {
    host::show_screen();
  } else if (writes_transcript()) {
    flush_transcript();
  }
  last_show_ms = host::now_ms();
  chars_until_check = CHARS_PER_CHECK;
}

void show_in_own_colours() {
  if (current_mode == Mode::curses && state == State::running) host::show_in_own_colours();
}

void console_write(std::string_view text) {
  for (const char ch : text) teletype(static_cast<uint8_t>(ch));
  ++bios::screen().generation;
  if (state == State::unstarted) {
    // Before the display runs (the receiver never starts it) the console is
    // plain standard output.
    host::write_all(host::Stream::output, text);
    return;
  }
  if (current_mode == Mode::memory && state == State::running) {
    kept_console.append(text);
    return;
  }
  if (writes_transcript()) {
    for (const char ch : text) append_transcript_byte(pending_output, static_cast<uint8_t>(ch));
  }
  show_if_due();
}

std::string take_console_output() {
  return std::exchange(kept_console, {});
}

std::string take_transcript() {
  return std::exchange(kept_transcript, {});
}

}  // namespace display
