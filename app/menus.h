#pragma once
// The main menu and its sub-menus.

[[noreturn]] void main_menu();
// Asks whether to quit; ends the program with exit_code on yes, returns on no.
void confirm_quit(int exit_code);
