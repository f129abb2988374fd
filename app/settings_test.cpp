// CONFIG.KEL: defaults, conversion of the older layout, re-stamping, the
// whole record written back at exit, and the colours given to the terminal.

#include "app/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/startup.h"
#include "platform/display.h"
#include "platform/dos_file.h"
#include "terminal/load_colors.h"
#include "terminal/terminal.h"
#include "testing/bbs_fixture.h"
#include "testing/le_bytes.h"
#include "testing/program_in_data_dir.h"
#include "testing/settings_bytes.h"

namespace app {

using records::DEFAULT_COLORS;
using records::OLD_SETTINGS_SIZE;
using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_MONO;
using records::SET_OWN_COLORS;
using records::SET_SEND_SSM;
using records::Settings;
using records::SETTINGS_FLAGS_OFFSET;
using records::SETTINGS_SIZE;
using records::SETTINGS_STAMP;
using records::SETTINGS_STAMP_OFFSET;
using term::load_colors;
using term::terminal;

namespace {

using fixture::u16_at;

using fixture::DEFAULT_COLORS;
// The inner DEFAULT_COLORS hides the one of records for the rest of this namespace, so both
// expected tables come from the fixture.
constexpr auto DEFAULT_MONO = fixture::DEFAULT_MONO_COLORS;

// Stores the low byte first, as the record does: 53 becomes 0x35, 0x00. `at` throws if either byte
// falls outside the vector, so the buffer must already have its full size.
void put_u16(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value & 0xFF);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

// A full-length record whose filler bytes are 0x11 rather than zero. A stored file that mixed this
// record with other content, or lost part of it, would then compare unequal.
std::string record_with(uint16_t flags, uint16_t stamp) {
  std::string bytes(SETTINGS_SIZE, '\x11');
  bytes[SETTINGS_FLAGS_OFFSET] = static_cast<char>(flags & 0xFF);
  bytes[SETTINGS_FLAGS_OFFSET + 1] = static_cast<char>(flags >> 8);
  bytes[SETTINGS_STAMP_OFFSET] = static_cast<char>(stamp & 0xFF);
  bytes[SETTINGS_STAMP_OFFSET + 1] = static_cast<char>(stamp >> 8);
  return bytes;
}

// The data directory of a temporary BBS, with the globals reset as at start-up.
class SettingsFile : public fixture::ProgramInDataDir {
 protected:
  void TearDown() override {
    // The hook is global and the lambda of run_with_writes refers to that method's locals.
    // Clearing it before the base class tears down keeps it from outliving a test that ended
    // early.
    dos::set_write_hook(nullptr);
    ProgramInDataDir::TearDown();
  }

  void write(const std::vector<uint8_t>& bytes) const {
    // A failed ASSERT leaves only this helper; the calling test still goes on, with the failure
    // recorded.
    ASSERT_TRUE(fixture::write_file(path(), bytes));
  }
  // What a run leaves in the file: loaded, then stored at its end.
  std::string load_and_save() {
    load_settings(program_.settings_file, program_.settings, data_dir(program_));
    save_settings_at_end(program_);
    // A missing file reads as "" here, the same as an empty one.
    return fixture::read_file(path()).value_or("");
  }
  // Loads, changes a flag, and stores at exit while the writes into the file
  // come out as `plan` says, call by call (then they go through).
  void run_with_writes(const std::vector<long>& plan) {
    load_settings(program_.settings_file, program_.settings, data_dir(program_));
    // Drops what loading said, such as the line about updating an older file, so that the caller
    // sees only what storing says.
    display::take_console_output();
    // Flipping the bit, not setting it, makes the new record differ from the loaded one whatever
    // the file held.
    program_.settings.flags ^= SET_MONO;
    std::size_t call = 0;
    // The returned number stands for the result of one write: -1 a failure, 0 nothing written,
    // less than `count` a short write. With {900, -1} the first call takes 900 bytes and the
    // second fails; once the plan is used up, each call reports its full count.
    dos::set_write_hook([&](const std::string&, std::size_t count) -> long {
      return call < plan.size() ? plan[call++] : static_cast<long>(count);
    });
    save_settings_at_end(program_);
    dos::set_write_hook(nullptr);
  }
};

TEST_F(SettingsFile, NewFileGetsDefaultsAndIsWrittenWholeAtExit) {
  // The case without a file comes first, before any run has stored one. SetUp is called again for
  // each case, since the framework calls it only once per test.
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "empty file" : "no file");
    SetUp();
    if (exists) write({});
    const std::string stored = load_and_save();
    std::string expected(SETTINGS_SIZE, '\0');
    // 0x24 is SET_SEND_SSM together with SET_FBACK_ON_UPDATE; the high byte of the flags stays
    // zero. The colours follow at 1022 and the mono colours at 1032, ten bytes each.
    expected[SETTINGS_FLAGS_OFFSET] = 0x24;
    std::memcpy(&expected[1022], DEFAULT_COLORS.data(), 10);
    std::memcpy(&expected[1032], DEFAULT_MONO.data(), 10);
    // Written as a number, not as SETTINGS_STAMP, so that changing the constant makes this test
    // fail.
    expected[SETTINGS_STAMP_OFFSET] = 53;
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(display::take_console_output(), "");
    EXPECT_FALSE(program_.settings_file.is_open());
  }
}

