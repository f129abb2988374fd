// The text screen on a terminal, through ncursesw.
#include "platform/posix/curses_view.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/cp437.h"
#include "platform/posix/curses_keys.h"
#include "platform/posix/terminal_description.h"
#include "platform/too_small.h"
#include "platform/video_bios.h"

namespace curses_view {
namespace {

using Cells = std::array<std::array<bios::Cell, bios::SCREEN_COLUMNS>, bios::MAX_SCREEN_ROWS>;

SCREEN* terminal_screen = nullptr;
bool usable = false;   // start() found the terminal fit; curses may not be open yet
int probed_rows = 25;  // the terminal's height as start() found it
bool unicode = false;
bool alternate_screen = false;  // endwin takes the last screen away
bool colours = false;
bool bright_colours = false;  // 16 foreground colours: intensity is a colour, not bold
// Pair 0 is light grey on black, the commonest colour of the screen, so that
// the 64 pairs of an 8-colour terminal (xterm, screen, the Linux console)
// hold all 64 combinations.
bool pair_0_is_grey = false;
// Every cell in the terminal's own colours, pair 0 with no attributes.
bool own_colours = false;
std::bitset<256> pairs_made;
Cells shown{};
std::bitset<bios::MAX_SCREEN_ROWS> row_shown;  // rows of `shown` that match the terminal
uint64_t shown_generation = ~uint64_t{0};
// The window cannot hold the screen: it shows a line that says so instead,
// written for the size in `message_size`, and no key counts.
bool message_shown = false;
struct WindowSize {
  int rows = 0;
  int columns = 0;
  bool operator==(const WindowSize&) const = default;
};
WindowSize message_size;

constexpr char CTRL_C = '\x03';

// PC colour numbers (blue is 1, red 4) in curses' order (red is 1, blue 4).
constexpr std::array<short, 8> CURSES_COLOUR = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};
// Whether the locale the environment names has UTF-8 for its character set,
// told from its name without loading it: for rows printed where curses never
// took the terminal.
bool locale_named_utf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && *name != '\0') break;
  }
  if (name == nullptr) return false;
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

int colour_combinations() {
  return (bright_colours ? 16 : 8) * 8;
}

// Colours only where every combination of the screen gets a pair of its own:
// one rule for what curses offers once open and for what the terminal
// description promises before.
void decide_colours(bool has_colours, bool grey_pair_0, int colour_count, int pair_count) {
  colours = has_colours;
  bright_colours = false;
  pair_0_is_grey = false;
  if (!colours) return;
  pair_0_is_grey = grey_pair_0;
  const int pairs_usable = pair_0_is_grey ? pair_count : pair_count - 1;
  bright_colours = colour_count >= 16 && pairs_usable >= 128;
  if (pairs_usable < colour_combinations()) colours = false;
}

void set_up_colours() {
  if (own_colours) {
    decide_colours(false, false, 0, 0);
    return;
  }
  const bool started = has_colors() && start_color() == OK;
  const bool grey_pair_0 = started && assume_default_colors(COLOR_WHITE, COLOR_BLACK) == OK;
  decide_colours(started, grey_pair_0, COLORS, COLOR_PAIRS);
}

void set_up_input() {
  raw();  // Ctrl-C and Ctrl-S are keys
  noecho();
  nonl();  // Enter arrives as 0x0D
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  if (std::getenv("ESCDELAY") == nullptr)
    set_escdelay(static_cast<int>(key_decode::DEFAULT_ESCAPE_DELAY_MS));
  // Sequences for the extended keys that a wrong TERM may not describe.
  for (const auto& sequence : key_decode::common_sequences()) {
    if (key_defined(sequence.c_str()) != 0) continue;
    const std::string dos = key_decode::decode_sequence(sequence);
    if (dos.size() != 2) continue;
    for (int code = KEY_MIN; code <= KEY_MAX; ++code) {
      if (curses_keys::decode_curses_key(code) == dos) {
        define_key(sequence.c_str(), code);
        break;
      }
    }
  }
}

