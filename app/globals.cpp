// The records that live for the whole run. The string file comes before the
// terminal: objects are destroyed in the reverse order, and the terminal may
// still write a text of the string file while it goes.

#include "app/bbs_config.h"
#include "app/settings.h"
#include "resources/string_file.h"
#include "terminal/terminal.h"

StringFile string_file;
Terminal terminal;

BbsConfig bbs_config{};
UserRecord user_record{};
Settings settings{};
dos::File settings_file;
