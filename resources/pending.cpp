// Placeholders until the resources land; the file goes away then.
#include "resources/screens.h"
#include "resources/string_file.h"
#include "resources/text_format.h"
StringFile::~StringFile() {}
int StringFile::open(int16_t, const char*, const char*) { return -1; }
// Gives an empty string, not null, so that a caller can build a std::string from it.
const char* StringFile::text(int16_t) { return ""; }
const char* StringFile::read_text(int16_t, int16_t) { return ""; }
// The format comes back as it stands: arguments and size limit are ignored. It must not be null,
// since a std::string is built from it.
std::string format_text(const char* f, std::initializer_list<FormatArg>, std::size_t) { return f; }
SectionIndex menu_index{};
SectionIndex help_index{};
int16_t help_context = 0;
int build_section_index(const char*, SectionIndex&) { return 1; }
void show_section(const char*, const SectionIndex&, int16_t) {}
void show_menu(int16_t) {}
void show_menu_unless_expert(int16_t) {}
void show_help_screen() {}
