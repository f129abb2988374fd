#pragma once
// The entry of kel: start-up order, command line, batch run or banner and menu.

// In colour 0, the version that the build gives (the project's one place of it).
constexpr char VERSION_TEXT[] = "\0030v" KEL_VERSION;
constexpr char SWITCH_CHARACTERS[] = "/\\+-#";
extern const char BUILD_STAMP[];

// True when an argument after the program name is a switch for `letter`.
bool scan_switch(int argc, const char* const* argv, char letter);
// The terminal's hooks into the program: the help key's page of the menu in
// use, and the words of a yes and a no answer from the string file.
void install_program_hooks();
[[noreturn]] void kel_main(int argc, const char* const* argv);