short pair_for(uint8_t attr) {
  const int fg = attr & (bright_colours ? 0x0F : 0x07);
  const int bg = (attr >> 4) & 0x07;
  constexpr int GREY_ON_BLACK = 0x07;
  int number = fg + bg * (bright_colours ? 16 : 8);
  if (!pair_0_is_grey) {
    ++number;
  } else if (number == GREY_ON_BLACK) {
    return 0;
  } else if (number == 0) {
    number = GREY_ON_BLACK;  // black on black takes the place pair 0 left
  }
  if (!pairs_made.test(number)) {
    const short fg_colour = static_cast<short>(CURSES_COLOUR[fg & 7] + ((fg & 8) ? 8 : 0));
    init_pair(static_cast<short>(number), fg_colour, CURSES_COLOUR[bg]);
    pairs_made.set(number);
  }
  return static_cast<short>(number);
}

attr_t attributes_for(uint8_t attr, short& pair) {
  attr_t out = A_NORMAL;
  pair = 0;
  if (own_colours) return out;
  if (colours) {
    pair = pair_for(attr);
    if (!bright_colours && (attr & 0x08)) out |= A_BOLD;
  } else {
    if (attr & 0x08) out |= A_BOLD;
    if (attr & 0x70) out |= A_REVERSE;
  }
  if (attr & 0x80) out |= A_BLINK;
  return out;
}

void paint_cell(int row, int col, const bios::Cell& cell) {
  short pair = 0;
  const attr_t attrs = attributes_for(cell.attr, pair);
  if (unicode) {
    const wchar_t text[2] = {static_cast<wchar_t>(cp437::glyph(cell.ch)), L'\0'};
    cchar_t wide;
    setcchar(&wide, text, attrs, pair, nullptr);
    mvadd_wch(row, col, &wide);
  } else {
    mvaddch(row, col,
            static_cast<chtype>(static_cast<unsigned char>(cp437::ascii_stand_in(cell.ch))) |
                attrs | static_cast<chtype>(COLOR_PAIR(pair)));
  }
}

// A new curses screen is blank in pair 0 with no attributes, which is how a
// blank cell of light grey on black is painted where pair 0 is light grey on
// black (or there are no colours): such cells need not be painted first.
void mark_blank_terminal_as_shown() {
  shown = Cells{};
  if (!colours || pair_0_is_grey) {
    row_shown.set();
  } else {
    row_shown.reset();
  }
}

bool same(const bios::Cell& a, const bios::Cell& b) {
  return a.ch == b.ch && a.attr == b.attr;
}

void paint_changes(const bios::TextScreen& screen) {
  const int rows = std::min(screen.rows, LINES);
  const int cols = std::min(bios::SCREEN_COLUMNS, COLS);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const auto& cell = screen.cells[row][col];
      if (row_shown.test(row) && same(cell, shown[row][col])) continue;
      // The bottom right cell of a terminal cannot always be written without
      // scrolling; curses reports it and nothing is lost.
      paint_cell(row, col, cell);
    }
    shown[row] = screen.cells[row];
    row_shown.set(row);
  }
}

// A terminal that cannot hide its cursor gets an underline cursor where its
// description can set the cursor's style (Ss, Se), so that a highlighted
// cell stays in its colours under it.
bool cursor_underlined = false;

void set_cursor_visible(bool visible) {
  if (visible) {
    curs_set(1);
    if (!cursor_underlined) return;
    if (const char* reset = tigetstr(const_cast<char*>("Se"));
        reset != nullptr && reset != reinterpret_cast<char*>(-1))
      putp(reset);
    // putp writes through standard output, curses through its own buffer.
    std::fflush(stdout);
    cursor_underlined = false;
    return;
  }
  if (curs_set(0) != ERR || cursor_underlined) return;
  constexpr int STEADY_UNDERLINE = 4;
  if (const char* style = tigetstr(const_cast<char*>("Ss"));
      style != nullptr && style != reinterpret_cast<char*>(-1)) {
    putp(tiparm(style, STEADY_UNDERLINE));
    std::fflush(stdout);
    cursor_underlined = true;
  }
}

