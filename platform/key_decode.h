#pragma once
// Turning what a terminal sends into the bytes of the DOS keyboard: an
// ordinary key is its byte, an extended key a 0 byte followed by its BIOS
// scan code. Pure functions and a small state machine, so the decoding can be
// tried without a terminal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace key_decode {

constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_DOWN = 0x50;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;
constexpr uint8_t SCAN_HOME = 0x47;
constexpr uint8_t SCAN_END = 0x4F;
constexpr uint8_t SCAN_PGUP = 0x49;
constexpr uint8_t SCAN_PGDN = 0x51;
constexpr uint8_t SCAN_INS = 0x52;
constexpr uint8_t SCAN_DEL = 0x53;
constexpr uint8_t SCAN_CENTER = 0x4C;
constexpr uint8_t SCAN_BACK_TAB = 0x0F;

// How long the rest of an escape sequence may take before an Escape counts
// as the Escape key alone.
constexpr long DEFAULT_ESCAPE_DELAY_MS = 35;

// The scan code of function key n (1-12), or 0.
uint8_t function_key_scan(int n);
// The DOS bytes for a complete escape sequence (starting with 0x1B), or
// nothing when it names no key this keyboard knows.
std::string decode_sequence(std::string_view sequence);
// The sequences that terminals commonly send for the extended keys, whatever
// their terminal description says.
const std::vector<std::string>& common_sequences();
// A 0 byte followed by the scan code: how the keyboard delivers an extended key.
std::string extended(uint8_t scan);
// The scan codes of Shift and Ctrl with function key n (1-12), or 0.
uint8_t shifted_function_key_scan(int n);
uint8_t control_function_key_scan(int n);
// The byte of the PC character set for a Unicode character typed on the
// terminal, or -1.
int byte_for_unicode(char32_t code);

// Bytes as a terminal in raw mode sends them, with the time each arrived:
// escape sequences become extended keys, a lone Escape is the Escape key once
// the delay has passed without the rest of a sequence, Delete (0x7F) is
// Backspace, and with `utf8` a UTF-8 character becomes its PC byte.
class RawDecoder {
 public:
  explicit RawDecoder(long escape_delay_ms = DEFAULT_ESCAPE_DELAY_MS, bool utf8 = true)
      : delay_ms_(escape_delay_ms), utf8_(utf8) {}

  void feed(uint8_t byte, long now_ms, std::string& out);
  // Gives up on a sequence whose delay has run out.
  void expire(long now_ms, std::string& out);
  // Gives up on any sequence, at once (the input has ended).
  void flush(std::string& out);
  bool pending() const { return !sequence_.empty() || utf8_needed_ > 0; }
  // When expire should be called next.
  long deadline_ms() const { return last_ms_ + delay_ms_; }

 private:
  void feed_plain(uint8_t byte, std::string& out);
  void feed_sequence(uint8_t byte, std::string& out);
  void feed_utf8(uint8_t byte, std::string& out);
  bool sequence_complete() const;

  long delay_ms_;
  bool utf8_;
  std::string sequence_;
  long last_ms_ = 0;
  char32_t utf8_code_ = 0;
  int utf8_needed_ = 0;
};

}  // namespace key_decode
