// kelstr's makers of kel's resource files from readable sources, and its
// reader of KEL.STR back into its source (the command line is in main.cpp).
#include "tools/kelstr/kelstr.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "records/string_file_format.h"

using records::count_texts;
using records::parse_string_header;
using records::record_text;
using records::string_header_bytes;
using records::string_record_bytes;
using records::STRING_RECORD_LENGTH_MAX;
using records::StringHeader;
using records::text_offset;

namespace kelstr {

constexpr int MAX_TEXT_NUMBER = 32767;
constexpr std::size_t SCREEN_COLUMNS = 80;
// Written in octal: byte 3. The byte that follows it belongs to the code, so visible_width()
// counts neither.
constexpr char COLOR_CODE = '\003';
constexpr char SECTION_MARK = '`';
// Octal again: byte 26, Ctrl-Z.
constexpr char SECTION_END = '\032';

void report(const Source& where, const std::string& message) {
  std::fprintf(stderr, "kelstr: %s:%d: %s\n", where.name.c_str(), where.line, message.c_str());
}

std::optional<std::string> read_file(const std::string& path) {
  // Binary, so that Windows neither drops carriage returns nor stops at a Ctrl-Z.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  // An empty file inserts nothing, which sets the fail bit of `content`; that bit is not looked
  // at, so the result is an empty string. Only a file that does not open gives nullopt.
  content << in.rdbuf();
  return content.str();
}

bool write_file(const std::string& path, const std::string& content) {
  // The new content goes to a neighbouring name and takes the real one by the rename, so the
  // output is never opened for writing itself.
  const std::string temporary = path + ".tmp";
  {
    // The stream lives only in this block: its destructor flushes and closes the file, which must
    // happen before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // A stream that failed to open also fails here, so one test covers both.
    if (!out.write(content.data(), static_cast<std::streamsize>(content.size()))) return false;
  }
  // Replaces an older file on Windows too, where the C library's rename refuses.
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

// Lines end at LF, and one CR before it is dropped, so sources with either line end read alike.
// "a\n\nb\n" gives "a", "" and "b": empty lines stay, which keeps the callers' line numbers right,
// and the LF at the end starts no further line.
std::vector<std::string> split_lines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    // A last line without LF ends at the end of the content; `start` then moves one past it and
    // the loop stops.
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

int digit_value(char c, int base) {
  // 99 is above either base in use, so a character that is no digit fails the last test just as
  // '8' does in base 8.
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// A number of up to `max_digits` digits at text[at]; -1 when there is none.
int read_code(const std::string& text, std::size_t& at, int base, int max_digits) {
  int value = 0;
  int digits = 0;
  // The digit limit decides where a code ends: \x411 is the byte 0x41 and then a plain "1".
  while (digits < max_digits && at < text.size() && digit_value(text[at], base) >= 0) {
    value = value * base + digit_value(text[at], base);
    ++at;
    ++digits;
  }
  // Three octal digits reach 511, so the range needs a check: \377 is 255 and passes, \400 is 256
  // and fails.
  return digits == 0 || value > 255 ? -1 : value;
}

std::optional<char> simple_escape(char c) {
  switch (c) {
    case 'c':
      return COLOR_CODE;
    case 'e':
      return '\033';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case '\\':
      return '\\';
    case '"':
      return '"';
    // A screen source line that starts with a bare # is skipped as a comment, so \# is the way to
    // show one in the first column.
    case '#':
      return '#';
    default:
      return std::nullopt;
  }
}

// One escape after its backslash at text[at - 1]; moves `at` past it.
std::optional<char> read_escape(const std::string& text, std::size_t& at) {
  // A backslash that ends the text has nothing to escape.
  if (at >= text.size()) return std::nullopt;
  const char c = text[at];
  // Named escapes can go first because none of them is an octal digit or x, so no numeric code is
  // hidden by them.
  if (const auto simple = simple_escape(c)) {
    ++at;
    return simple;
  }
  int value = -1;
  if (c == 'x') {
    ++at;
    value = read_code(text, at, 16, 2);
  } else {
    // Up to three octal digits without a prefix. \0 gives a NUL here; parse_text_line() and
    // check_screen_line() refuse it later.
    value = read_code(text, at, 8, 3);
  }
  if (value < 0) return std::nullopt;
  return static_cast<char>(static_cast<unsigned char>(value));
}

// One UTF-8 character at text[at]; moves `at` past it.
std::optional<char32_t> decode_utf8(const std::string& text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // The lead byte tells how many bytes follow; 0x80-0xBF only continue a character and cannot
  // start one. The caller must make sure that text[at] exists.
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || at + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
  // The shift leaves the lead byte's data bits: 5, 4 or 3 of them for 1, 2 or 3 following bytes.
  // For E2 94 82 that gives 2, then 2 * 64 + 0x14 = 0x94, then 0x94 * 64 + 2 = 0x2502, the
  // vertical line.
  char32_t code = lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  at += static_cast<std::size_t>(extra) + 1;
  return code;
}

// The byte 0x80-0xFF whose PC glyph is the UTF-8 character at text[at].
std::optional<char> pc_character(const std::string& text, std::size_t& at) {
  const auto code = decode_utf8(text, at);
  if (!code) return std::nullopt;
  // Searches the glyph table backwards, so U+2502 gives the byte 0xB3. Bytes below 0x80 are not
  // tried: ASCII never gets here, and control bytes have to be written as escapes.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (cp437::glyph(static_cast<uint8_t>(byte)) == *code)
      return static_cast<char>(static_cast<unsigned char>(byte));
  }
  return std::nullopt;
}

// The bytes that `text` stands for, up to an unescaped `stop` character
// (none: to the end); `at` ends on the stop character or the end.
std::optional<std::string> unescape(const Source& where, const std::string& text, std::size_t& at,
                                    char stop) {
  std::string out;
  while (at < text.size() && (stop == '\0' || text[at] != stop)) {
    // The cast matters where char is signed: a byte such as 0xE2 would be negative and never reach
    // 0x80.
    if (static_cast<unsigned char>(text[at]) >= 0x80) {
      const auto byte = pc_character(text, at);
      if (!byte) {
        report(where, "no PC character for the UTF-8 at column " + std::to_string(at + 1));
        return std::nullopt;
      }
      out += *byte;
      continue;
    }
    if (text[at] != '\\') {
      out += text[at++];
      continue;
    }
    // An escaped character is consumed before the loop tests for `stop` again, so in a\"b" the
    // first quote becomes text and the second one ends it.
    ++at;
    const auto byte = read_escape(text, at);
    if (!byte) {
      report(where, "unknown escape in \"" + text + "\"");
      return std::nullopt;
    }
    out += *byte;
  }
  return out;
}

std::size_t visible_width(const std::string& line) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == COLOR_CODE) {
      // Skips the byte after the colour code too: \0031new is five bytes but three columns wide. A
      // code at the very end just ends the loop.
      ++i;
    } else if (line[i] != '\r' && line[i] != '\n') {
      ++width;
    }
  }
  return width;
}