// The older layout keeps three switches as 16-bit words, where the current one has bits in a
// single flags word. Each case stores the three words, loads, and checks both the flags in memory
// and the regions of the stored file.
TEST_F(SettingsFile, OlderLayoutIsConverted) {
  struct Case {
    uint16_t expert, fback_with_subs, fback_on_update;
    uint16_t flags;
  };
  // Every result starts from the default 0x24. An expert word of exactly 1 adds 0x01 and
  // fback_with_subs of exactly 1 adds 0x02, so {1, 1, 1} gives 0x27. The last case has 0x0101,
  // whose low byte alone would pass for 1: the whole word must be compared.
  const Case cases[] = {
      {1, 0, 1, 0x0025},  // FBACK_ON_UPDATE is a default already
      {2, 0, 0, 0x0024},  // only 1 switches on
      {0, 1, 0, 0x0026}, {1, 1, 1, 0x0027}, {0x0100, 0x0101, 0, 0x0024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.expert << "," << c.fback_with_subs << "," << c.fback_on_update);
    SetUp();
    std::vector<uint8_t> old(OLD_SETTINGS_SIZE);
    // The factor 7 is odd, so any 256 bytes in a row are all different (1, 8, 15, ...). A region
    // copied from a slightly wrong offset then shows up in the comparisons below.
    for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i * 7 + 1);
    put_u16(old, SETTINGS_FLAGS_OFFSET, c.expert);
    put_u16(old, 874, c.fback_with_subs);
    put_u16(old, 876, c.fback_on_update);
    write(old);

    load_settings(program_.settings_file, program_.settings, data_dir(program_));
    EXPECT_EQ(display::take_console_output(), "\nUpdating config.kel file\n");
    EXPECT_EQ(program_.settings.flags, c.flags);
    save_settings_at_end(program_);
    const std::string stored = fixture::read_file(path()).value_or("");
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(SETTINGS_SIZE));
    EXPECT_EQ(stored.substr(0, SETTINGS_FLAGS_OFFSET),
              std::string(old.begin(), old.begin() + SETTINGS_FLAGS_OFFSET));
    EXPECT_EQ(u16_at(stored, SETTINGS_FLAGS_OFFSET), c.flags);
    // Bytes 874 to 913, which include the two old switch words, are cleared; 914 to 1021 are
    // carried over as they were.
    EXPECT_EQ(stored.substr(874, 40), std::string(40, '\0'));
    EXPECT_EQ(stored.substr(914, 108), std::string(old.begin() + 914, old.begin() + 1022));
    EXPECT_EQ(stored.substr(1022, 10), std::string(DEFAULT_COLORS.begin(), DEFAULT_COLORS.end()));
    EXPECT_EQ(stored.substr(1032, 10), std::string(DEFAULT_MONO.begin(), DEFAULT_MONO.end()));
    EXPECT_EQ(u16_at(stored, SETTINGS_STAMP_OFFSET), SETTINGS_STAMP);

    // Empties the settings in memory, so that the second run can get its values only from the
    // converted file. That file now bears the current stamp, so it is not converted again and
    // nothing is printed.
    program_.settings = Settings{};
    EXPECT_EQ(load_and_save(), stored) << "a converted file stays as it is";
    EXPECT_EQ(display::take_console_output(), "");
  }
}

TEST_F(SettingsFile, OtherStampIsRestampedSilently) {
  std::vector<uint8_t> bytes(SETTINGS_SIZE);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 5);
  // A full-length record with another stamp is not treated as the older layout: its flags and
  // colours stay, and only the stamp goes from 52 to 53.
  put_u16(bytes, SETTINGS_STAMP_OFFSET, 52);
  write(bytes);
  const std::string stored = load_and_save();
  put_u16(bytes, SETTINGS_STAMP_OFFSET, 53);
  EXPECT_EQ(stored, std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(display::take_console_output(), "");
}

