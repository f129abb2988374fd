// Placeholders until the start-up and network selection land; the file goes away then.
#include <cstdlib>
#include "app/bbs_config.h"
#include "app/entry.h"
#include "app/menus.h"
#include "app/network.h"
#include "app/settings.h"
#include "resources/string_file.h"
#include "terminal/terminal.h"
// These globals are defined here once for the headers' declarations; a second definition elsewhere
// would fail at link time.
StringFile string_file;
Terminal terminal;
BbsConfig bbs_config{};
UserRecord user_record{};
Settings settings{};
dos::File settings_file;
// Joined from two literals when this file is compiled, so the stamp stays the same until this file
// itself is compiled again.
const char BUILD_STAMP[] = __DATE__ ", " __TIME__;
// The size is ignored: the text runs to its NUL, so `f` must be terminated.
std::string field_text(const char* f, std::size_t) { return f; }
std::string gfiles_dir() { return {}; }
std::string data_dir() { return {}; }
void load_configuration() {}
int read_user_record(int, UserRecord&) { return 1; }
void load_settings() {}
void set_default_settings() {}
void save_settings_at_exit() {}
void load_colors() {}
// std::exit runs the atexit handlers and does not return to the caller.
void main_menu() { std::exit(0); }
void confirm_quit(int) {}
bool scan_switch(int, const char* const*, char) { return false; }
void kel_main(int, const char* const*) { std::exit(0); }
