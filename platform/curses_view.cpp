// The text screen on a terminal, through ncursesw.
#include "platform/curses_view.h"

#include <curses.h>
#include <langinfo.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/cp437.h"
#include "platform/curses_keys.h"
#include "platform/terminal_description.h"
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
std::bitset<256> pairs_made;
Cells shown{};
std::bitset<bios::MAX_SCREEN_ROWS> row_shown;  // rows of `shown` that match the terminal
uint64_t shown_generation = ~uint64_t{0};

// PC colour numbers (blue is 1, red 4) in curses' order (red is 1, blue 4).
constexpr std::array<short, 8> CURSES_COLOUR = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};
// The same colours as ANSI colour numbers, for the screen left behind at exit.
constexpr std::array<int, 8> ANSI_COLOUR = {0, 4, 2, 6, 1, 5, 3, 7};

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

// From the terminal description alone: for the rows printed at the end when
// curses never opened.
void judge_colours(const TerminalDescription& description) {
  decide_colours(description.colours >= 8 && description.pairs > 0 && description.sets_colours,
                 description.resets_colours, description.colours, description.pairs);
}

void set_up_colours() {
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
    set_escdelay(static_cast<int>(keys::DEFAULT_ESCAPE_DELAY_MS));
  // Sequences for the extended keys that a wrong TERM may not describe.
  for (const auto& sequence : keys::common_sequences()) {
    if (key_defined(sequence.c_str()) != 0) continue;
    const std::string dos = keys::decode_sequence(sequence);
    if (dos.size() != 2) continue;
    for (int code = KEY_MIN; code <= KEY_MAX; ++code) {
      if (keys::decode_curses_key(code) == dos) {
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

void place_cursor(const bios::TextScreen& screen) {
  const bool on_terminal = screen.cursor_row < LINES && screen.cursor_col < COLS;
  curs_set(screen.cursor_visible && on_terminal ? 1 : 0);
  if (on_terminal) move(screen.cursor_row, screen.cursor_col);
}

void repaint_after_resize() {
  row_shown.reset();
  clear();
  shown_generation = ~uint64_t{0};
  show();
}

std::string sgr_for(uint8_t attr) {
  const int fg = ANSI_COLOUR[attr & 7];
  const int bg = ANSI_COLOUR[(attr >> 4) & 7];
  const bool intense = (attr & 0x08) != 0;
  const int fg_code = intense && bright_colours ? 90 + fg : 30 + fg;
  char text[48];
  std::snprintf(text, sizeof text, "\033[0;%s%d;%d%sm", intense && !bright_colours ? "1;" : "",
                fg_code, 40 + bg, (attr & 0x80) ? ";5" : "");
  return text;
}

void append_row_as_text(const bios::TextScreen& screen, int row, std::string& out) {
  const int end = bios::text_width(screen, row);
  int current = -1;
  for (int col = 0; col < end; ++col) {
    const auto& cell = screen.cells[row][col];
    if (colours && cell.attr != current) {
      out += sgr_for(cell.attr);
      current = cell.attr;
    }
    if (cell.ch >= 0x20 && cell.ch < 0x7F) {
      out += static_cast<char>(cell.ch);
    } else if (unicode) {
      out += cp437::glyph_utf8(cell.ch);
    } else {
      out += cp437::ascii_stand_in(cell.ch);
    }
  }
  if (current >= 0) out += "\033[0m";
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

// Without an alternate screen the last screen stays where it is, but endwin
// leaves the cursor on the bottom row, where the shell's next lines would
// scroll the top rows away. The cursor goes back below the last words.
void return_below_the_last_screen(const bios::TextScreen& screen) {
  const int row = screen.cursor_row + (screen.cursor_col > 0 ? 1 : 0);
  // Curses took the terminal only because its description has cursor addressing.
  if (row >= LINES - 1) return;
  putp(tiparm(tigetstr(const_cast<char*>("cup")), row, 0));
  std::fflush(stdout);
}

}  // namespace

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

bool start() {
  const auto description = read_terminal_description();
  if (!description) return false;
  usable = description->cursor_addressing;
  alternate_screen = description->alternate_screen;
  probed_rows = description->rows;
  judge_colours(*description);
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
  const auto& screen = bios::screen();
  if (screen.generation == shown_generation) return;
  paint_changes(screen);
  place_cursor(screen);
  refresh();
  shown_generation = screen.generation;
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
  curs_set(1);
  endwin();
  if (alternate_screen) {
    print_last_screen(bios::screen());
  } else {
    return_below_the_last_screen(bios::screen());
  }
  delscreen(terminal_screen);
  terminal_screen = nullptr;
}

bool take_keys(keys::RawDecoder& decoder, long now_ms, std::string& out) {
  open();
  if (terminal_screen == nullptr) return false;
  nodelay(stdscr, TRUE);
  bool took = false;
  wint_t key = 0;
  for (int kind; (kind = wget_wch(stdscr, &key)) != ERR;) {
    took = true;
    if (kind == KEY_CODE_YES) {
      if (key == KEY_RESIZE) {
        repaint_after_resize();
        continue;
      }
      out += keys::decode_curses_key(static_cast<int>(key));
    } else if (key < 0x80) {
      decoder.feed(static_cast<uint8_t>(key), now_ms, out);
    } else if (const int pc = keys::byte_for_unicode(static_cast<char32_t>(key)); pc >= 0) {
      out += static_cast<char>(pc);
    }
  }
  return took;
}

}  // namespace curses_view