TEST_F(SettingsFile, ShortCurrentFileGrowsAndLongerFileKeepsItsTail) {
  // 1090 bytes still include the stamp, so the record counts as current. The 12 bytes missing from
  // 1102 are stored as zeros.
  std::vector<uint8_t> short_file(1090, 0x11);
  put_u16(short_file, SETTINGS_STAMP_OFFSET, SETTINGS_STAMP);
  write(short_file);
  std::string stored = load_and_save();
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(SETTINGS_SIZE));
  EXPECT_EQ(stored.substr(0, 1090), std::string(short_file.begin(), short_file.end()));
  EXPECT_EQ(stored.substr(1090), std::string(12, '\0'));

  SetUp();
  std::vector<uint8_t> long_file(SETTINGS_SIZE + 20, 0x22);
  put_u16(long_file, SETTINGS_STAMP_OFFSET, SETTINGS_STAMP);
  write(long_file);
  load_settings(program_.settings_file, program_.settings, data_dir(program_));
  // A changed flag proves that the record itself was stored anew, while the 20 bytes behind it
  // must come through unchanged.
  program_.settings.flags = SET_EXPERT;
  save_settings_at_end(program_);
  stored = fixture::read_file(path()).value_or("");
  ASSERT_EQ(stored.size(), long_file.size());
  EXPECT_EQ(u16_at(stored, SETTINGS_FLAGS_OFFSET), SET_EXPERT);
  EXPECT_EQ(stored.substr(SETTINGS_SIZE), std::string(20, '\x22'));
}

TEST_F(SettingsFile, ChangesInMemoryReachTheFileOnlyAtExit) {
  write({});
  load_settings(program_.settings_file, program_.settings, data_dir(program_));
  program_.settings.flags |= SET_MONO;
  program_.settings.colors[3] = 0x4E;
  // Loading an empty file sets the defaults in memory only; the file must still be empty here.
  EXPECT_EQ(fixture::read_file(path()), "");
  save_settings_at_end(program_);
  const std::string stored = fixture::read_file(path()).value_or("");
  // The default 0x24 with SET_MONO (0x10) added. Colour 3 lies at 1022 + 3 = 1025.
  EXPECT_EQ(u16_at(stored, SETTINGS_FLAGS_OFFSET), 0x0034);
  EXPECT_EQ(static_cast<uint8_t>(stored.at(1025)), 0x4E);
}

TEST_F(SettingsFile, UnopenableFileLeavesDefaultsAndWritesNothing) {
  const std::string missing = dir_.path() + "/no/such/dir/";
  // The copy brings no terminator, so it relies on zero bytes after it in the field.
  std::memcpy(program_.bbs_config.data_dir, missing.data(), missing.size());
  load_settings(program_.settings_file, program_.settings, data_dir(program_));
  EXPECT_FALSE(program_.settings_file.is_open());
  EXPECT_EQ(program_.settings.flags, SET_SEND_SSM | SET_FBACK_ON_UPDATE);
  EXPECT_EQ(program_.settings.stamp, SETTINGS_STAMP);
  // The end of the run also comes after a failed open, so it must cope with a settings file that
  // is not open.
  save_settings_at_end(program_);
  EXPECT_FALSE(fixture::read_file(dir_.path() + "/no/such/dir/config.kel").has_value());
}

TEST_F(SettingsFile, ExitHandlerWritesTheFarewellBlock) {
  write({});
  load_settings(program_.settings_file, program_.settings, data_dir(program_));
  // Starts from a slot other than 0, so that the return to slot 0 can be seen.
  terminal.select_color(5);
  save_settings_at_end(program_);
  // Two new lines around the stored record, the (empty) farewell text, a new
  // line; the colour back to slot 0 and the cursor shown.
  EXPECT_EQ(display::take_transcript().substr(0, 2), "\n\n");
  EXPECT_EQ(terminal.current_attribute, terminal.color_table[0]);
  EXPECT_TRUE(bios::screen().cursor_visible);
}

TEST(LoadColors, TakesTheTableThatTheFlagsChoose) {
  display::start_memory();
  Program program;
  set_default_settings(program.settings);
  // Every slot gets its own value, and the two tables differ, so a swapped table or a shifted
  // index is noticed.
  for (int i = 0; i < 10; ++i) {
    program.user_record.colors[i] = static_cast<uint8_t>(0x40 + i);
    program.user_record.mono_colors[i] = static_cast<uint8_t>(0x50 + i);
  }
  struct Case {
    uint16_t flags;
    bool own;
    bool use_mono;
  };
  // All four combinations: SET_OWN_COLORS chooses where both tables come from, the settings or the
  // user record, while SET_MONO only chooses which of the two is used. With SET_MONO alone, slot 4
  // gives 0x54 from the user's mono table.
  for (const Case& c : {Case{0, false, false}, Case{SET_OWN_COLORS, true, false},
                        Case{SET_MONO, false, true}, Case{SET_OWN_COLORS | SET_MONO, true, true}}) {
    SCOPED_TRACE(c.flags);
    program.settings.flags = c.flags;
    load_colors(program.settings, program.user_record);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(terminal.color_table[i],
                c.own ? program.settings.colors[i] : program.user_record.colors[i]);
      EXPECT_EQ(terminal.mono_table[i],
                c.own ? program.settings.mono_colors[i] : program.user_record.mono_colors[i]);
    }
    EXPECT_EQ(terminal.use_mono, c.use_mono);
    terminal.select_color(4);
    EXPECT_EQ(terminal.current_attribute,
              c.use_mono ? terminal.mono_table[4] : terminal.color_table[4]);
  }
}

