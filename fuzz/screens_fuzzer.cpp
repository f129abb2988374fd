// MENUS.KEL and HELP.KEL: the input gives up to fifteen keys pressed while a
// screen is shown, the help context, and the screen file (used as both
// files). The section index found in memory and from the file agree and
// point into the file just behind a header line; every menu section and the
// help page are then shown, with the keys pressed meanwhile.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "resources/screens.h"
#include "terminal/terminal.h"

using resources::build_section_index;
using resources::index_sections;
using resources::ScreenFiles;
using resources::SECTION_COUNT;
using resources::SectionIndex;
using resources::SectionIndexResult;
using resources::show_help_screen;
using resources::show_menu;
using term::Terminal;
using term::terminal;

namespace {

constexpr std::size_t MAX_KEYS = 15;

// An extended key is two bytes: a 0 with nothing behind it would be a wait
// for a key that never comes.
std::string pressed_keys(fuzz::InputParts& parts) {
  std::string keys;
  const std::size_t count = parts.byte() % (MAX_KEYS + 1);
  for (std::size_t i = 0; i < count; ++i) keys += static_cast<char>(parts.byte());
  while (!keys.empty() && keys.back() == '\0') keys.pop_back();
  return keys;
}

void check_index(const SectionIndex& index, std::string_view file) {
  for (const int32_t offset : index) {
    fuzz::check(offset >= 0 && static_cast<std::size_t>(offset) <= file.size(),
                "a section starts inside its file");
    if (offset == 0 || static_cast<std::size_t>(offset) == file.size()) continue;
    fuzz::check(file[static_cast<std::size_t>(offset) - 1] == '\n',
                "a section starts behind its header line");
  }
}

void start_screen(const std::string& keys) {
  display::start_memory();
  terminal = Terminal();
  Terminal::color_code_pending = false;
  terminal.select_color(0);
  keyboard::script(keys, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::clear_work_dir();
  fuzz::InputParts parts(data, size);
  const std::string keys = pressed_keys(parts);
  ScreenFiles screens;
  screens.help_context = static_cast<int16_t>(static_cast<int8_t>(parts.byte()));
  const std::string_view file = parts.rest();

  SectionIndex in_memory{};
  index_sections(reinterpret_cast<const uint8_t*>(file.data()), file.size(), in_memory);
  check_index(in_memory, file);

  fuzz::write_file("gfiles/menus.kel", file);
  fuzz::write_file("gfiles/HELP.KEL", file);
  const std::string gfiles = fuzz::work_dir() + "gfiles/";
  fuzz::check(
      build_section_index(gfiles, "MENUS.KEL", screens.menus) == SectionIndexResult::built &&
          build_section_index(gfiles, "HELP.KEL", screens.help) == SectionIndexResult::built,
      "screen files that are there are indexed");
  fuzz::check(screens.menus == in_memory && screens.help == in_memory,
              "the file's index is the one found in memory");

  start_screen(keys);
  for (int16_t n = -1; n <= SECTION_COUNT; ++n) {
    show_menu(screens, gfiles, n);
    fuzz::check_cursor_on_screen();
  }
  show_help_screen(screens, gfiles);
  fuzz::check_cursor_on_screen();
  display::take_console_output();
  display::take_transcript();
  return 0;
}
