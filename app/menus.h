#pragma once
// The main menu and its sub-menus: each a loop that sets the help context,
// writes its prompt, waits for one of its keys and acts on it.

struct Program;

// The main loop; the program ends through the quit question.
[[noreturn]] void main_menu(Program& program);
// The sub-menus return to the main menu on Q, or at once when their entry
// test refuses.
void gc_menu(Program& program);
void nc_menu(Program& program);
void sc_menu(Program& program);
void info_menu(Program& program);
void options_menu(Program& program);
// The main menu's P: version, build date and what the program is for.
void show_program_info();
// The information menu's V.
void show_version();
// Asks whether to quit; ends the program with exit_code on yes, returns on no.
void confirm_quit(int exit_code);