// A write of CONFIG.KEL failing part-way at exit (a full disk): the file holds
// either what it held before or the whole new record, never a mix.
TEST_F(SettingsFile, FailedWriteAtExitLeavesTheOldOrTheWholeNewRecord) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nothing: no file
    std::vector<long> writes;
    bool new_record;  // else: what the file held before
  };
  const std::string current = record_with(SET_SEND_SSM, SETTINGS_STAMP);
  const std::string restamped = record_with(SET_SEND_SSM, 52);
  const std::string older(OLD_SETTINGS_SIZE, '\x01');
  const std::string cut_short = current.substr(0, 1100);
  // The plans fail at the first write or after a short one. {1024, 0} checks that a write of
  // nothing counts as a failure instead of being tried again without end; {100} checks that one
  // short write is followed by the rest of the record.
  const std::vector<Case> cases = {
      {"no file, short then failing", std::nullopt, {600, -1}, false},
      {"empty, failing at once", std::string(), {-1}, false},
      {"empty, short then nothing", std::string(), {1024, 0}, false},
      {"older layout, short then failing", older, {1024, -1}, false},
      {"record, short then failing", current, {900, -1}, false},
      {"restamped record, failing", restamped, {-1}, false},
      {"cut-short record, short then failing", cut_short, {1100, -1}, false},
      {"record, short once", current, {100}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Removes what an earlier case may have left, so that a case without `before` really starts
    // with no file.
    std::remove(path().c_str());
    if (c.before) {
      ASSERT_TRUE(fixture::write_file(path(), *c.before));
    }
    run_with_writes(c.writes);
    // "missing" tells a file that has vanished from one that is merely empty.
    const std::string stored = fixture::read_file(path()).value_or("missing");
    if (c.new_record) {
      EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(&program_.settings),
                                    sizeof program_.settings));
      EXPECT_EQ(display::take_console_output(), "");
    } else {
      // Where there was no file, loading has created an empty one, and that is what a failed store
      // must leave.
      EXPECT_EQ(stored, c.before.value_or(""));
      EXPECT_EQ(display::take_console_output(), "kel: cannot write CONFIG.KEL\n");
    }
  }
}

// CONFIG.KEL is replaced by a new file, never rewritten in place, so that a
// power failure cannot leave half of each; nothing is left beside it, and a
// temporary file that a killed run left is removed.
TEST_F(SettingsFile, StoringReplacesTheFileAndLeavesNoTemporaryFile) {
  write(std::vector<uint8_t>(SETTINGS_SIZE, 0));
  const std::string left = dir_.path() + "/kel-config-999999999.tmp";
  ASSERT_TRUE(fixture::write_file(left, "half"));
  // Windows replaces no file that another handle holds open.
  const auto identity = [&] {
    // The handle is local and closes on return, so it is not open while the settings are loaded
    // and stored.
    dos::File file;
    EXPECT_TRUE(file.open_host(path(), dos::OpenMode::read_only));
    return file.identity().value_or(dos::FileIdentity{});
  };
  const dos::FileIdentity before = identity();
  load_settings(program_.settings_file, program_.settings, data_dir(program_));
  display::take_console_output();
  program_.settings.flags |= SET_MONO;
  save_settings_at_end(program_);
  EXPECT_EQ(display::take_console_output(), "");
  // The new file is complete before it takes the old one's name. Both exist at the same time and
  // cannot share an inode, so an equal number would mean a rewrite in place.
  EXPECT_NE(identity().inode, before.inode);
  const std::string stored = fixture::read_file(path()).value_or("");
  EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(&program_.settings),
                                sizeof program_.settings));
  // Listing the whole directory covers the leftover file as well as a temporary file of this run,
  // whatever its name.
  EXPECT_EQ(dos::list_directory(dir_.path()), std::vector<std::string>{"config.kel"});
}

}  // namespace

}  // namespace app
