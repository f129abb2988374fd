// CONFIG.KEL when the write at exit fails part-way (a full disk): the file
// holds either what it held before or the whole new record, never a mix.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/bbs_config.h"
#include "app/settings.h"
#include "platform/display.h"
#include "platform/dos_file.h"
#include "terminal/terminal.h"
#include "tools/bbs_fixture.h"

namespace {

// Builds a full-size record with the two 16-bit fields stored low byte first: stamp 52 becomes
// 0x34, 0x00 at 1082 and 1083. The rest is 0x11 rather than zero, so that a byte lost or cleared
// on the way shows in the comparison.
std::string record_with(uint16_t flags, uint16_t stamp) {
  std::string bytes(SETTINGS_SIZE, '\x11');
  bytes[872] = static_cast<char>(flags & 0xFF);
  bytes[873] = static_cast<char>(flags >> 8);
  bytes[1082] = static_cast<char>(stamp & 0xFF);
  bytes[1083] = static_cast<char>(stamp >> 8);
  return bytes;
}

class SettingsWriteFault : public ::testing::Test {
 protected:
  void SetUp() override {
    display::start_memory();
    terminal.line_count = 0;
    ASSERT_FALSE(dir_.path().empty());
    bbs_config = BbsConfig{};
    const std::string prefix = dir_.path() + "/";
    // The copy below brings no NUL; the strict comparison leaves at least one byte of the freshly
    // initialised field after the prefix to end it.
    ASSERT_LT(prefix.size(), sizeof bbs_config.data_dir);
    std::memcpy(bbs_config.data_dir, prefix.data(), prefix.size());
    settings = Settings{};
    settings_file.close();
  }
  void TearDown() override {
    dos::set_write_hook(nullptr);
    settings_file.close();
  }

  std::string path() const { return dir_.path() + "/config.kel"; }

  // Loads, changes a flag, and stores at exit while the writes into the file
  // come out as `plan` says, call by call (then they go through).
  void run_with_writes(const std::vector<long>& plan) {
    load_settings();
    // Drops what loading printed, such as a conversion message, so that the later check sees the
    // output of the store alone.
    display::take_console_output();
    // The record must differ from the one in the file, or an untouched file could not be told from
    // a complete write.
    settings.flags ^= SET_MONO;
    std::size_t call = 0;
    // The hook holds references to `call` and `plan`, so it has to be cleared before this function
    // returns.
    dos::set_write_hook([&](const std::string&, std::size_t count) -> long {
      return call < plan.size() ? plan[call++] : static_cast<long>(count);
    });
    save_settings_at_exit();
    dos::set_write_hook(nullptr);
  }

  fixture::TempDir dir_;
};

TEST_F(SettingsWriteFault, FileHoldsTheOldOrTheWholeNewRecord) {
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
  // A plan of {600, -1} accepts 600 bytes and then fails. {1024, 0} ends in a write of nothing,
  // which must count as a failure too. {100} accepts 100 bytes and lets the remaining 1002
  // through, so the new record is complete.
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
    // SetUp resets the globals but keeps the same directory, where the case before has left its
    // file.
    std::remove(path().c_str());
    if (c.before) {
      ASSERT_TRUE(fixture::write_file(path(), *c.before));
    }
    run_with_writes(c.writes);
    const std::string stored = fixture::read_file(path()).value_or("missing");
    if (c.new_record) {
      EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(&settings), sizeof settings));
      EXPECT_EQ(display::take_console_output(), "");
    } else {
      // With no file beforehand an empty one is expected, because loading creates it; "missing"
      // would mean that the failed store had removed it.
      EXPECT_EQ(stored, c.before.value_or(""));
      EXPECT_EQ(display::take_console_output(), "kel: cannot write CONFIG.KEL\n");
    }
  }
}

}  // namespace
