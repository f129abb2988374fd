/*
 * Runs the options screen on scripted keys and checks the form's text, the place of the highlight,
 * the cursor and the flag bits. Scripts without Esc are used on purpose: the screen then returns
 * false as the keys run out and stays as it was, so the highlight can still be examined. Scripts
 * that end in Esc check what leaving does: the highlight goes, the cursor moves below the form and
 * the chosen colours are loaded. The last two tests call the key reader and the small helpers
 * directly, without the form.
 */
#include "settings_ui/options_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_screen.h"

namespace settings_ui {

using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_FBACK_WITH_SUBS;
using records::SET_MONO;
using records::SET_OWN_COLORS;
using records::SET_SEND_SSM;
using records::SET_SUPER_FAST;
using records::Settings;
using records::UserRecord;
using term::terminal;

namespace {

constexpr uint8_t NORMAL = 0x1E;  // colour slot 0 of the test's tables
// Must equal what compose_attribute(0, 15, false) gives, and differ from NORMAL, or highlighted()
// could not tell the options apart.
constexpr uint8_t HIGHLIGHT = 0x70;
constexpr uint16_t ALL_OPTIONS = SET_OWN_COLORS | SET_MONO | SET_SEND_SSM | SET_SUPER_FAST |
                                 SET_FBACK_ON_UPDATE | SET_FBACK_WITH_SUBS | SET_EXPERT;

// The length is given because the first byte is NUL, which would otherwise end the text at once.
const std::string UP = std::string("\0\x48", 2);
const std::string DOWN = std::string("\0\x50", 2);
const std::string LEFT = std::string("\0\x4B", 2);
const std::string RIGHT = std::string("\0\x4D", 2);
const std::string ESC = "\033";

// Places on the screen are written out by hand, not worked out from the option table, so a wrong
// offset there is noticed.
struct Place {
  int row, column;
};
// Where each option's value letter stands.
const Place VALUES[] = {{0, 32}, {0, 68}, {1, 32}, {2, 32}, {6, 32}, {7, 32}, {8, 32}};

class OptionsScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Slot 0 gets a colour that is neither the highlight nor the user's 0x07, so a cell shows
    // which of the three it was drawn in.
    terminal.color_table[0] = NORMAL;
    terminal.select_color(0);
    user_.colors[0] = 0x07;
  }

  // Runs the screen on the keys; true when it ended by Esc, false when it was
  // still waiting as the keys ran out (which leaves the screen as it was at
  // that moment).
  bool run(const std::string& keys) {
    keyboard::script(keys);
    return options_screen(settings_, user_);
  }

  // The option whose value is in the highlight; -1 when none is.
  static int highlighted() {
    int found = -1;
    for (int i = 0; i <= LAST_OPTION; ++i) {
      if (cell(VALUES[i].row, VALUES[i].column).attr == HIGHLIGHT) {
        // `found` must still be -1 at each hit, so a second highlighted letter is reported, not
        // just overwritten.
        EXPECT_EQ(found, -1) << "two options in the highlight";
        found = i;
      }
    }
    return found;
  }

  static char letter(int option) {
    return static_cast<char>(cell(VALUES[option].row, VALUES[option].column).ch);
  }

  Settings settings_{};
  UserRecord user_{};
};

TEST_F(OptionsScreenTest, FormHasEveryOptionInItsPlace) {
  // Set and clear options alternate, so a letter drawn from a neighbour's flag would differ from
  // the expected text.
  settings_.flags = SET_MONO | SET_SUPER_FAST | SET_EXPERT;
  ASSERT_TRUE(run(ESC));
  // 69 columns take in both options of row 0: a label of 32 and its letter, then a label of 35 and
  // its letter.
  EXPECT_EQ(row_text(0, 0, 69),
            "Use KEL Colors                : N   Use Black and White           : Y");
  EXPECT_EQ(row_text(1, 0, 33), "Send SSM with update          : N");
  EXPECT_EQ(row_text(2, 0, 33), "Super Fast on Full Net?       : Y");
  for (int row = 3; row <= 5; ++row) EXPECT_EQ(row_text(row, 0, 80), std::string(80, ' ')) << row;
  EXPECT_EQ(row_text(6, 0, 33), "Send FBACKHDR.NET on update   : N");
  EXPECT_EQ(row_text(7, 0, 33), "Send FBACKHDR.NET with SUBS.* : N");
  EXPECT_EQ(row_text(8, 0, 33), "Expert Mode                   : Y");
  // Goes over every cell of the form, value letters included: Esc must also have taken the
  // highlight off option 0.
  for (int row = 0; row <= 8; ++row) {
    for (int column = 0; column < 80; ++column) {
      EXPECT_EQ(cell(row, column).attr, NORMAL) << "row " << row << " column " << column;
    }
  }
}