// ---- KEL.STR ----------------------------------------------------------------

bool parse_text_line(const Source& where, const std::string& line,
                     std::map<int, std::string>& texts) {
  std::size_t at = 0;
  // strtol also takes a sign, but then no digits are counted below and `at` stays 0, which is
  // refused. A number too large for a long comes back as its limit and fails the range check.
  const long number = std::strtol(line.c_str(), nullptr, 10);
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
  if (at == 0 || number < 1 || number > MAX_TEXT_NUMBER) {
    report(where, "a text line begins with its number (1-32767)");
    return false;
  }
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (at >= line.size() || line[at] != '"') {
    report(where, "the text must be in double quotes");
    return false;
  }
  // Past the opening quote, which unescape() would otherwise take for the closing one.
  ++at;
  auto text = unescape(where, line, at, '"');
  if (!text) return false;
  // `at` at the end means that the closing quote is missing. After the quote only blanks and tabs
  // may follow, so a # comment cannot stand there.
  if (at >= line.size() || line.find_first_not_of(" \t", at + 1) != std::string::npos) {
    report(where, "nothing may follow the closing quote");
    return false;
  }
  // Typed as \0 or \x00, a NUL passes the unescaping and is stopped here.
  if (text->find('\0') != std::string::npos) {
    report(where, "a text cannot hold a NUL");
    return false;
  }
  // emplace() leaves an existing entry alone and says so, which is how a repeated number is found.
  if (!texts.emplace(static_cast<int>(number), *text).second) {
    report(where, "text " + std::to_string(number) + " is given twice");
    return false;
  }
  return true;
}

