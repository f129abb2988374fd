#pragma once
// The entry of kel: start-up order, command line, batch run or banner and menu.

constexpr char VERSION_TEXT[] = "\0030v0.65";
constexpr char SWITCH_CHARACTERS[] = "/\\+-#";
extern const char BUILD_STAMP[];

// True when an argument after the program name is a switch for `letter`.
bool scan_switch(int argc, const char* const* argv, char letter);
[[noreturn]] void kel_main(int argc, const char* const* argv);
