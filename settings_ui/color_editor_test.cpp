/*
 * Feeds scripted keys to the colour editor and checks three results: the text it writes, the
 * attributes of the cells on the screen, and the ten-byte tables in the settings. The fixture
 * fills both tables with known defaults and loads them before the editor runs. Keys go in prompt
 * order: slot, foreground, background, intensity, blinking, confirmation, and at last Q. On a
 * black-and-white screen one question about inversion replaces the two colours. The colour chart
 * and the words for attributes are checked without running the editor.
 */
#include "settings_ui/color_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "terminal/keys.h"
#include "terminal/load_colors.h"
#include "testing/settings_bytes.h"
#include "testing/test_screen.h"

namespace settings_ui {

using records::SET_EXPERT;
using records::SET_MONO;
using records::SET_OWN_COLORS;
using records::Settings;
using records::UserRecord;
using term::load_colors;
using term::set_answer_word_hook;
using term::terminal;

namespace {

// With no hook set, yes_no_text returns an empty text, and the expected "Is this OK? Yes" could
// not appear.
std::string answer_word(bool yes) {
  return yes ? "Yes" : "No";
}

class ColorEditorTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    set_answer_word_hook(answer_word);
    std::memcpy(settings_.colors, fixture::DEFAULT_COLORS.data(), 10);
    std::memcpy(settings_.mono_colors, fixture::DEFAULT_MONO_COLORS.data(), 10);
    settings_.flags = SET_OWN_COLORS;
    // Comes last because the tables and the flag set above are its input: the flags choose which
    // colours get loaded.
    load_colors(settings_, user_);
  }
  // The hook is a global that outlives the fixture, so it is taken out after each test.
  void TearDown() override { set_answer_word_hook(nullptr); }

  // The editor on the keys; what it wrote. Fails when it was still waiting
  // as the keys ran out.
  std::string run(const std::string& keys) {
    keyboard::script(keys);
    // The terminal is shared by all runs; a count left by an earlier one would carry over into
    // this one.
    terminal.line_count = 0;
    if (!color_editor(settings_, user_)) ADD_FAILURE() << "the editor did not end on " << keys;
    // A key left over means that the editor ended before it had read the whole script.
    EXPECT_EQ(keyboard::script_remaining(), 0u);
    return display::take_transcript();
  }

  // The row of the screen that shows `text` last, or -1.
  static int last_row_with(const std::string& text) {
    // Searches from the bottom up, because the editor lists the colours again after each change
    // and an older list may still stand higher up.
    for (int row = bios::screen().rows - 1; row >= 0; --row) {
      if (row_text(row, 0, 80).find(text) != std::string::npos) return row;
    }
    return -1;
  }

  // A copy as std::array lets one EXPECT_EQ compare all ten slots, including 8 and 9, which the
  // editor does not offer.
  std::array<uint8_t, 10> colors() const {
    std::array<uint8_t, 10> table{};
    std::memcpy(table.data(), settings_.colors, 10);
    return table;
  }
  std::array<uint8_t, 10> mono_colors() const {
    std::array<uint8_t, 10> table{};
    std::memcpy(table.data(), settings_.mono_colors, 10);
    return table;
  }

  Settings settings_{};
  UserRecord user_{};
};

TEST_F(ColorEditorTest, ListsEightColoursEachInItsOwnColour) {
  const std::string shown = run("Q");
  const char* lines[] = {
      "0. Color #0 White on Black",           "1. Color #1 Cyan on Black, Intense",
      "2. Color #2 Yellow on Black, Intense", "3. Color #3 Magenta on Black",
      "4. Color #4 White on Blue, Intense",   "5. Color #5 Green on Black",
      "6. Color #6 Red on Black, Intense",    "7. Color #7 Blue on Black, Intense"};
  for (int k = 0; k < 8; ++k) {
    // The added newline ties the match to the end of the line, so an unexpected ", Blinking" after
    // the text would fail.
    EXPECT_NE(shown.find(std::string(lines[k]) + "\n"), std::string::npos) << shown;
    const int row = last_row_with(lines[k]);
    ASSERT_NE(row, -1) << lines[k];
    EXPECT_EQ(cell(row, 0).attr, settings_.colors[k]) << lines[k];
  }
  EXPECT_EQ(shown.find("8. Color"), std::string::npos) << "slots 8 and 9 are not listed";
  EXPECT_NE(shown.find("Change which (0-7, Q=Quit) ? Q\n"), std::string::npos) << shown;
}

