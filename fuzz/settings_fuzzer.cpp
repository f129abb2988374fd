// CONFIG.KEL loading and conversion: the input is the whole file. The record
// that comes out always carries the current stamp; a current file is taken
// as read, an older one is converted (its three switches on top of the
// defaults, the switch bytes cleared, the rest carried), and the end of the
// run writes the record whole at the start of the file.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "app/program.h"
#include "app/settings.h"
#include "app/startup.h"
#include "fuzz/fuzz_support.h"
#include "terminal/load_colors.h"
#include "terminal/terminal.h"

using app::load_settings;
using app::Program;
using app::save_settings_at_end;
using app::set_default_settings;
using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_FBACK_WITH_SUBS;
using records::SET_MONO;
using records::SET_OWN_COLORS;
using records::SET_SEND_SSM;
using records::Settings;
using records::SETTINGS_FLAGS_OFFSET;
using records::SETTINGS_SIZE;
using records::SETTINGS_STAMP;
using records::SETTINGS_STAMP_OFFSET;
using term::COLOR_SLOTS;
using term::load_colors;
using term::terminal;

namespace {

// Half-open range: 874 is the first cleared byte and 914 the first one kept, so 40 bytes must be
// zero. The old switch words at 874 and 876 lie inside it.
constexpr std::size_t CLEARED_FROM = 874;
constexpr std::size_t CLEARED_END = 914;
constexpr std::size_t COLORS_OFFSET = 1022;
constexpr uint16_t DEFAULT_FLAGS = SET_SEND_SSM | SET_FBACK_ON_UPDATE;

// Reads a word low byte first: bytes 34 12 (hex) give 0x1234. A word that does not fit wholly in
// the bytes counts as 0.
uint16_t word_in(std::string_view bytes, std::size_t offset) {
  if (offset + 2 > bytes.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

// The record as step 2 of loading reads it: the file's first bytes over zeros.
std::string read_record(std::string_view file) {
  std::string record(SETTINGS_SIZE, '\0');
  // A shorter file is taken whole here. The replace below swaps equal lengths, so the record stays
  // SETTINGS_SIZE bytes.
  file = file.substr(0, SETTINGS_SIZE);
  record.replace(0, file.size(), file);
  return record;
}

// The view aliases the live record and copies nothing, so a later change to the settings shows
// through it.
std::string_view bytes_of(const Settings& s) {
  return {reinterpret_cast<const char*>(&s), sizeof s};
}

// The local copy holds the loaded record, while program.settings is overwritten with fresh
// defaults to compare against.
void check_defaults(Program& program) {
  Settings defaults{};
  std::memcpy(&defaults, &program.settings, sizeof defaults);
  set_default_settings(program.settings);
  fuzz::check(bytes_of(defaults) == bytes_of(program.settings), "an empty file gives the defaults");
  // Comparing with constants as well catches a wrong default that loading and set_default_settings
  // share.
  fuzz::check(program.settings.flags == DEFAULT_FLAGS && program.settings.stamp == SETTINGS_STAMP,
              "the defaults have the default flags and the stamp");
}

void check_converted(Program& program, const std::string& record) {
  uint16_t flags = DEFAULT_FLAGS;
  // The old flags word is a plain switch: only the value 1 sets the bit, so 3 adds nothing.
  if (word_in(record, SETTINGS_FLAGS_OFFSET) == 1) flags |= SET_EXPERT;
  if (word_in(record, 874) == 1) flags |= SET_FBACK_WITH_SUBS;
  // The defaults already hold this bit, so a 0 at 876 does not turn it off.
  if (word_in(record, 876) == 1) flags |= SET_FBACK_ON_UPDATE;
  fuzz::check(program.settings.flags == flags,
              "an older file's switches come on top of the defaults");
  // This views program.settings itself, so every comparison through it must come before
  // set_default_settings overwrites the record.
  const std::string_view now = bytes_of(program.settings);
  fuzz::check(now.substr(0, SETTINGS_FLAGS_OFFSET) ==
                  std::string_view(record).substr(0, SETTINGS_FLAGS_OFFSET),
              "the bytes before the flags are carried through a conversion");
  fuzz::check(now.substr(CLEARED_FROM, CLEARED_END - CLEARED_FROM) ==
                  std::string(CLEARED_END - CLEARED_FROM, '\0'),
              "a conversion clears the old switches");
  fuzz::check(now.substr(CLEARED_END, COLORS_OFFSET - CLEARED_END) ==
                  std::string_view(record).substr(CLEARED_END, COLORS_OFFSET - CLEARED_END),
              "the reserved bytes are carried through a conversion");
  // Sets the converted record aside, because the default colours are obtained by overwriting
  // program.settings.
  Settings defaults{};
  std::memcpy(&defaults, &program.settings, sizeof defaults);
  set_default_settings(program.settings);
  fuzz::check(
      std::memcmp(defaults.colors, program.settings.colors, sizeof program.settings.colors) == 0 &&
          std::memcmp(defaults.mono_colors, program.settings.mono_colors,
                      sizeof program.settings.mono_colors) == 0,
      "a conversion gives the default colours");
  // Puts the converted record back. Without it the colour and save checks that follow would run on
  // plain defaults.
  std::memcpy(&program.settings, &defaults, sizeof program.settings);
}

void check_current(const Program& program, const std::string& record) {
  std::string expected = record;
  // The stamp is stored low byte first. A file with any other nonzero stamp also comes here, so
  // the expected record takes the current one.
  expected[SETTINGS_STAMP_OFFSET] = static_cast<char>(SETTINGS_STAMP & 0xFF);
  expected[SETTINGS_STAMP_OFFSET + 1] = static_cast<char>(SETTINGS_STAMP >> 8);
  fuzz::check(bytes_of(program.settings) == expected,
              "a current file is taken as read, stamp renewed");
}

// SET_OWN_COLORS picks both tables together, from the settings or from the user record, never one
// from each.
void check_colors(const Program& program) {
  const bool own = (program.settings.flags & SET_OWN_COLORS) != 0;
  const uint8_t* colors = own ? program.settings.colors : program.user_record.colors;
  const uint8_t* mono = own ? program.settings.mono_colors : program.user_record.mono_colors;
  for (std::size_t slot = 0; slot < COLOR_SLOTS; ++slot) {
    fuzz::check(
        terminal.color_table[slot] == colors[slot] && terminal.mono_table[slot] == mono[slot],
        "the colours in use are the chosen table's");
  }
  fuzz::check(terminal.use_mono == ((program.settings.flags & SET_MONO) != 0),
              "black and white is in use exactly when set");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::clear_work_dir();
  fuzz::start_quiet_screen();
  const std::string_view file(reinterpret_cast<const char*>(data), data == nullptr ? 0 : size);
  fuzz::write_file("data/config.kel", file);
  Program program;
  std::memset(&program.bbs_config, 0, sizeof program.bbs_config);
  // Copies five characters without a terminator; the memset above supplies the NUL.
  std::memcpy(program.bbs_config.data_dir, "data\\", 5);
  std::memset(&program.settings, 0, sizeof program.settings);

  load_settings(program.settings_file, program.settings, "data\\");
  fuzz::check(program.settings_file.is_open(), "CONFIG.KEL stays open");
  fuzz::check(program.settings.stamp == SETTINGS_STAMP, "the record carries the current stamp");
  const std::string record = read_record(file);
  // The empty file must be tested first, since its zero-filled record also has stamp 0 and would
  // pass for an older file. A file that ends before the stamp does count as older.
  if (file.empty()) {
    check_defaults(program);
  } else if (word_in(record, SETTINGS_STAMP_OFFSET) == 0) {
    check_converted(program, record);
  } else {
    check_current(program, record);
  }
  load_colors(program.settings, program.user_record);
  check_colors(program);

  // Copied before saving, so the file is compared with the record as it stood before the call.
  const Settings kept = program.settings;
  save_settings_at_end(program);
  fuzz::check(!program.settings_file.is_open(), "the end of the run closes CONFIG.KEL");
  const std::string written = fuzz::read_file("data/config.kel");
  // A 10-byte file grows to SETTINGS_SIZE, while a longer one keeps its length. Of the bytes
  // behind the record only their number is checked.
  fuzz::check(written.size() == std::max<std::size_t>(file.size(), SETTINGS_SIZE),
              "the record is written over the start of the file");
  fuzz::check(written.substr(0, SETTINGS_SIZE) == bytes_of(kept),
              "the end of the run writes the record whole");
  return 0;
}
