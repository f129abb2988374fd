// The entry of kel: loading, the network from the environment and the
// command line, then a batch run or the banner and the main menu.

#include "app/entry.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "app/menus.h"
#include "app/network.h"
#include "app/program.h"
#include "app/run_end.h"
#include "app/send_view.h"
#include "app/startup.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "resources/screens.h"
#include "resources/string_file.h"
#include "resources/text_numbers.h"
#include "terminal/control_chars.h"
#include "terminal/keys.h"
#include "terminal/load_colors.h"
#include "terminal/terminal.h"

namespace app {

using records::SET_MONO;
using resources::show_help_screen;
using resources::string_file;
using resources::TEXT_FIRST_BANNER;
using resources::TEXT_LAST_BANNER;
using resources::TEXT_NO;
using resources::TEXT_YES;
using term::CURSOR_HIDDEN;
using term::FORM_FEED;
using term::load_colors;
using term::set_answer_word_hook;
using term::set_cursor_shape;
using term::set_help_hook;
using term::terminal;

namespace {

constexpr char COMPILER_STAMP[] = __DATE__ ", " __TIME__;
constexpr std::size_t STAMP_LENGTH = sizeof COMPILER_STAMP;
static_assert(STAMP_LENGTH == 22);

// The compiler pads a one-digit day with a blank ("Nov  1 1995"); the stamp
// shows it with a leading zero ("Nov 01 1995").
constexpr char stamp_char(std::size_t i) {
  return i == 4 && COMPILER_STAMP[i] == ' ' ? '0' : COMPILER_STAMP[i];
}

// "Usuage" is misspelt on purpose: the usage text stays as sysops know it.
constexpr const char* USAGE_LINES[] = {
    "Usuage: KEL [options]\n",
    "options:\n",
    ".#     : set net number to #\n",
    "/F     : send full update if you are NC\n",
    "/S     : send SUBS.LST to net\n",
    "/P     : Ping Net\n",
    "/U     : send even if the network's files have errors\n",
    "/D     : only the files that differ from the last full update\n",
    "/B     : use Black and white\n",
    "/C     : use Color\n",
};

bool is_blank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// A decimal number as a 16-bit signed value: blanks skipped, an optional
// sign, digits up to the first other character; wraps as a 16-bit int does.
int16_t decimal_number(const char* text) {
  if (text == nullptr) return 0;
  while (is_blank(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint16_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*text - '0'));
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

void select_network_from_arguments(Program& program, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '.') continue;
    select_network(program, decimal_number(argv[i] + 1));
    return;
  }
}

void show_usage() {
  for (const char* line : USAGE_LINES) terminal.write_text(line);
  terminal.new_lines(2);
}

struct BatchRun {
  bool ran = false;
  bool refused_or_failed = false;  // then the run ends with exit code 1
  bool keys_ended = false;         // at a question: the run ends at once
};

void run_batch_action(Program& program, Action action, BatchRun& run) {
  if (run.keys_ended) return;
  run.ran = true;
  TerminalSendView view;
  if (run_action(program, action, view).refused_or_failed()) run.refused_or_failed = true;
  if (keyboard::keys_end()) run.keys_ended = true;
}

bool asks_batch_run(int argc, const char* const* argv) {
  return scan_switch(argc, argv, 'F') || scan_switch(argc, argv, 'S') ||
         scan_switch(argc, argv, 'P');
}

// Whatever their order on the command line: full update, subs list, ping;
// each runs whatever became of the one before. Their screen is a log, shown
// in the terminal's own colours as its rows are left at the end: a question
// (the ping's about SUBS.INF) paints no light terminal black.
BatchRun run_batch_switches(Program& program, int argc, const char* const* argv) {
  BatchRun run;
  program.batch_run = asks_batch_run(argc, argv);
  program.send_unchecked = scan_switch(argc, argv, 'U');
  program.only_changed = program.batch_run && scan_switch(argc, argv, 'D');
  if (program.batch_run) display::show_in_own_colours();
  if (scan_switch(argc, argv, 'F')) run_batch_action(program, Action::send_full, run);
  if (scan_switch(argc, argv, 'S')) run_batch_action(program, Action::send_subs, run);
  if (scan_switch(argc, argv, 'P')) run_batch_action(program, Action::ping, run);
  return run;
}

void apply_color_switches(Program& program, int argc, const char* const* argv) {
  uint16_t& flags = program.settings.flags;
  if (scan_switch(argc, argv, 'B')) flags |= SET_MONO;
  if (scan_switch(argc, argv, 'C') && (flags & SET_MONO) != 0)
    flags = static_cast<uint16_t>(flags & ~SET_MONO);
  load_colors(program.settings, program.user_record);
}

// The words of a yes and a no answer, looked up at each use.
std::string answer_word(bool yes) {
  return string_file.text(yes ? TEXT_YES : TEXT_NO);
}

void show_banner() {
  terminal.put_char(FORM_FEED);
  terminal.select_color(0);
  for (int16_t n = TEXT_FIRST_BANNER; n <= TEXT_LAST_BANNER; ++n) {
    terminal.write_centered(string_file.text(n).c_str());
    terminal.new_lines(1);
  }
  terminal.write_centered(VERSION_TEXT.data());
  terminal.new_lines(1);
  terminal.new_lines(1);
  terminal.pause_prompt();
  terminal.put_char(FORM_FEED);
}

}  // namespace

