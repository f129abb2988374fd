// The program's state, which lives for the whole run. The string file and
// the terminal belong to their own libraries.

#include "app/bbs_config.h"
#include "app/network.h"
#include "app/settings.h"

BbsConfig bbs_config{};
UserRecord user_record{};
Settings settings{};
RecordFile<Settings> settings_file;
CurrentNetwork current_network;
// Never destroyed: freeing a node list of megabytes at exit costs more than
// the end of the process, which takes the memory back anyway.
NodeListCache& node_lists = *new NodeListCache;
