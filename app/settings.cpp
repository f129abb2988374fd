// CONFIG.KEL: kel's own settings record, read at start-up, converted from the
// older 1024-byte layout, and replaced whole at every end of the program.

#include "app/settings.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "app/program.h"
#include "platform/display.h"
#include "resources/string_file.h"
#include "resources/text_numbers.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"

namespace app {

using records::DEFAULT_COLORS;
using records::DEFAULT_MONO_COLORS;
using records::OLD_SETTINGS_SIZE;
using records::RecordFile;
using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_FBACK_WITH_SUBS;
using records::SET_SEND_SSM;
using records::Settings;
using records::SETTINGS_FLAGS_OFFSET;
using records::SETTINGS_STAMP;
using resources::string_file;
using resources::TEXT_FAREWELL;
using term::CURSOR_NORMAL;
using term::set_cursor_shape;
using term::terminal;

namespace {

// The older layout kept three 16-bit switches where the flags word now is;
// a switch is on only when it holds exactly 1.
constexpr std::size_t OLD_EXPERT_OFFSET = SETTINGS_FLAGS_OFFSET;
constexpr std::size_t OLD_FBACK_WITH_SUBS_OFFSET = 874;
constexpr std::size_t OLD_FBACK_ON_UPDATE_OFFSET = 876;
constexpr std::size_t CLEARED_FROM = 874;
constexpr std::size_t CLEARED_TO = 913;
static_assert(offsetof(Settings, flags) == OLD_EXPERT_OFFSET);

bool old_switch_on(const uint8_t* old_record, std::size_t offset) {
  return old_record[offset] == 1 && old_record[offset + 1] == 0;
}

void convert_old_layout(RecordFile<Settings>& settings_file, Settings& settings) {
  display::console_write("\nUpdating config.kel file\n");
  uint8_t old_record[OLD_SETTINGS_SIZE] = {};
  settings_file.read_at(0, old_record, sizeof old_record);
  set_default_settings(settings);
  if (old_switch_on(old_record, OLD_EXPERT_OFFSET)) settings.flags |= SET_EXPERT;
  if (old_switch_on(old_record, OLD_FBACK_WITH_SUBS_OFFSET)) settings.flags |= SET_FBACK_WITH_SUBS;
  if (old_switch_on(old_record, OLD_FBACK_ON_UPDATE_OFFSET)) settings.flags |= SET_FBACK_ON_UPDATE;
  auto* bytes = reinterpret_cast<uint8_t*>(&settings);
  std::memset(bytes + CLEARED_FROM, 0, CLEARED_TO - CLEARED_FROM + 1);
}

constexpr std::string_view SETTINGS_TEMP_STEM = "kel-config";

// What the file holds past the record, which a longer file keeps.
std::optional<std::string> bytes_past_record(dos::File& file) {
  const long length = file.length();
  if (length < 0) return std::nullopt;
  const long past = length - static_cast<long>(sizeof(Settings));
  if (past <= 0) return std::string();
  std::string tail(static_cast<std::size_t>(past), '\0');
  if (file.read_at(sizeof(Settings), tail.data(), tail.size()) != past) return std::nullopt;
  return tail;
}

// A short write is carried on; only a write that puts nothing down gives up.
bool write_all(dos::File& file, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    const long n = file.write(bytes + done, size - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool write_synced(const Settings& settings, const std::string& temp, const std::string& tail) {
  dos::File out;
  if (!out.open_host(temp, dos::OpenMode::create_exclusive)) return false;
  return write_all(out, &settings, sizeof settings) && write_all(out, tail.data(), tail.size()) &&
         out.sync();
}

// The new file is written whole under a temporary name beside the old one,
// put on the disk, and renamed over it: after a power failure CONFIG.KEL holds
// the old settings or the new, never a mix. A write that fails leaves the old
// file as it was.
void store_settings(RecordFile<Settings>& settings_file, const Settings& settings) {
  if (!settings_file.is_open()) return;
  dos::File& file = settings_file.file();
  const std::string target = file.host_path();
  const std::string temp = dos::temp_path_beside(target, SETTINGS_TEMP_STEM);
  const std::optional<std::string> tail = bytes_past_record(file);
  // Windows renames over no file that is open.
  file.close();
  dos::remove_left_temp_files(dos::host_directory(target), SETTINGS_TEMP_STEM);
  // Nobody else writes under this process's own name.
  dos::remove_host_file(temp);
  if (!tail || !write_synced(settings, temp, *tail) || !dos::replace_file(temp, target)) {
    dos::remove_host_file(temp);
    display::console_write("kel: cannot write CONFIG.KEL\n");
  }
}

}  // namespace

void set_default_settings(Settings& settings) {
  settings.flags = SET_SEND_SSM | SET_FBACK_ON_UPDATE;
  settings.stamp = SETTINGS_STAMP;
  std::memcpy(settings.colors, DEFAULT_COLORS.data(), sizeof settings.colors);
  std::memcpy(settings.mono_colors, DEFAULT_MONO_COLORS.data(), sizeof settings.mono_colors);
}

void load_settings(RecordFile<Settings>& settings_file, Settings& settings,
                   std::string_view data_dir) {
  // A settings file that can be neither opened nor made leaves the defaults
  // for this run, and nothing is written at exit.
  if (!settings_file.open(data_dir, "CONFIG.KEL", dos::OpenMode::read_write_create)) {
    set_default_settings(settings);
    return;
  }
  const long got = settings_file.read_at(0, &settings, sizeof settings);
  if (got <= 0) {
    set_default_settings(settings);
  } else if (settings.stamp == 0) {
    convert_old_layout(settings_file, settings);
  } else if (settings.stamp != SETTINGS_STAMP) {
    settings.stamp = SETTINGS_STAMP;
  }
}

void save_settings_at_end(Program& program) {
  terminal.new_lines(1);
  store_settings(program.settings_file, program.settings);
  terminal.new_lines(1);
  terminal.write_centered(string_file.text(TEXT_FAREWELL).c_str());
  terminal.new_lines(1);
  set_cursor_shape(CURSOR_NORMAL);
  terminal.select_color(0);
}

}  // namespace app
