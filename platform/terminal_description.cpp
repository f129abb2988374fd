#include "platform/terminal_description.h"

#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace curses_view {
namespace {

// Positions in the tables of a compiled description (the order of term.h).
constexpr int GENERIC_TYPE = 6;  // booleans
constexpr int HARD_COPY = 7;
constexpr int LINES_NUMBER = 2;  // numbers
constexpr int MAX_COLORS = 13;
constexpr int MAX_PAIRS = 14;
constexpr int CURSOR_ADDRESS = 10;  // strings
constexpr int ENTER_CA_MODE = 28;
constexpr int ORIG_PAIR = 297;
constexpr int ORIG_COLORS = 298;
constexpr int SET_FOREGROUND = 302;
constexpr int SET_BACKGROUND = 303;
constexpr int SET_A_FOREGROUND = 359;
constexpr int SET_A_BACKGROUND = 360;

constexpr int MAGIC_16_BIT_NUMBERS = 0432;
constexpr int MAGIC_32_BIT_NUMBERS = 01036;
constexpr std::size_t HEADER_SIZE = 12;
constexpr std::size_t MAX_ENTRY_SIZE = 32768;  // the largest entry curses reads
constexpr std::size_t MAX_NAME_SIZE = 255;
constexpr int DEFAULT_ROWS = 24;  // curses' height when nothing tells one

bool has_string(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

int signed_16(std::string_view bytes, std::size_t at) {
  const auto low = static_cast<uint8_t>(bytes[at]);
  const auto high = static_cast<uint8_t>(bytes[at + 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

int signed_32(std::string_view bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return static_cast<int32_t>(value);
}

// The standard part of a compiled description (header, names, booleans,
// numbers, string offsets, string table); the extended part after it holds
// nothing read here.
class CompiledEntry {
 public:
  // Nothing when the bytes are not a whole entry of either form.
  static std::optional<CompiledEntry> parse(std::string_view bytes) {
    if (bytes.size() < HEADER_SIZE) return std::nullopt;
    CompiledEntry entry;
    const int magic = signed_16(bytes, 0);
    if (magic != MAGIC_16_BIT_NUMBERS && magic != MAGIC_32_BIT_NUMBERS) return std::nullopt;
    entry.number_width_ = magic == MAGIC_32_BIT_NUMBERS ? 4 : 2;
    const int names_size = signed_16(bytes, 2);
    entry.boolean_count_ = signed_16(bytes, 4);
    entry.number_count_ = signed_16(bytes, 6);
    entry.string_count_ = signed_16(bytes, 8);
    entry.table_size_ = signed_16(bytes, 10);
    if (names_size < 0 || entry.boolean_count_ < 0 || entry.number_count_ < 0 ||
        entry.string_count_ < 0 || entry.table_size_ < 0) {
      return std::nullopt;
    }
    entry.bytes_ = bytes;
    entry.booleans_ = HEADER_SIZE + static_cast<std::size_t>(names_size);
    entry.numbers_ = entry.booleans_ + static_cast<std::size_t>(entry.boolean_count_);
    if (entry.numbers_ % 2 != 0) ++entry.numbers_;  // numbers start on an even byte
    entry.strings_ = entry.numbers_ + static_cast<std::size_t>(entry.number_count_) *
                                          static_cast<std::size_t>(entry.number_width_);
    entry.table_ = entry.strings_ + static_cast<std::size_t>(entry.string_count_) * 2;
    if (entry.table_ + static_cast<std::size_t>(entry.table_size_) > bytes.size()) {
      return std::nullopt;
    }
    return entry;
  }

  bool flag(int index) const {
    return index < boolean_count_ && bytes_[booleans_ + static_cast<std::size_t>(index)] == 1;
  }

  // -1 when absent or cancelled, as curses gives them.
  int number(int index) const {
    if (index >= number_count_) return -1;
    const std::size_t at = numbers_ + static_cast<std::size_t>(index * number_width_);
    const int value = number_width_ == 4 ? signed_32(bytes_, at) : signed_16(bytes_, at);
    return value >= 0 ? value : -1;
  }

  enum class Text { absent, present, malformed };

  // Absent or cancelled counts as absent; an offset outside the string table
  // or a string that runs off its end is malformed.
  Text string(int index) const {
    if (index >= string_count_) return Text::absent;
    const int offset = signed_16(bytes_, strings_ + static_cast<std::size_t>(index) * 2);
    if (offset == -1 || offset == -2) return Text::absent;
    if (offset < 0 || offset >= table_size_) return Text::malformed;
    const std::string_view table = bytes_.substr(table_, static_cast<std::size_t>(table_size_));
    return table.find('\0', static_cast<std::size_t>(offset)) == std::string_view::npos
               ? Text::malformed
               : Text::present;
  }

 private:
  std::string_view bytes_;
  std::size_t booleans_ = 0, numbers_ = 0, strings_ = 0, table_ = 0;
  int boolean_count_ = 0, number_count_ = 0, string_count_ = 0, table_size_ = 0;
  int number_width_ = 2;
};

// A name curses would take as a file name of its own: no directory in it.
bool plain_name(std::string_view term) {
  return !term.empty() && term.size() <= MAX_NAME_SIZE && term.front() != '.' &&
         term.find('/') == std::string_view::npos;
}

bool read_whole(int fd, std::string& bytes) {
  bytes.resize(MAX_ENTRY_SIZE + 1);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return done <= MAX_ENTRY_SIZE;
}

// The file where curses looks first with TERMINFO and TERMINFO_DIRS unset:
// ~/.terminfo (not for a set-user-ID run), then the system's directories.
// False when no such file could be read whole.
bool read_description_file(std::string_view term, std::string& bytes) {
  std::array<std::string, 4> directories = {"", "/etc/terminfo", "/lib/terminfo",
                                            "/usr/share/terminfo"};
  if (const char* home = secure_getenv("HOME"); home != nullptr && *home != '\0') {
    directories[0] = std::string(home) + "/.terminfo";
  }
  for (const std::string& directory : directories) {
    if (directory.empty()) continue;
    const std::string path = directory + '/' + term.front() + '/' + std::string(term);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const bool whole = read_whole(fd, bytes);
    ::close(fd);
    return whole;
  }
  return false;
}

// As curses counts it: a positive LINES wins, then the window's size, then
// the description's lines.
int window_rows(int described_lines) {
  if (const char* text = std::getenv("LINES"); text != nullptr) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 0);
    if (end != text && *end == '\0' && errno == 0 && value > 0 && value <= INT_MAX) {
      return static_cast<int>(value);
    }
  }
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  return described_lines > 0 ? described_lines : DEFAULT_ROWS;
}

}  // namespace

namespace detail {

CompiledResult read_compiled_description(std::string_view term) {
  if (std::getenv("TERMINFO") != nullptr || std::getenv("TERMINFO_DIRS") != nullptr) return {};
  if (!plain_name(term)) return {};
  std::string bytes;
  if (!read_description_file(term, bytes)) return {};
  const auto entry = CompiledEntry::parse(bytes);
  if (!entry || entry->flag(GENERIC_TYPE) || entry->flag(HARD_COPY)) return {};
  bool malformed = false;
  const auto has = [&](int index) {
    const CompiledEntry::Text text = entry->string(index);
    if (text == CompiledEntry::Text::malformed) malformed = true;
    return text == CompiledEntry::Text::present;
  };
  // Every string is looked at, none skipped by a short-circuit, so that a
  // malformed one sends the whole description to curses.
  TerminalDescription description;
  description.cursor_addressing = has(CURSOR_ADDRESS);
  description.alternate_screen = has(ENTER_CA_MODE);
  description.colours = entry->number(MAX_COLORS);
  description.pairs = entry->number(MAX_PAIRS);
  const bool setaf = has(SET_A_FOREGROUND), setab = has(SET_A_BACKGROUND);
  const bool setf = has(SET_FOREGROUND), setb = has(SET_BACKGROUND);
  description.sets_colours = (setaf && setab) || (setf && setb);
  const bool op = has(ORIG_PAIR), oc = has(ORIG_COLORS);
  description.resets_colours = op || oc;
  if (malformed) return {};
  description.rows = window_rows(entry->number(LINES_NUMBER));
  return {true, description};
}

std::optional<TerminalDescription> read_through_curses() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return std::nullopt;
  TerminalDescription description;
  description.cursor_addressing = has_string("cup");
  description.alternate_screen = has_string("smcup");
  description.rows = LINES;
  description.colours = tigetnum(const_cast<char*>("colors"));
  description.pairs = tigetnum(const_cast<char*>("pairs"));
  description.sets_colours =
      (has_string("setaf") && has_string("setab")) || (has_string("setf") && has_string("setb"));
  description.resets_colours = has_string("op") || has_string("oc");
  // Curses reads the description again for a screen of its own.
  del_curterm(cur_term);
  return description;
}

}  // namespace detail

std::optional<TerminalDescription> read_terminal_description() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return std::nullopt;
  if (const auto compiled = detail::read_compiled_description(term); compiled.decided) {
    return compiled.description;
  }
  return detail::read_through_curses();
}

}  // namespace curses_view