TEST_F(ColorEditorTest, ColourScreenChoiceIsStoredLoadedAndListed) {
  // Slot 2, foreground 6, background 1, then yes to intensity, blinking and saving: 1 * 16 + 6 +
  // 0x08 + 0x80 = 0x9E.
  const std::string shown = run("261yyyq");
  auto expected = fixture::DEFAULT_COLORS;
  expected[2] = 0x9E;
  EXPECT_EQ(colors(), expected);
  EXPECT_EQ(mono_colors(), fixture::DEFAULT_MONO_COLORS);
  const auto saved =
      shown.find("Yellow on Blue, Intense, Blinking\n\nIs this OK? Yes\n\nColor Saved\n\n");
  ASSERT_NE(saved, std::string::npos) << shown;
  // Searching from `saved` onwards skips the first list, so only a list written after the change
  // can match.
  EXPECT_NE(shown.find("2. Color #2 Yellow on Blue, Intense, Blinking\n", saved), std::string::npos)
      << shown;
  EXPECT_EQ(terminal.color_table[2], 0x9E) << "in use at once";
  const int row = last_row_with("2. Color #2 Yellow on Blue");
  ASSERT_NE(row, -1);
  EXPECT_EQ(cell(row, 0).attr, 0x9E) << "the next list in the new colour";
}

TEST_F(ColorEditorTest, PreviewIsInTheNewAttribute) {
  struct Case {
    std::string keys;
    std::string preview;
    uint8_t attribute;
  };
  // Each case answers no at the end, so slot 4 keeps its colour and all cases start from the same
  // table. In the second, foreground 5 on background 2 with intensity gives 2 * 16 + 5 + 8 = 0x2D.
  for (const Case& c : {Case{"4"
                             "70"
                             "nn"
                             "n"
                             "q",
                             "White on Black", 0x07},
                        Case{"4"
                             "52"
                             "yn"
                             "n"
                             "q",
                             "Magenta on Green, Intense", 0x2D},
                        Case{"4"
                             "07"
                             "ny"
                             "n"
                             "q",
                             "Black on White, Blinking", 0xF0}}) {
    SCOPED_TRACE(c.preview);
    run(c.keys);
    // The preview, a blank line, then the question.
    const int row = last_row_with("Is this OK?") - 2;
    // If the question was not found, the row is -1 - 2 = -3 and the test stops before reading the
    // screen.
    ASSERT_GE(row, 0);
    // Reads one column more than the text: "White on Black" has 14 characters and 15 are compared,
    // so a trailing ", Intense" would be noticed.
    EXPECT_EQ(row_text(row, 0, static_cast<int>(c.preview.size()) + 1), c.preview + " ");
    EXPECT_EQ(cell(row, 0).attr, c.attribute);
  }
  EXPECT_EQ(colors(), fixture::DEFAULT_COLORS) << "not saved";
}

