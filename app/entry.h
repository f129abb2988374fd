#pragma once
// The entry of kel: start-up order, command line, batch run or banner and menu.

#include "app/run_end.h"
#include "terminal/control_chars.h"

namespace app {

struct Program;

// In colour 0, the version that the build gives (the project's one place of it).
constexpr auto VERSION_TEXT = term::in_color<0, term::AfterText::same>("v" KEL_VERSION);
constexpr char SWITCH_CHARACTERS[] = "/\\+-#";
extern const char BUILD_STAMP[];

// True when an argument after the program name is a switch for `letter`.
bool scan_switch(int argc, const char* const* argv, char letter);
// The terminal's hooks into the program: the help key's page of the menu in
// use, and the words of a yes and a no answer from the string file.
void install_program_hooks(Program& program);
// The whole run of kel, its end included: the exit code for main to return.
int kel_main(Program& program, int argc, const char* const* argv);
// The run up to its end: loading, the network from the environment and the
// command line, then /?, a batch run or the banner and the main menu.
RunEnd run_kel(Program& program, int argc, const char* const* argv);

}  // namespace app
