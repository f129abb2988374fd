#pragma once
// The main menu and its sub-menus: each a loop that sets the help context,
// writes its prompt, waits for one of its keys and acts on it.

#include <optional>

namespace app {

struct Program;

// How a menu ended: back to the menu it was opened from (Q, or its entry
// test refused it), or the run ends: the quit question answered yes (exit
// code 0), or the keys have ended. Every menu returns the last two at once.
enum class MenuEnd { back, quit, keys_ended };

// The main loop; it returns only when the run ends.
MenuEnd main_menu(Program& program);
MenuEnd gc_menu(Program& program);
MenuEnd nc_menu(Program& program);
MenuEnd sc_menu(Program& program);
MenuEnd info_menu(Program& program);
MenuEnd options_menu(Program& program);
// The main menu's P: version, build date and what the program is for.
void show_program_info();
// The information menu's V.
void show_version();
// Asks whether to quit: MenuEnd::quit on yes, keys_ended when the keys have
// ended, nothing on no.
std::optional<MenuEnd> confirm_quit();

}  // namespace app