std::optional<std::map<int, std::string>> texts_from_source(const std::string& name,
                                                            const std::string& content) {
  Source where{name, 0};
  std::map<int, std::string> texts;
  for (const std::string& line : split_lines(content)) {
    ++where.line;
    // Text lines and their # comments may be indented, unlike the comments of screen sources.
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    if (!parse_text_line(where, line.substr(first), texts)) return std::nullopt;
  }
  return texts;
}

std::optional<std::map<int, std::string>> read_texts(const std::string& path) {
  const auto content = read_file(path);
  if (!content) {
    report({path, 0}, "cannot be read");
    return std::nullopt;
  }
  return texts_from_source(path, *content);
}

bool check_texts(const std::string& path, const std::map<int, std::string>& texts,
                 const StringOptions& options, int record_length) {
  Source where{path, 0};
  for (const auto& [number, text] : texts) {
    // A text that fills the record exactly is allowed: with a record length of 80, 80 bytes pass
    // and 81 do not.
    if (static_cast<int>(text.size()) > record_length) {
      report(where, "text " + std::to_string(number) + " is longer than the record length " +
                        std::to_string(record_length));
      return false;
    }
    // Key 0 means plain texts, so there is no key byte to look for.
    if (options.key != 0 && text.find(static_cast<char>(options.key)) != std::string::npos) {
      report(where, "text " + std::to_string(number) + " holds the key byte");
      return false;
    }
  }
  return true;
}

int fitted_record_length(const std::map<int, std::string>& texts) {
  std::size_t longest = 0;
  for (const auto& entry : texts) longest = std::max(longest, entry.second.size());
  // One byte more than the longest text, so a longest of 10 gives 11 and a source without texts
  // gives 1, never 0. A text above the maximum is not cut here: the length stops at the maximum
  // and check_texts() then refuses the text.
  return static_cast<int>(std::min<std::size_t>(longest + 1, STRING_RECORD_LENGTH_MAX));
}

std::string string_file_bytes(const std::map<int, std::string>& texts, int record_length, int key) {
  const auto key_byte = static_cast<uint8_t>(key);
  std::string out = string_header_bytes(record_length, key_byte);
  // The map is sorted by number, so its last entry tells how many records the file needs.
  const int last = texts.empty() ? 0 : texts.rbegin()->first;
  // A text is found by its record's position, so numbers missing from the source still get an
  // empty record: texts 1 and 4 make four records.
  for (int n = 1; n <= last; ++n) {
    const auto found = texts.find(n);
    out += string_record_bytes(found != texts.end() ? found->second : std::string(), record_length,
                               key_byte);
  }
  return out;
}