void place_cursor(const bios::TextScreen& screen) {
  const bool on_terminal = screen.cursor_row < LINES && screen.cursor_col < COLS;
  set_cursor_visible(screen.cursor_visible && on_terminal);
  if (on_terminal) move(screen.cursor_row, screen.cursor_col);
}

// The terminal is painted anew from a blank: nothing of the screen is on it.
void forget_what_is_shown() {
  row_shown.reset();
  clear();
  shown_generation = ~uint64_t{0};
}

void repaint_after_resize() {
  forget_what_is_shown();
  show();
}

// Curses learns of a new window size only when it reads keys; while the
// program writes, the size is asked for here, once per refresh.
void follow_window_size() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return;
  if (size.ws_row == LINES && size.ws_col == COLS) return;
  resizeterm(size.ws_row, size.ws_col);
  forget_what_is_shown();
}

bool window_holds(const bios::TextScreen& screen) {
  return LINES >= screen.rows && COLS >= bios::SCREEN_COLUMNS;
}

// In what room there is: the size the screen needs and the size the window has.
void show_too_small(const bios::TextScreen& screen) {
  const WindowSize size{LINES, COLS};
  if (message_shown && message_size == size) return;
  const auto lines = too_small::message_lines(bios::SCREEN_COLUMNS, screen.rows, COLS, LINES);
  erase();
  attrset(A_NORMAL);
  for (std::size_t row = 0; row < lines.size(); ++row)
    mvaddnstr(static_cast<int>(row), 0, lines[row].c_str(), COLS);
  set_cursor_visible(false);
  refresh();
  message_shown = true;
  message_size = size;
}

// In the terminal's own colours: a row's colours printed as they were would
// put the screen's black behind the text alone, and leave black bars of
// uneven length on a light terminal.
void append_row_as_text(const bios::TextScreen& screen, int row, std::string& out) {
  const int end = bios::text_width(screen, row);
  for (int col = 0; col < end; ++col) {
    const uint8_t ch = screen.cells[row][col].ch;
    if (ch >= 0x20 && ch < 0x7F) {
      out += static_cast<char>(ch);
    } else if (unicode) {
      out += cp437::glyph_utf8(ch);
    } else {
      out += cp437::ascii_stand_in(ch);
    }
  }
}