const char BUILD_STAMP[] = {stamp_char(0),  stamp_char(1),
                            stamp_char(2),  stamp_char(3),
                            stamp_char(4),  stamp_char(5),
                            stamp_char(6),  stamp_char(7),
                            stamp_char(8),  stamp_char(9),
                            stamp_char(10), stamp_char(11),
                            stamp_char(12), stamp_char(13),
                            stamp_char(14), stamp_char(15),
                            stamp_char(16), stamp_char(17),
                            stamp_char(18), stamp_char(19),
                            stamp_char(20), '\0'};
static_assert(sizeof BUILD_STAMP == STAMP_LENGTH);

bool scan_switch(int argc, const char* const* argv, char letter) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] == '\0' || std::strchr(SWITCH_CHARACTERS, arg[0]) == nullptr) continue;
    if (arg[1] == '\0') continue;
    if (std::toupper(static_cast<unsigned char>(arg[1])) == static_cast<unsigned char>(letter))
      return true;
  }
  return false;
}

void install_program_hooks(Program& program) {
  // The help key shows the page of the menu in use, from the gfiles directory.
  set_help_hook([&program] { show_help_screen(program.screens, gfiles_dir(program)); });
  set_answer_word_hook(answer_word);
}

int kel_main(Program& program, int argc, const char* const* argv) {
  install_program_hooks(program);
  install_end_where_no_return(program);
  const RunEnd end = run_kel(program, argc, argv);
  end_run(program, end);
  return end.exit_code;
}

RunEnd run_kel(Program& program, int argc, const char* const* argv) {
  if (const auto failure = load_configuration(program)) return {startup_exit_code(*failure), {}};
  select_network(program, decimal_number(std::getenv("WWIV_NET")));
  terminal.select_color(0);
  set_cursor_shape(CURSOR_HIDDEN);
  select_network_from_arguments(program, argc, argv);
  if (scan_switch(argc, argv, '?')) {
    show_usage();
    return {0, {}};
  }
  const BatchRun batch = run_batch_switches(program, argc, argv);
  if (batch.keys_ended) return keys_ended_end();
  apply_color_switches(program, argc, argv);
  if (batch.ran) return {batch.refused_or_failed ? 1 : 0, {}};
  show_banner();
  terminal.pause_enabled = true;
  return main_menu(program) == MenuEnd::quit ? RunEnd{0, {}} : keys_ended_end();
}

}  // namespace app
