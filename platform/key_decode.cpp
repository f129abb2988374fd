// Terminal keys as DOS keyboard bytes.
#include "platform/key_decode.h"

#include <array>
#include <cstdlib>

#include "platform/cp437.h"

namespace key_decode {
std::string extended(uint8_t scan) {
  // The brace list keeps the zero as a counted character; a C string would end at it.
  return std::string{'\0', static_cast<char>(scan)};
}

uint8_t shifted_function_key_scan(int n) {
  // Shift-F1 is 0x54 and Shift-F10 0x5D; F11 and F12 lie outside that run and need their own
  // codes.
  if (n >= 1 && n <= 10) return static_cast<uint8_t>(0x53 + n);
  if (n == 11) return 0x87;
  if (n == 12) return 0x88;
  return 0;
}

uint8_t control_function_key_scan(int n) {
  if (n >= 1 && n <= 10) return static_cast<uint8_t>(0x5D + n);
  if (n == 11) return 0x89;
  if (n == 12) return 0x8A;
  return 0;
}

namespace {

// Alt with a letter or digit, as the PC keyboard reports it.
uint8_t alt_scan(uint8_t c) {
  static constexpr std::string_view ROW1 = "qwertyuiop";  // scan codes 0x10-0x19
  static constexpr std::string_view ROW2 = "asdfghjkl";   // 0x1E-0x26
  static constexpr std::string_view ROW3 = "zxcvbnm";     // 0x2C-0x32
  // Alt with Shift gives the same code as Alt alone, so the rows hold small letters only.
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  if (auto i = ROW1.find(static_cast<char>(c)); i != std::string_view::npos)
    return static_cast<uint8_t>(0x10 + i);
  if (auto i = ROW2.find(static_cast<char>(c)); i != std::string_view::npos)
    return static_cast<uint8_t>(0x1E + i);
  if (auto i = ROW3.find(static_cast<char>(c)); i != std::string_view::npos)
    return static_cast<uint8_t>(0x2C + i);
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  return 0;
}

uint8_t letter_key_scan(char letter) {
  switch (letter) {
    case 'A':
      return SCAN_UP;
    case 'B':
      return SCAN_DOWN;
    case 'C':
      return SCAN_RIGHT;
    case 'D':
      return SCAN_LEFT;
    case 'E':
      return SCAN_CENTER;
    case 'H':
      return SCAN_HOME;
    case 'F':
      return SCAN_END;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function_key_scan(letter - 'P' + 1);
    case 'Z':
      return SCAN_BACK_TAB;
    default:
      return 0;
  }
}

// "ESC [ n ~" keys of the VT220 family and their relatives.
uint8_t tilde_key_scan(int n) {
  switch (n) {
    case 1:
    case 7:
      return SCAN_HOME;
    case 2:
      return SCAN_INS;
    case 3:
      return SCAN_DEL;
    case 4:
    case 8:
      return SCAN_END;
    case 5:
      return SCAN_PGUP;
    case 6:
      return SCAN_PGDN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // The numbers skip 16 and 22, so the offset grows by one at each gap: 15 is F5, 17 is F6, 21
      // is F10 and 23 is F11.
      return function_key_scan(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return function_key_scan(n - 11);
    case 23:
    case 24:
      return function_key_scan(n - 12);
    default:
      return 0;
  }
}

std::string decode_csi(std::string_view sequence) {
  // ESC [ [ A-E: function keys 1-5 of the Linux console.
  if (sequence.size() == 4 && sequence[2] == '[') {
    const char c = sequence[3];
    if (c >= 'A' && c <= 'E') return extended(function_key_scan(c - 'A' + 1));
    return {};
  }
  const char final_byte = sequence.back();
  const std::string_view params = sequence.substr(2, sequence.size() - 3);
  // A modifier ("1;5A" is Ctrl-Up) does not change which key it is.
  const int first = std::atoi(std::string(params.substr(0, params.find(';'))).c_str());
  const uint8_t scan = final_byte == '~' ? tilde_key_scan(first) : letter_key_scan(final_byte);
  return scan != 0 ? extended(scan) : std::string{};
}

std::string decode_ss3(char c) {
  if (c == 'M') return "\r";  // Enter of the keypad in application mode
  const uint8_t scan = c == 'Z' ? 0 : letter_key_scan(c);
  return scan != 0 ? extended(scan) : std::string{};
}

bool is_csi_final(uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

uint8_t function_key_scan(int n) {
  if (n >= 1 && n <= 10) return static_cast<uint8_t>(0x3A + n);
  if (n == 11) return 0x85;
  if (n == 12) return 0x86;
  return 0;
}

std::string decode_sequence(std::string_view sequence) {
  if (sequence.size() < 2 || sequence[0] != '\x1b') return {};
  // Two bytes are tested first, so ESC O alone is Alt-O (0x18), and decode_csi can count on at
  // least three bytes.
  if (sequence.size() == 2) {
    const uint8_t scan = alt_scan(static_cast<uint8_t>(sequence[1]));
    return scan != 0 ? extended(scan) : std::string{};
  }
  if (sequence[1] == 'O' && sequence.size() == 3) return decode_ss3(sequence[2]);
  if (sequence[1] == '[') return decode_csi(sequence);
  return {};
}

const std::vector<std::string>& common_sequences() {
  static const std::vector<std::string> sequences = [] {
    std::vector<std::string> list;
    auto add = [&list](std::string_view lead, std::string_view tail) {
      std::string sequence(lead);
      sequence.append(tail);
      list.push_back(std::move(sequence));
    };
    for (const char* tail : {"A", "B", "C", "D", "H", "F", "E", "Z"}) add("\x1b[", tail);
    // Z is absent here because decode_ss3 rejects it: every entry must decode to an extended key.
    for (const char* tail : {"A", "B", "C", "D", "H", "F", "P", "Q", "R", "S"}) add("\x1bO", tail);
    for (const char* tail :
         {"1~",  "2~",  "3~",  "4~",  "5~",  "6~",  "7~",  "8~",  "11~", "12~",
          "13~", "14~", "15~", "17~", "18~", "19~", "20~", "21~", "23~", "24~"}) {
      add("\x1b[", tail);
    }
    for (const char* tail : {"A", "B", "C", "D", "E"}) add("\x1b[[", tail);
    return list;
  }();
  return sequences;
}

int byte_for_unicode(char32_t code) {
  // Codes below 0x80, control codes included, pass unchanged, so the table needs only the upper
  // half: U+00E9 is found at 0x82.
  if (code < 0x80) return static_cast<int>(code);
  static const auto table = [] {
    std::array<std::pair<char32_t, uint8_t>, 128> pairs{};
    for (int b = 0x80; b <= 0xFF; ++b) {
      pairs[b - 0x80] = {cp437::glyph(static_cast<uint8_t>(b)), static_cast<uint8_t>(b)};
    }
    return pairs;
  }();
  for (const auto& [glyph, byte] : table) {
    if (glyph == code) return byte;
  }
  return -1;
}

void RawDecoder::feed(uint8_t byte, long now_ms, std::string& out) {
  // Bytes of one sequence arrive together; after a pause the Escape stood alone.
  if (pending() && now_ms - last_ms_ >= delay_ms_) flush(out);
  // Set after the check above, which needs the time of the previous byte. Each byte restarts the
  // delay, so it limits the gap between bytes, not the length of the whole sequence.
  last_ms_ = now_ms;
  if (!sequence_.empty()) {
    feed_sequence(byte, out);
  } else if (utf8_needed_ > 0) {
    feed_utf8(byte, out);
  } else {
    feed_plain(byte, out);
  }
}

void RawDecoder::feed_plain(uint8_t byte, std::string& out) {
  if (byte == 0x1B) {
    sequence_.assign(1, '\x1b');
  } else if (byte == 0x7F) {
    out += '\b';
  } else if (byte >= 0x80 && utf8_) {
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits: 0xC3 needs
    // one more and leaves 3. A stray continuation byte such as 0xA9 needs none and is dropped.
    utf8_needed_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    utf8_code_ = byte & (0x3F >> utf8_needed_);
  } else {
    out += static_cast<char>(byte);
  }
}

void RawDecoder::feed_utf8(uint8_t byte, std::string& out) {
  if ((byte & 0xC0) != 0x80) {
    utf8_needed_ = 0;  // a broken character is dropped
    // The byte that broke the character may itself be a key, an Escape or a new lead byte.
    feed_plain(byte, out);
    return;
  }
  // 0xC3 0xA9 becomes (3 << 6) | 0x29 = 0xE9, which is byte 0x82. A character with no PC byte
  // gives no output.
  utf8_code_ = (utf8_code_ << 6) | (byte & 0x3F);
  if (--utf8_needed_ > 0) return;
  if (const int pc = byte_for_unicode(utf8_code_); pc >= 0) out += static_cast<char>(pc);
}

bool RawDecoder::sequence_complete() const {
  if (sequence_.size() < 3) return false;
  if (sequence_[1] == 'O') return true;
  // '[' lies in the range of final bytes, so without this line ESC [ [ would end one byte before
  // the letter that names the key.
  if (sequence_[2] == '[') return sequence_.size() == 4;
  return sequence_.size() > 2 && is_csi_final(static_cast<uint8_t>(sequence_.back())) &&
         !(sequence_.size() == 3 && sequence_[2] == '[');
}

void RawDecoder::feed_sequence(uint8_t byte, std::string& out) {
  if (sequence_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      sequence_ += static_cast<char>(byte);
      return;
    }
    sequence_.clear();
    if (byte == 0x1B) {  // Escape pressed twice
      out += '\x1b';
      sequence_.assign(1, '\x1b');
      return;
    }
    // ESC k is Alt-K, 0x1E + 7 = 0x25. A byte with no Alt code, such as '!', gives the Escape key
    // and then the byte.
    const std::string alt = decode_sequence(std::string("\x1b") + static_cast<char>(byte));
    if (!alt.empty()) {
      out += alt;
      return;
    }
    out += '\x1b';
    feed_plain(byte, out);
    return;
  }
  // A control byte cannot belong to a sequence, so the one under way was cut off. The length limit
  // keeps a run without a final byte from swallowing keys forever: with 17 bytes held, the next
  // one ends it.
  if (byte < 0x20 || sequence_.size() > 16) {
    // Not a sequence after all: it is dropped, and the byte is a key of its own.
    sequence_.clear();
    feed_plain(byte, out);
    return;
  }
  sequence_ += static_cast<char>(byte);
  if (sequence_complete()) {
    // A complete but unknown sequence decodes to nothing, so it vanishes without leaving stray
    // characters.
    out += decode_sequence(sequence_);
    sequence_.clear();
  }
}

void RawDecoder::expire(long now_ms, std::string& out) {
  if (pending() && now_ms - last_ms_ >= delay_ms_) flush(out);
}

void RawDecoder::flush(std::string& out) {
  if (sequence_ == "\x1b") {
    out += '\x1b';
  } else if (sequence_.size() == 2) {
    // Alt-[ or Alt-O: Escape and the key, as the terminal sent them.
    const std::string alt = decode_sequence(sequence_);
    out += alt.empty() ? sequence_ : alt;
  }
  // A longer unfinished sequence and a partial UTF-8 character are dropped without output.
  // utf8_code_ may stay, since the next lead byte overwrites it.
  sequence_.clear();
  utf8_needed_ = 0;
}

}  // namespace key_decode