// After endwin the terminal leaves the alternate screen and what was on it is
// gone; the rows down to the cursor are written out again so that the last
// words of the program stay readable above the shell prompt.
void print_last_screen(const bios::TextScreen& screen) {
  const bios::RowSpan rows = bios::rows_left_at_exit(screen);
  std::string out;
  for (int row = rows.first; row <= rows.last; ++row) {
    append_row_as_text(screen, row, out);
    out.push_back('\n');
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

// Curses took the terminal only because its description has cursor addressing.
void move_terminal_cursor_to_row(int row) {
  putp(tiparm(tigetstr(const_cast<char*>("cup")), row, 0));
  std::fflush(stdout);
}

// Without an alternate screen the last screen stays where it is, but endwin
// leaves the cursor on the bottom row, where the shell's next lines would
// scroll the top rows away. The cursor goes back below the last words.
void return_below_the_last_screen(const bios::TextScreen& screen) {
  const int row = screen.cursor_row + (screen.cursor_col > 0 ? 1 : 0);
  if (row >= LINES - 1) return;
  move_terminal_cursor_to_row(row);
}

}  // namespace

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

bool start() {
  const auto description = terminal_description::read_terminal_description();
  if (!description) return false;
  usable = description->cursor_addressing;
  alternate_screen = description->alternate_screen;
  probed_rows = description->rows;
  unicode = locale_named_utf8();
  return usable;
}

void open() {
  if (!usable || terminal_screen != nullptr) return;
  // Only curses draws through the locale, and only through its character
  // set; the transcript makes its own UTF-8. Each further category of the
  // locale would cost files read at every start.
  std::setlocale(LC_CTYPE, "");
  unicode = locale_is_utf8();
  terminal_screen = newterm(nullptr, stdout, stdin);
  if (terminal_screen == nullptr) {
    usable = false;
    return;
  }
  set_up_colours();
  set_up_input();
  pairs_made.reset();
  mark_blank_terminal_as_shown();
  shown_generation = ~uint64_t{0};
}

int terminal_rows() {
  return terminal_screen != nullptr ? LINES : probed_rows;
}

bool active() {
  return usable;
}

void show() {
  open();
  if (terminal_screen == nullptr) return;
  follow_window_size();
  const auto& screen = bios::screen();
  if (!window_holds(screen)) {
    show_too_small(screen);
    return;
  }
  if (message_shown) {
    message_shown = false;
    forget_what_is_shown();
  }
  if (screen.generation == shown_generation) return;
  paint_changes(screen);
  place_cursor(screen);
  refresh();
  shown_generation = screen.generation;
}

void show_in_own_colours() {
  if (own_colours) return;
  own_colours = true;
  if (terminal_screen == nullptr) return;
  // Already painted in the screen's colours: pair 0 becomes the terminal's
  // own, and every cell is painted again.
  if (colours) assume_default_colors(-1, -1);
  forget_what_is_shown();
}

void stop() {
  if (!usable) return;
  if (terminal_screen == nullptr && alternate_screen) {
    // Nothing was painted: the terminal still shows what it showed before
    // kel, as after leaving its alternate screen, and the last rows follow.
    usable = false;
    print_last_screen(bios::screen());
    return;
  }
  // Without an alternate screen the last screen is painted where it stands.
  // Leaving an alternate screen takes away whatever was painted last; the
  // rows are printed again below, so painting them first would be lost work.
  if (!alternate_screen) show();
  usable = false;
  if (terminal_screen == nullptr) return;
  // A window too small holds only the message: the last rows are printed
  // from its top, as after an alternate screen.
  const bool print_rows = alternate_screen || message_shown;
  if (message_shown && !alternate_screen) {
    erase();
    move(0, 0);
    refresh();
  }
  message_shown = false;
  set_cursor_visible(true);
  endwin();
  if (print_rows) {
    if (!alternate_screen) move_terminal_cursor_to_row(0);
    print_last_screen(bios::screen());
  } else {
    return_below_the_last_screen(bios::screen());
  }
  delscreen(terminal_screen);
  terminal_screen = nullptr;
}

bool take_keys(key_decode::RawDecoder& decoder, long now_ms, std::string& out) {
  open();
  if (terminal_screen == nullptr) return false;
  nodelay(stdscr, TRUE);
  bool took = false;
  wint_t key = 0;
  for (int kind; (kind = wget_wch(stdscr, &key)) != ERR;) {
    took = true;
    if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
      repaint_after_resize();
      continue;
    }
    std::string bytes;
    if (kind == KEY_CODE_YES) {
      bytes = curses_keys::decode_curses_key(static_cast<int>(key));
    } else if (key < 0x80) {
      decoder.feed(static_cast<uint8_t>(key), now_ms, bytes);
    } else if (const int pc = key_decode::byte_for_unicode(static_cast<char32_t>(key)); pc >= 0) {
      bytes += static_cast<char>(pc);
    }
    if (!message_shown) {
      out += bytes;
    } else if (bytes.find(CTRL_C) != std::string::npos) {
      // Nothing of the screen is in sight, so no key counts; Ctrl-C ends the
      // run as an interrupt does.
      std::raise(SIGINT);
    }
  }
  return took;
}

}  // namespace curses_view
