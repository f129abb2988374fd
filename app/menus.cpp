// The quit question, and a main menu that answers only the quit keys.

#include "app/menus.h"

#include <cstdlib>
#include <string>

#include "app/bbs_config.h"
#include "app/network.h"
#include "app/settings.h"
#include "resources/screens.h"
#include "resources/string_file.h"
#include "resources/text_format.h"
#include "resources/text_numbers.h"
#include "terminal/control_chars.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"

namespace {

constexpr int16_t MAIN_MENU = 0;
constexpr std::size_t MAX_PROMPT = 199;

void write_main_prompt() {
  const std::string name = current_network.name();
  std::string prompt;
  if (current_network.record.type == NET_TYPE_WWIV) {
    const unsigned own_node = current_network.record.own_node;
    prompt = format_text(string_file.text(TEXT_MAIN_PROMPT), {own_node, name.c_str()}, MAX_PROMPT);
  } else {
    prompt = format_text(string_file.text(TEXT_OTHER_MAIN_PROMPT), {name.c_str()}, MAX_PROMPT);
  }
  terminal.write_centered(prompt.c_str());
  current_network.own_node = current_network.record.own_node;
}

}  // namespace

// TEMPORARY: stands in for the main menu with its sub-menus until they are
// built; it shows the main menu screen and takes only Escape and Q.
void main_menu() {
  show_menu_unless_expert(gfiles_dir(), (settings.flags & SET_EXPERT) != 0, MAIN_MENU);
  for (;;) {
    help_context = MAIN_MENU;
    terminal.new_lines(1);
    write_main_prompt();
    if (choose_key("Q\033") == ESCAPE) terminal.new_lines(1);
    confirm_quit(0);
  }
}

void confirm_quit(int exit_code) {
  terminal.new_lines(1);
  terminal.write_text("\0035Are you sure you want to quit? \0030");
  if (ask_no() == 0) std::exit(exit_code);
}