bool parse_string_options(int argc, char** argv, StringOptions& options) {
  // Options start at argv[4] and come in pairs of name and value; a name without a value is
  // refused. On false, options read before the bad one are already stored.
  for (int i = 4; i < argc; i += 2) {
    if (i + 1 >= argc) return false;
    char* end = nullptr;
    // Base 0 accepts decimal, 0x hex and octal with a leading 0, so the hex key that
    // rebuild_command() prints can be given back as it is.
    const long value = std::strtol(argv[i + 1], &end, 0);
    // Refuses a value without digits and one with anything after them, such as 12x.
    if (end == argv[i + 1] || *end != '\0') return false;
    if (std::strcmp(argv[i], "--record-length") == 0 && value >= 1 &&
        value <= STRING_RECORD_LENGTH_MAX) {
      options.record_length = static_cast<int>(value);
    } else if (std::strcmp(argv[i], "--scramble") == 0 && value >= 1 && value <= 255) {
      options.key = static_cast<int>(value);
    } else {
      return false;
    }
  }
  return true;
}

int make_string_file(const std::string& source, const std::string& output,
                     const StringOptions& options) {
  const auto texts = read_texts(source);
  if (!texts) return 1;
  // 0 means that no length was asked for; the option itself cannot be 0, since
  // parse_string_options() takes values from 1.
  const int record_length =
      options.record_length != 0 ? options.record_length : fitted_record_length(*texts);
  if (!check_texts(source, *texts, options, record_length)) return 1;
  if (!write_file(output, string_file_bytes(*texts, record_length, options.key))) {
    report({output, 0}, "cannot be written");
    return 1;
  }
  return 0;
}

// ---- KEL.STR back to its source ---------------------------------------------

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    const char* named = nullptr;
    switch (c) {
      case COLOR_CODE:
        named = "\\c";
        break;
      case '\f':
        named = "\\f";
        break;
      case '\033':
        named = "\\e";
        break;
      case '\n':
        named = "\\n";
        break;
      case '\r':
        named = "\\r";
        break;
      case '\t':
        named = "\\t";
        break;
      case '\\':
        named = "\\\\";
        break;
      case '"':
        named = "\\\"";
        break;
      default:
        break;
    }
    if (named != nullptr) {
      out += named;
    } else if (byte < 0x20 || byte == 0x7F) {
      char code[8];
      // Two digits each time, the most that read_code() takes for \x, so a hex digit that follows
      // in the text is not drawn into the code: byte 1 before "2" becomes \x012 and reads back as
      // those two.
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      out += code;
    } else if (byte >= 0x80) {
      // Shown as its PC glyph in UTF-8, which pc_character() turns back into the same byte.
      out += cp437::glyph_utf8(byte);
    } else {
      out += c;
    }
  }
  return out;
}

std::string rebuild_command(const StringHeader& header) {
  std::string command =
      "kelstr strings THIS-FILE KEL.STR --record-length " + std::to_string(header.record_length);
  // Key 0 is left out because --scramble takes only 1 to 255.
  if (header.scrambled && header.key != 0) {
    char key[32];
    std::snprintf(key, sizeof key, " --scramble 0x%02X", header.key);
    command += key;
  }
  return command;
}