TEST_F(ColorEditorTest, ChartShowsEachColourOnBlackAndBlackOnGrey) {
  show_color_chart();
  EXPECT_EQ(display::take_transcript(),
            "\n\n0. Black\n1. Blue\n2. Green\n3. Cyan\n4. Red\n5. Magenta\n6. Yellow\n7. White\n");
  for (int k = 0; k < 8; ++k) {
    const std::string line = std::to_string(k) + ". " + color_name(k);
    const int row = last_row_with(line);
    ASSERT_NE(row, -1) << line;
    EXPECT_EQ(row_text(row, 0, static_cast<int>(line.size()) + 1), line + " ");
    // Colour k on black is simply attribute k. Black on black could not be seen, so entry 0 is
    // expected as black on light grey, 7 * 16 + 0 = 0x70.
    EXPECT_EQ(cell(row, 0).attr, k == 0 ? 0x70 : k) << line;
  }
}

// The level is the low three bits of entry 1's foreground or, when these are 0, those of its
// background. Normal puts it in the foreground, inversed in the background. Entry 0x0A gives level
// 2, inversed 0x20; entry 0x30 has no foreground, so level 3 comes from the background and normal
// is 0x03.
TEST_F(ColorEditorTest, BlackAndWhiteScreenTakesTheLevelFromEntry1) {
  struct Case {
    const char* what;
    uint8_t entry_1;
    std::string keys;  // slot, Inversed?, Intensified?, Blinking?, Is this OK?
    int slot;
    uint8_t stored;
    const char* described;
  };
  const Case cases[] = {
      {"inversed", 0x0F, "3ynny", 3, 0x70, "Inversed"},
      {"normal", 0x0F, "3nnny", 3, 0x07, "Normal"},
      {"normal intense", 0x0F, "3nyny", 3, 0x0F, "Normal, Intense"},
      {"Enter is yes", 0x0F, "3\r\r\r\r", 3, 0xF8, "Inversed, Intense, Blinking"},
      {"level from a background", 0x30, "5nnny", 5, 0x03, "Normal"},
      {"background as level, inversed", 0x30, "5ynny", 5, 0x30, "Inversed"},
      {"level from a foreground", 0x0A, "0ynny", 0, 0x20, "Inversed"},
      {"black level", 0x00, "6ynny", 6, 0x00, "Inversed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case saves into this table, so it is restored before entry 1 is set for the next one.
    std::memcpy(settings_.mono_colors, fixture::DEFAULT_MONO_COLORS.data(), 10);
    settings_.mono_colors[1] = c.entry_1;
    settings_.flags = SET_OWN_COLORS | SET_MONO;
    const std::string shown = run(c.keys + "Q");
    auto expected = fixture::DEFAULT_MONO_COLORS;
    expected[1] = c.entry_1;
    expected[static_cast<std::size_t>(c.slot)] = c.stored;
    EXPECT_EQ(mono_colors(), expected);
    EXPECT_EQ(colors(), fixture::DEFAULT_COLORS);
    EXPECT_NE(shown.find(std::string("\n") + c.described + "\n\nIs this OK?"), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("Foreground?"), std::string::npos) << "no colours asked for";
  }
}

// The first edit turns entry 1 into 0x70. Its foreground is now 0, so the second edit takes level
// 7 from the background and stores 0x07 in slot 6.
TEST_F(ColorEditorTest, LevelFollowsEntry1OnceItHasChanged) {
  settings_.flags = SET_OWN_COLORS | SET_MONO;
  const std::string shown =
      run("1ynny"
          "6nnny"
          "q");
  auto expected = fixture::DEFAULT_MONO_COLORS;
  expected[1] = 0x70;
  expected[6] = 0x07;
  EXPECT_EQ(mono_colors(), expected);
  EXPECT_NE(shown.find("1. Color #1 Inversed\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("6. Color #6 Normal\n"), std::string::npos) << shown;
}

TEST_F(ColorEditorTest, NotConfirmedLeavesTheTableAndListsAgain) {
  const std::string shown =
      run("7"
          "34"
          "yy"
          "n"
          "q");
  EXPECT_EQ(colors(), fixture::DEFAULT_COLORS);
  // One search text covers the refusal, its message and the start of the next list, which proves
  // their order as well.
  const auto refused = shown.find("Is this OK? No\n\nNot saved, then.\n\n0. Color #0");
  EXPECT_NE(refused, std::string::npos) << shown;
  EXPECT_EQ(shown.find("Color Saved"), std::string::npos);
}

// The digits 8 and 9 and other keys are not taken at the prompts; slots 8
// and 9 keep their colours.
TEST_F(ColorEditorTest, OnlySlots0To7CanBeChosen) {
  // Values of their own make any write to these two slots show up in the comparison.
  settings_.colors[8] = 0x11;
  settings_.colors[9] = 0x22;
  // What counts is slot 0, foreground 7, background 1, no, no, yes: 1 * 16 + 7 = 0x17. The 9, 8,
  // x, Escape and z in between must be passed over without moving on to the next prompt.
  run("98x\x1b"
      "0"
      "98"
      "7"
      "9"
      "1"
      "zn"
      "n"
      "y"
      "Q");
  auto expected = fixture::DEFAULT_COLORS;
  expected[8] = 0x11;
  expected[9] = 0x22;
  expected[0] = 0x17;
  EXPECT_EQ(colors(), expected);
}

TEST_F(ColorEditorTest, RefusedWithoutOwnColours) {
  const std::string message = "You are not use KEL colors, so you realy don't need to change them";
  struct Case {
    uint16_t flags;
    bool pause;
  };
  // SET_MONO alone does not count as having own colours, and expert mode drops the pause after the
  // message.
  for (const Case& c : {Case{0, true}, Case{SET_EXPERT, false}, Case{SET_MONO, true}}) {
    SCOPED_TRACE(c.flags);
    settings_.flags = c.flags;
    // The helper run() is not used here, because it expects every key to be read and the expert
    // case leaves one.
    keyboard::script("Q");
    terminal.line_count = 0;
    EXPECT_TRUE(color_editor(settings_, user_));
    const std::string shown = display::take_transcript();
    EXPECT_EQ(shown.substr(0, 1), "\n");
    // Centred on 80 columns: the message has 66 characters, so 40 - 33 = 7 spaces stand before it.
    EXPECT_NE(shown.find(std::string(40 - message.size() / 2, ' ') + message), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("[PAUSE]") != std::string::npos, c.pause) << shown;
    // The single key is used up by the pause; without a pause it stays unread.
    EXPECT_EQ(keyboard::script_remaining(), c.pause ? 0u : 1u);
    EXPECT_EQ(shown.find("Color #"), std::string::npos);
  }
}

TEST(ColorWords, NamesAndDescriptions) {
  const char* names[] = {"Black", "Blue", "Green", "Cyan", "Red", "Magenta", "Yellow", "White"};
  for (int k = 0; k < 8; ++k) EXPECT_STREQ(color_name(k), names[k]);
  // An index just outside 0-7 gives an empty text, not a null pointer.
  EXPECT_STREQ(color_name(8), "");
  EXPECT_STREQ(color_name(-1), "");
  struct Case {
    uint8_t attribute;
    bool mono;
    const char* text;
  };
  // In black and white a foreground of 0 reads as inversed whatever the background is, which is
  // why 0x80 is "Inversed, Blinking" although its background is black too.
  for (const Case& c :
       {Case{0x9E, false, "Yellow on Blue, Intense, Blinking"}, Case{0x07, false, "White on Black"},
        Case{0x70, false, "Black on White"}, Case{0x0B, false, "Cyan on Black, Intense"},
        Case{0x70, true, "Inversed"}, Case{0x07, true, "Normal"},
        Case{0x0F, true, "Normal, Intense"}, Case{0x8F, true, "Normal, Intense, Blinking"},
        Case{0x80, true, "Inversed, Blinking"}}) {
    // Converted to int because a uint8_t would be printed as a character.
    EXPECT_EQ(describe_color(c.attribute, c.mono), c.text) << int{c.attribute};
  }
}

}  // namespace

}  // namespace settings_ui
