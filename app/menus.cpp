// The menus act on the program's state: the selected network, the settings
// and the sysop's record. Pings, sends and network changes all go through
// run_action, so the role tests are those of the batch switches.

#include "app/menus.h"

#include <cstdint>
#include <optional>
#include <string>

#include "app/entry.h"
#include "app/network.h"
#include "app/network_info.h"
#include "app/program.h"
#include "app/send_check.h"
#include "app/send_view.h"
#include "app/settings.h"
#include "app/startup.h"
#include "netupdate/roles.h"
#include "platform/keyboard.h"
#include "resources/screens.h"
#include "resources/string_file.h"
#include "resources/text_format.h"
#include "resources/text_numbers.h"
#include "settings_ui/color_editor.h"
#include "settings_ui/options_screen.h"
#include "terminal/control_chars.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"

namespace app {

using netupdate::Role;
using netupdate::WWIV_ONLY;
using records::CurrentNetwork;
using records::NET_TYPE_WWIV;
using records::SET_EXPERT;
using resources::format_text;
using resources::show_menu;
using resources::show_menu_unless_expert;
using resources::string_file;
using resources::TEXT_FIRST_PROGRAM_INFO;
using resources::TEXT_FIRST_PROGRAM_INFO_GROUP_2;
using resources::TEXT_GC_PROMPT;
using resources::TEXT_INFO_PROMPT;
using resources::TEXT_LAST_PROGRAM_INFO;
using resources::TEXT_MAIN_PROMPT;
using resources::TEXT_NC_PROMPT;
using resources::TEXT_OPTIONS_PROMPT;
using resources::TEXT_OTHER_MAIN_PROMPT;
using resources::TEXT_SC_PROMPT;
using settings_ui::color_editor;
using settings_ui::options_screen;
using term::Answer;
using term::choose_key;
using term::confirm_default_no;
using term::ESCAPE;
using term::in_color;
using term::terminal;

namespace {

// The menus, each with the number of its section in MENUS.KEL and HELP.KEL.
enum class Menu : int16_t { main = 0, gc = 1, nc = 2, sc = 3, info = 4, options = 5 };

int16_t section_of(Menu menu) {
  return static_cast<int16_t>(menu);
}

constexpr char MAIN_KEYS[] = "?QAGNSROIP+-\033";
constexpr char GC_KEYS[] = "?QPGNS+-\033";
constexpr char NC_KEYS[] = "?QFS+-\033";
constexpr char SC_KEYS[] = "?QSP+-\033";
constexpr char INFO_KEYS[] = "?QV\033";
constexpr char OPTIONS_KEYS[] = "?QOC\033";

constexpr std::size_t MAX_PROMPT = 199;
constexpr char PROGRAM_INFO_FORMAT[] = "KEL %s compiled on %s";
constexpr char PRODUCT_NAME[] = "Durmaven ";
constexpr auto QUIT_QUESTION = in_color<5>("Are you sure you want to quit? ");

// An action of a menu, shown on the terminal.
void run_on_screen(Program& program, Action action) {
  TerminalSendView view;
  run_action(program, action, view);
}

bool expert(const Program& program) {
  return (program.settings.flags & SET_EXPERT) != 0;
}

void show_screen(const Program& program, Menu menu) {
  show_menu(program.screens, gfiles_dir(program), section_of(menu));
}

void show_screen_unless_expert(const Program& program, Menu menu) {
  show_menu_unless_expert(program.screens, gfiles_dir(program), expert(program), section_of(menu));
}

void write_prompt(const std::string& prompt) {
  terminal.write_centered(prompt.c_str());
}

// A prompt that names the own node and the network in use.
void write_network_prompt(const CurrentNetwork& net, int16_t text) {
  const std::string name = net.name();
  const unsigned own_node = net.record.own_node;
  write_prompt(format_text(string_file.text(text).c_str(), {own_node, name.c_str()}, MAX_PROMPT));
}

void write_main_prompt(const Program& program) {
  const CurrentNetwork& net = program.current_network;
  if (net.record.type == NET_TYPE_WWIV) {
    write_network_prompt(net, TEXT_MAIN_PROMPT);
    return;
  }
  const std::string name = net.name();
  write_prompt(
      format_text(string_file.text(TEXT_OTHER_MAIN_PROMPT).c_str(), {name.c_str()}, MAX_PROMPT));
}

// The prompt of a menu without a network in it, written as it stands.
void write_plain_prompt(int16_t text) {
  terminal.write_centered(string_file.text(text).c_str());
}

using PromptWriter = void (*)(const Program&);

// One pass's start: the help context, a line end, the prompt; then the key.
// Nothing once the keys have ended, also at a question of the last pass's
// operation: nothing more is written then.
std::optional<uint8_t> next_key(Program& program, Menu menu, PromptWriter write, const char* keys) {
  if (keyboard::keys_end()) return std::nullopt;
  program.screens.help_context = section_of(menu);
  terminal.new_lines(1);
  write(program);
  return choose_key(keys);
}

void write_gc_prompt(const Program& program) {
  write_network_prompt(program.current_network, TEXT_GC_PROMPT);
}
void write_nc_prompt(const Program& program) {
  write_network_prompt(program.current_network, TEXT_NC_PROMPT);
}
void write_sc_prompt(const Program& program) {
  write_network_prompt(program.current_network, TEXT_SC_PROMPT);
}
void write_info_prompt(const Program&) {
  write_plain_prompt(TEXT_INFO_PROMPT);
}
void write_options_prompt(const Program&) {
  write_plain_prompt(TEXT_OPTIONS_PROMPT);
}

// What a key that every menu has did: it was none of them, or the menu goes
// on after it, or the menu ends with the run.
struct CommonKey {
  bool taken = false;
  std::optional<MenuEnd> end;
};

// Escape, + and - act alike in every menu that has them (the information
// and options menus have Escape only).
CommonKey common_key(Program& program, uint8_t key, bool blank_before_quit) {
  switch (key) {
    case ESCAPE:
      if (blank_before_quit) terminal.new_lines(1);
      return {true, confirm_quit()};
    case '+':
      run_on_screen(program, Action::next_net);
      return {true, {}};
    case '-':
      run_on_screen(program, Action::prev_net);
      return {true, {}};
    default:
      return {};
  }
}

void show_screen_again(const Program& program, Menu menu) {
  terminal.new_lines(1);
  show_screen(program, menu);
}

// Back from a sub-menu, the main menu's screen comes again; any other end of
// the sub-menu ends the main menu too.
std::optional<MenuEnd> back_in_main_menu(const Program& program, MenuEnd sub_menu) {
  if (sub_menu != MenuEnd::back) return sub_menu;
  show_screen_unless_expert(program, Menu::main);
  return std::nullopt;
}

}  // namespace

MenuEnd main_menu(Program& program) {
  show_screen_unless_expert(program, Menu::main);
  for (;;) {
    const std::optional<uint8_t> key = next_key(program, Menu::main, write_main_prompt, MAIN_KEYS);
    if (!key) return MenuEnd::keys_ended;
    const CommonKey common = common_key(program, *key, true);
    if (common.end) return *common.end;
    if (common.taken) continue;
    switch (*key) {
      case 'Q':
        if (const std::optional<MenuEnd> end = confirm_quit()) return *end;
        break;
      case '?':
        show_screen_again(program, Menu::main);
        break;
      case 'G':
        if (const auto end = back_in_main_menu(program, gc_menu(program))) return *end;
        break;
      case 'N':
        if (const auto end = back_in_main_menu(program, nc_menu(program))) return *end;
        break;
      case 'S':
        if (const auto end = back_in_main_menu(program, sc_menu(program))) return *end;
        break;
      case 'R':
        if (const auto end = back_in_main_menu(program, info_menu(program))) return *end;
        break;
      case 'O':
        if (const auto end = back_in_main_menu(program, options_menu(program))) return *end;
        break;
      case 'I':
        show_network_info(program.current_network, files_check_text(program));
        break;
      case 'P':
        show_program_info();
        break;
      default:  // A: taken, echoed, and nothing more
        break;
    }
  }
}

// P, G, N and S are taken for the group coordinator's tools: echoed, nothing more.
MenuEnd gc_menu(Program& program) {
  if (!require_role(program, Role::gc)) return MenuEnd::back;
  show_screen_unless_expert(program, Menu::gc);
  for (;;) {
    const std::optional<uint8_t> key = next_key(program, Menu::gc, write_gc_prompt, GC_KEYS);
    if (!key) return MenuEnd::keys_ended;
    const CommonKey common = common_key(program, *key, true);
    if (common.end) return *common.end;
    if (common.taken) continue;
    if (*key == 'Q') return MenuEnd::back;
    if (*key == '?') show_screen_again(program, Menu::gc);
  }
}

// The sends test the NC role again themselves: the network may have changed.
MenuEnd nc_menu(Program& program) {
  if (!require_role(program, Role::nc)) return MenuEnd::back;
  show_screen_unless_expert(program, Menu::nc);
  for (;;) {
    const std::optional<uint8_t> key = next_key(program, Menu::nc, write_nc_prompt, NC_KEYS);
    if (!key) return MenuEnd::keys_ended;
    const CommonKey common = common_key(program, *key, false);
    if (common.end) return *common.end;
    if (common.taken) continue;
    switch (*key) {
      case 'Q':
        return MenuEnd::back;
      case '?':
        show_screen_again(program, Menu::nc);
        break;
      case 'F':
        run_on_screen(program, Action::send_full);
        break;
      case 'S':
        run_on_screen(program, Action::send_fback);
        break;
      default:
        break;
    }
  }
}

// The screen comes first, then the test of the network type, which neither
// the refusal's pause nor expert mode follows.
MenuEnd sc_menu(Program& program) {
  show_screen_unless_expert(program, Menu::sc);
  if (program.current_network.record.type != NET_TYPE_WWIV) {
    terminal.new_lines(1);
    terminal.write_centered(refusal_in_color(WWIV_ONLY).c_str());
    terminal.new_lines(1);
    return MenuEnd::back;
  }
  for (;;) {
    const std::optional<uint8_t> key = next_key(program, Menu::sc, write_sc_prompt, SC_KEYS);
    if (!key) return MenuEnd::keys_ended;
    const CommonKey common = common_key(program, *key, false);
    if (common.end) return *common.end;
    if (common.taken) continue;
    switch (*key) {
      case 'Q':
        return MenuEnd::back;
      case '?':
        terminal.new_lines(1);
        show_screen_again(program, Menu::sc);
        break;
      case 'P':
        run_on_screen(program, Action::ping);
        break;
      case 'S':
        run_on_screen(program, Action::send_subs);
        break;
      default:
        break;
    }
  }
}

MenuEnd info_menu(Program& program) {
  show_screen_unless_expert(program, Menu::info);
  for (;;) {
    const std::optional<uint8_t> key = next_key(program, Menu::info, write_info_prompt, INFO_KEYS);
    if (!key) return MenuEnd::keys_ended;
    const CommonKey common = common_key(program, *key, true);
    if (common.end) return *common.end;
    if (common.taken) continue;
    if (*key == 'Q') {
      return MenuEnd::back;
    } else if (*key == '?') {
      show_screen_again(program, Menu::info);
    } else if (*key == 'V') {
      show_version();
    }
  }
}

MenuEnd options_menu(Program& program) {
  show_screen_unless_expert(program, Menu::options);
  for (;;) {
    const std::optional<uint8_t> key =
        next_key(program, Menu::options, write_options_prompt, OPTIONS_KEYS);
    if (!key) return MenuEnd::keys_ended;
    const CommonKey common = common_key(program, *key, true);
    if (common.end) return *common.end;
    if (common.taken) continue;
    switch (*key) {
      case 'Q':
        return MenuEnd::back;
      case '?':
        show_screen_again(program, Menu::options);
        break;
      case 'O':
        if (!options_screen(program.settings, program.user_record)) return MenuEnd::keys_ended;
        show_screen_unless_expert(program, Menu::options);
        break;
      case 'C':
        if (!color_editor(program.settings, program.user_record)) return MenuEnd::keys_ended;
        show_screen_unless_expert(program, Menu::options);
        break;
      default:
        break;
    }
  }
}

void show_program_info() {
  terminal.new_lines(1);
  terminal.write_centered(
      format_text(PROGRAM_INFO_FORMAT, {VERSION_TEXT.data(), BUILD_STAMP}).c_str());
  terminal.new_lines(1);
  terminal.new_lines(1);
  for (int16_t n = TEXT_FIRST_PROGRAM_INFO; n <= TEXT_LAST_PROGRAM_INFO; ++n) {
    if (n == TEXT_FIRST_PROGRAM_INFO_GROUP_2) terminal.new_lines(1);
    terminal.write_centered(string_file.text(n).c_str());
    terminal.new_lines(1);
  }
  terminal.new_lines(1);
}

void show_version() {
  terminal.new_lines(1);
  terminal.write_text(PRODUCT_NAME);
  terminal.write_text(VERSION_TEXT.data());
  terminal.new_lines(1);
  terminal.new_lines(1);
}

std::optional<MenuEnd> confirm_quit() {
  terminal.new_lines(1);
  terminal.write_text(QUIT_QUESTION.data());
  switch (confirm_default_no()) {
    case Answer::yes:
      return MenuEnd::quit;
    case Answer::keys_ended:
      return MenuEnd::keys_ended;
    case Answer::no:
      break;
  }
  return std::nullopt;
}

}  // namespace app