int decompile_string_file(const std::string& input, const char* output) {
  const auto bytes = read_file(input);
  const Source where{input, 0};
  if (!bytes) {
    report(where, "cannot be read");
    return 1;
  }
  // The header and the texts as the program reads them.
  StringHeader header =
      parse_string_header(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  // A negative length would become a huge number in the cast to size_t below; as 0 it counts as a
  // file without texts.
  header.record_length = std::max<int32_t>(header.record_length, 0);
  const std::size_t record = static_cast<std::size_t>(header.record_length);
  const auto count =
      static_cast<std::size_t>(count_texts(header, static_cast<int64_t>(bytes->size())));
  // Records of a file that is not scrambled are encoded with key 0 when they are compared below,
  // whatever key byte its header holds.
  const uint8_t key = header.scrambled ? header.key : 0;
  std::string source =
      "# " + input + " as text: each line a text's number and the text in double quotes.\n";
  if (record == 0) {
    source += "# The file holds no texts.\n";
  } else {
    source += "# Rebuilt byte for byte with:\n#   " + rebuild_command(header) + "\n";
  }
  if (header.scrambled && header.key == 0)
    report(where, "is scrambled with the key 0, which is the same as plain; rebuilt plain");
  // The test for 0 must come first, as it keeps the division from running with a zero record
  // length. This report and the others up to the output are notes: they do not change the exit
  // status.
  if (record != 0 && (bytes->size() - static_cast<std::size_t>(header.header_size)) % record != 0)
    report(where, "ends in part of a record, which the program never reads; left out");
  // Text numbers start at 1. An empty record before the last gets no source line, since
  // string_file_bytes() fills in missing numbers by itself.
  for (std::size_t n = 1; n <= count; ++n) {
    const std::string stored = bytes->substr(
        static_cast<std::size_t>(text_offset(header, static_cast<int32_t>(n))), record);
    const std::string text = record_text(stored, header);
    // Encodes the text again and compares it with the stored record, so any byte that the source
    // cannot carry back is noticed.
    if (string_record_bytes(text, header.record_length, key) != stored)
      report(where, "record " + std::to_string(n) +
                        " holds bytes after its text that the program never reads; left out");
    // An empty record at the end is kept, so the rebuilt file holds as many.
    if (!text.empty() || n == count) source += std::to_string(n) + " \"" + escaped(text) + "\"\n";
  }
  if (output == nullptr) {
    std::fwrite(source.data(), 1, source.size(), stdout);
    // Buffered output may fail as late as the flush, so its result decides the exit status.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!write_file(output, source)) {
    report({output, 0}, "cannot be written");
    return 1;
  }
  return 0;
}

// ---- MENUS.KEL and HELP.KEL ---------------------------------------------------

bool check_screen_line(const Source& where, const std::string& bytes) {
  // The checks run on the unescaped bytes, so a backquote written as \x60 is caught as well.
  if (bytes.find(SECTION_MARK) != std::string::npos) {
    report(where, "a backquote inside a screen line would start a section");
    return false;
  }
  if (bytes.find(SECTION_END) != std::string::npos) {
    report(where, "a Ctrl-Z inside a screen line would end the section");
    return false;
  }
  // The length 3 is needed: without it the string would end at its NUL, and NULs would go unfound.
  if (bytes.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    report(where, "a screen line cannot hold a line end or a NUL");
    return false;
  }
  // Exactly 80 columns still pass, and colour codes do not count towards them.
  if (visible_width(bytes) > SCREEN_COLUMNS) {
    report(where, "the line is wider than 80 columns");
    return false;
  }
  return true;
}

std::optional<std::string> screen_line_bytes(const Source& where, const std::string& line) {
  // A line that starts a section is taken as it stands: escapes in it are not read and the screen
  // checks do not apply.
  if (!line.empty() && line[0] == SECTION_MARK) return line;
  std::size_t at = 0;
  // '\0' as the stop character means none, so the whole line is read.
  auto bytes = unescape(where, line, at, '\0');
  if (!bytes || !check_screen_line(where, *bytes)) return std::nullopt;
  return bytes;
}

std::optional<std::string> screen_file_from_source(const std::string& name,
                                                   const std::string& content) {
  Source where{name, 0};
  std::string out;
  for (const std::string& line : split_lines(content)) {
    ++where.line;
    // Only a # in the first column makes a comment; after a blank it is part of the screen. Empty
    // lines are kept as empty screen lines.
    if (!line.empty() && line[0] == '#') continue;
    const auto bytes = screen_line_bytes(where, line);
    if (!bytes) return std::nullopt;
    // Each line gets CR LF, whichever line ends the source had and even if its last line had none.
    out += *bytes + "\r\n";
  }
  return out;
}

int make_screen_file(const std::string& source, const std::string& output) {
  const auto content = read_file(source);
  if (!content) {
    report({source, 0}, "cannot be read");
    return 1;
  }
  const auto out = screen_file_from_source(source, *content);
  if (!out) return 1;
  if (!write_file(output, *out)) {
    report({output, 0}, "cannot be written");
    return 1;
  }
  return 0;
}

}  // namespace kelstr