TEST_F(OptionsScreenTest, EscLeavesWithCursorAtRow10HiddenAndHighlightGone) {
  ASSERT_TRUE(run(DOWN + DOWN + ESC));
  EXPECT_EQ(highlighted(), -1);
  // Two steps down from option 0 lead to option 2 on row 1, the letter that was highlighted last.
  EXPECT_EQ(cell(1, 32).attr, NORMAL);
  EXPECT_EQ(cursor_row(), 10);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_FALSE(bios::screen().cursor_visible);
}

TEST_F(OptionsScreenTest, ArrowsMoveTheHighlightAndWrapAround) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    int highlighted;
  };
  const Case cases[] = {
      {"first option to begin with", {}, 0},
      {"right on row 0", {RIGHT}, 1},
      {"down on option 0", {DOWN}, 1},
      {"down on option 1", {DOWN, DOWN}, 2},
      {"down past the empty rows", {DOWN, DOWN, DOWN, DOWN}, 4},
      {"up on option 0", {UP}, 6},
      {"left on option 0", {LEFT}, 6},
      {"down on option 6", {UP, DOWN}, 0},
      {"right on option 6", {LEFT, RIGHT}, 0},
      {"left back", {RIGHT, RIGHT, LEFT}, 1},
      {"once round", {DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new screen and sets slot 0 again, so no highlight from the case before can
    // be found.
    start_screen(25);
    terminal.color_table[0] = NORMAL;
    terminal.select_color(0);
    std::string keys;
    for (const auto& k : c.keys) keys += k;
    // False is wanted here: the keys ran out while the form was still waiting. Every run begins at
    // option 0, so the keys of a case count from there.
    ASSERT_FALSE(run(keys));
    EXPECT_EQ(highlighted(), c.highlighted);
    EXPECT_EQ(cursor_row(), VALUES[c.highlighted].row) << "the cursor stands on the letter";
    EXPECT_EQ(cursor_column(), VALUES[c.highlighted].column);
    EXPECT_FALSE(bios::screen().cursor_visible)
        << "the cursor is hidden while the form waits, so the highlight shows";
  }
}

TEST_F(OptionsScreenTest, YAndNSetAndClearTheHighlightedOptionAtOnce) {
  struct Case {
    const char* what;
    uint16_t before;
    std::string keys;
    uint16_t after;
  };
  // The keys before Y or N walk to the option, upwards where that is shorter: four times UP goes
  // 0, 6, 5, 4, 3 and reaches SET_SUPER_FAST. The last case checks that bits of the flag word
  // other than the two being set are kept.
  const Case cases[] = {
      {"Y sets", 0, "Y", SET_OWN_COLORS},
      {"y sets", 0, "y", SET_OWN_COLORS},
      {"Y on a set option", SET_OWN_COLORS, "Y", SET_OWN_COLORS},
      {"N clears", SET_OWN_COLORS | SET_MONO, "N", SET_MONO},
      {"n clears", SET_OWN_COLORS, "n", 0},
      {"N on a clear option", 0, "N", 0},
      {"Y then N", 0, "YN", 0},
      {"second option", 0, RIGHT + "Y", SET_MONO},
      {"SSM", 0, DOWN + DOWN + "Y", SET_SEND_SSM},
      {"super fast", 0, UP + UP + UP + UP + "y", SET_SUPER_FAST},
      {"fback on update", ALL_OPTIONS, UP + UP + UP + "n",
       static_cast<uint16_t>(ALL_OPTIONS & ~SET_FBACK_ON_UPDATE)},
      {"fback with subs", 0, UP + UP + "Y", SET_FBACK_WITH_SUBS},
      {"expert", 0, UP + "Y", SET_EXPERT},
      {"other bits stay", 0x8040, "Y" + DOWN + "Y", 0x8040 | SET_OWN_COLORS | SET_MONO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.flags = c.before;
    ASSERT_FALSE(run(c.keys));
    EXPECT_EQ(settings_.flags, c.after) << "changed while the form is still shown";
    const int at = highlighted();
    ASSERT_NE(at, -1);
    // Compares the letter with the flag of the same option, so a change stored but not redrawn
    // would fail.
    EXPECT_EQ(letter(at), (c.after & option_flag(at)) ? 'Y' : 'N');
  }
}

TEST_F(OptionsScreenTest, OtherKeysDoNothing) {
  // Enter, Q, Ctrl-O, the letters of the arrows' scan codes, Home, F1.
  const std::string keys = std::string("\r\nQq\x0FHKMPhkmp") + std::string("\0\x47\0\x3B", 4);
  // Starting with one option set and the others clear shows an unwanted change in either
  // direction.
  settings_.flags = SET_SEND_SSM;
  ASSERT_FALSE(run(keys));
  EXPECT_EQ(settings_.flags, SET_SEND_SSM);
  EXPECT_EQ(highlighted(), 0);
  EXPECT_EQ(row_text(9, 0, 80), std::string(80, ' ')) << "nothing written below the form";
}

TEST_F(OptionsScreenTest, ColoursChangeWhenTheScreenEndsNotBefore) {
  user_.colors[0] = 0x07;
  user_.mono_colors[0] = 0x07;
  settings_.colors[0] = 0x4F;
  settings_.mono_colors[0] = 0x70;
  // The script ends without Esc, so the flag is set but load_colors has not been reached.
  ASSERT_FALSE(run("Y"));
  EXPECT_EQ(terminal.color_table[0], NORMAL) << "not while the form is shown";
  EXPECT_EQ(cell(1, 0).attr, NORMAL);

  // RIGHT moves on to option 1, so the second Y chooses black and white as well, and Esc then
  // loads the colours.
  ASSERT_TRUE(run("Y" + RIGHT + "Y" + ESC));
  EXPECT_EQ(settings_.flags, SET_OWN_COLORS | SET_MONO);
  EXPECT_TRUE(terminal.use_mono);
  terminal.select_color(0);
  // 0x70 is the settings' own black-and-white entry; the user's would have given 0x07 and the
  // colour table 0x4F.
  EXPECT_EQ(terminal.current_attribute, 0x70);
}

TEST(OptionKeys, ArrowsAsExtendedKeysOtherKeysInUpperCase) {
  termtest::reset_terminal();
  struct Case {
    std::string bytes;
    uint8_t code;
  };
  // Home and scan code 0x1B stand for extended keys that are not arrows: both give 0, which is
  // still a key and not the end of the keys.
  const Case cases[] = {
      {UP, OPTION_KEY_UP},
      {LEFT, OPTION_KEY_LEFT},
      {RIGHT, OPTION_KEY_RIGHT},
      {DOWN, OPTION_KEY_DOWN},
      {ESC, OPTION_KEY_ESCAPE},
      {"H", 'H'},
      {"k", 'K'},
      {"y", 'Y'},
      {"\r", '\r'},
      {std::string("\0\x47", 2), 0},
      {std::string("\0\x1B", 2), 0},
      {"\x0F", 0x0F},
  };
  for (const Case& c : cases) {
    keyboard::script(c.bytes);
    // Any value but 0 will do; it makes the reset inside read_option_key visible.
    terminal.line_count = 7;
    EXPECT_EQ(read_option_key(), c.code) << "bytes of length " << c.bytes.size();
    EXPECT_EQ(terminal.line_count, 0);
    EXPECT_EQ(keyboard::script_remaining(), 0u) << "both bytes of an extended key are read";
  }
}

TEST(OptionHelpers, FlagsAttributesAndLetters) {
  const uint16_t flags[] = {
      SET_OWN_COLORS,      SET_MONO,  SET_SEND_SSM, SET_SUPER_FAST, SET_FBACK_ON_UPDATE,
      SET_FBACK_WITH_SUBS, SET_EXPERT};
  for (int i = 0; i <= LAST_OPTION; ++i) EXPECT_EQ(option_flag(i), flags[i]) << i;
  // The nearest indices outside 0-6 on either side.
  EXPECT_EQ(option_flag(-1), 0);
  EXPECT_EQ(option_flag(7), 0);

  EXPECT_EQ(compose_attribute(0, 15, false), 0x70);
  // 1 * 16 + 6 = 0x16, and the intensity bit 0x08 makes it 0x1E.
  EXPECT_EQ(compose_attribute(6, 1, true), 0x1E);
  EXPECT_EQ(compose_attribute(7, 0, false), 0x07);
  EXPECT_EQ(compose_attribute(7, 0, true), 0x0F) << "intensity only when asked for";

  termtest::reset_terminal();
  Settings settings{};
  settings.flags = SET_MONO;
  keyboard::script("Y");
  EXPECT_EQ(edit_option(settings, 7), OptionEdit::no_option) << "no option, no key read";
  draw_option_value(settings, -1);
  // The Y is still waiting, so edit_option returned before it asked for a key.
  EXPECT_EQ(keyboard::script_remaining(), 1u);
  EXPECT_EQ(settings.flags, SET_MONO);
  draw_option_value(settings, 1);
  show_yes_no(false);
  show_yes_no(true);
  // Had the call with index -1 written a letter, it would stand here and the three expected
  // letters would each be one column further on.
  EXPECT_EQ(bios::screen().at(0, 0).ch, 'Y');
  EXPECT_EQ(bios::screen().at(0, 1).ch, 'N');
  EXPECT_EQ(bios::screen().at(0, 2).ch, 'Y');
}

}  // namespace

}  // namespace settings_ui
