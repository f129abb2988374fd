#pragma once
// The sectioned screen files MENUS.KEL and HELP.KEL: indexed once at start-up,
// a section shown by reopening its file at the section's offset.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace resources {

constexpr int SECTION_COUNT = 30;
constexpr char SECTION_MARK = '`';
constexpr char SECTION_END = 0x1A;

using SectionIndex = std::array<int32_t, SECTION_COUNT>;

// The indexes of MENUS.KEL and HELP.KEL, built at start-up, and the menu in
// use, whose help page the help key shows.
struct ScreenFiles {
  SectionIndex menus{};
  SectionIndex help{};
  int16_t help_context = 0;
};

// The section offsets of a whole screen file held in memory; a section
// without a header keeps offset 0.
void index_sections(const uint8_t* data, std::size_t size, SectionIndex& index);
// Whether the index of a screen file was built; when it was not, the index
// is all zero.
enum class SectionIndexResult { built, not_found, out_of_memory };
// Indexes the file of the gfiles directory; not_found when it cannot be
// opened, out_of_memory when there is no memory to hold it whole.
SectionIndexResult build_section_index(std::string_view gfiles_dir, const char* file_name,
                                       SectionIndex& index);
void show_section(const char* path, const SectionIndex& index, int16_t n);
// Section n of MENUS.KEL in the gfiles directory.
void show_menu(const ScreenFiles& screens, std::string_view gfiles_dir, int16_t n);
// One blank line in expert mode instead of the menu screen.
void show_menu_unless_expert(const ScreenFiles& screens, std::string_view gfiles_dir, bool expert,
                             int16_t n);
// The help page of the screens' help context, then a pause.
void show_help_screen(const ScreenFiles& screens, std::string_view gfiles_dir);

}  // namespace resources
