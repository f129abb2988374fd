// The key reader and the prompts: folding of keys, the help key, the one-key
// choice, the yes/no questions and the screen writer that Space stops.

#include "terminal/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/video_bios.h"
#include "terminal/terminal.h"
#include "testing/test_screen.h"

namespace term {

namespace {

using namespace std::literals;

// Without a line feed in this list, Enter is refused wherever these keys are offered. The letters
// are upper case because choose_key returns a typed q as Q.
constexpr char MAIN_MENU_KEYS[] = "?QAGNSROIP+-\033";
constexpr char YES_WORD[] = "YesWord";
constexpr char NO_WORD[] = "NoWord";
constexpr char HELP_LINE[] = "HELPLINE";

// Whether the cursor showed when the last help page paused.
bool cursor_visible_at_help_pause = false;

// A help page of one line, laid out as the program's help screen lays out
// its pages: a line end, the page, its pause, a line end.
void show_one_line_help() {
  // Sampled on entry, before the page or its pause is written, so it holds the cursor state that
  // the key reader left.
  cursor_visible_at_help_pause = bios::screen().cursor_visible;
  // The page takes a fixed number of rows: from row 0 the text lands on row 1, the pause on row 2,
  // and the cursor ends on row 3. The row sums in the choose_key help test depend on this layout.
  terminal.new_lines(1);
  terminal.write_text(HELP_LINE);
  terminal.new_lines(1);
  terminal.pause_prompt();
  terminal.new_lines(1);
}

std::string answer_word(bool yes) {
  return yes ? YES_WORD : NO_WORD;
}

// Gives the prompts their words and the help key a page to show.
class Keys : public ScreenTest {
 protected:
  // The base fixture is set up first; the hooks come after it, and both are in place before a test
  // body asks for a key.
  void SetUp() override {
    ScreenTest::SetUp();
    set_help_hook(show_one_line_help);
    set_answer_word_hook(answer_word);
  }
  void TearDown() override {
    // The hooks are installed through free functions and do not go away with the fixture object,
    // so they are emptied here. Otherwise a later test would start with this page and these words.
    set_help_hook(nullptr);
    set_answer_word_hook(nullptr);
  }

  // The row on which `text` begins at column 0, or -1.
  static int row_starting_with(const std::string& text) {
    // The scan runs from the top and includes last_row, so of several matching rows the topmost is
    // returned. The prompt tests rely on that to find a prompt's first showing.
    for (int row = 0; row <= terminal.last_row; ++row) {
      if (row_text(row, 0, static_cast<int>(text.size())) == text) return row;
    }
    return -1;
  }
};

// ---- read_key ----

struct ReadCase {
  // Views rather than C strings, because a key sequence may contain a zero byte, which would end a
  // C string early.
  std::string_view keys;
  int8_t code;
  // Scripted bytes that must still be unread after one call; this shows how many bytes a key took.
  std::size_t left;
};

TEST_F(Keys, ReadKeyFoldsEnterAndExtendedKeys) {
  // An extended key is a zero byte plus a scan code, and both go in one read: of 00 48 z only z is
  // left, and the result is -1, which is KEY_EXTENDED (0xFF) as an int8_t. The scan code 0D checks
  // that the second byte is not folded as if it were Enter.
  const ReadCase cases[] = {{"\r"sv, 0x0A, 0},     {"\n"sv, 0x0A, 0},      {"a"sv, 'a', 0},
                            {"\x1B"sv, 0x1B, 0},   {"\x00\x48z"sv, -1, 1}, {"\x00\x3B"sv, -1, 0},
                            {"\x00\x0Dz"sv, -1, 1}};
  for (const ReadCase& c : cases) {
    keyboard::script(c.keys);
    // A count other than zero, so that the expected 0 proves that read_key restarted it.
    terminal.line_count = 17;
    EXPECT_EQ(read_key(), c.code) << "keys of length " << c.keys.size();
    EXPECT_EQ(keyboard::script_remaining(), c.left);
    EXPECT_EQ(terminal.line_count, 0);
    EXPECT_FALSE(bios::screen().cursor_visible);
  }
  keyboard::script("\x00\x50q"sv);
  EXPECT_EQ(read_key(), static_cast<int8_t>(KEY_EXTENDED));
  EXPECT_EQ(read_key(), 'q') << "the scan code is no key of its own";
}

TEST_F(Keys, HelpKeyShowsTheHelpPageAndGivesCode0) {
  // The help key calls the page, p answers its pause, and z must stay unread because the help key
  // itself already gives a result, code 0.
  keyboard::script("\x0Fpz"sv);
  EXPECT_EQ(read_key(), 0);
  EXPECT_GE(row_starting_with(HELP_LINE), 0);
  EXPECT_EQ(keyboard::script_remaining(), 1u) << "the help page's pause takes one key";
}

// The program's top ends the run (exit code 1) once the key reader gives no
// key and notes why.
TEST_F(Keys, EndedInputEndsTheProgram) {
  // The second input ends between the zero byte and its scan code. Half an extended key must count
  // as ended input, not as KEY_EXTENDED.
  for (std::string_view keys : {""sv, "\x00"sv}) {
    keyboard::script(keys);
    EXPECT_EQ(read_key(), std::nullopt) << "keys of length " << keys.size();
    EXPECT_EQ(keyboard::keys_end(), keyboard::KeysEnd::input_ended)
        << "keys of length " << keys.size();
  }
}

TEST_F(Keys, CursorShapes) {
  set_cursor_shape(CURSOR_NORMAL);
  EXPECT_TRUE(bios::screen().cursor_visible);
  set_cursor_shape(CURSOR_HIDDEN);
  EXPECT_FALSE(bios::screen().cursor_visible);
}

// ---- choose_key ----

struct ChooseCase {
  std::string_view keys;
  const char* allowed;
  // Both the return value and the character expected in the echo cell, so it is given in upper
  // case for letters.
  uint8_t code;
};

TEST_F(Keys, ChooseKeyWaitsForAnAllowedKeyAndEchoesIt) {
  // Keys outside the list are dropped without an echo: for zxq only Q appears. Enter becomes a
  // line feed, which the menu list lacks, so the q after it decides. The text with the scan code
  // 47 is split into two literals because a 5 directly after it would be read as one more hex
  // digit of the escape.
  const ChooseCase cases[] = {
      {"q"sv, MAIN_MENU_KEYS, 'Q'},
      {"\x1B"sv, MAIN_MENU_KEYS, 0x1B},
      {"zxq"sv, MAIN_MENU_KEYS, 'Q'},
      // The scan code of Up is the letter H: it must be taken with its key.
      {"\x00\x48q"sv, "HQ", 'Q'},
      {"\rq"sv, MAIN_MENU_KEYS, 'Q'},
      {"9\x00\x47"
       "5"sv,
       "Q01234567", '5'},
      {"Q"sv, "Q01234567", 'Q'},
  };
  for (const ChooseCase& c : cases) {
    // A fresh screen for each case puts the echo in the top left cell, where the checks below look
    // for it.
    start_screen(25);
    keyboard::script(c.keys);
    EXPECT_EQ(choose_key(c.allowed), c.code) << "keys of length " << c.keys.size();
    EXPECT_EQ(cell(0, 0).ch, c.code);
    EXPECT_EQ(cell(0, 1).ch, ' ');
    // The echo is followed by a line end, so the next output starts at column 0 of the row below.
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 0);
    EXPECT_EQ(keyboard::script_remaining(), 0u);
  }
}

TEST_F(Keys, ChooseKeyTakesEnterOnlyWhereALineFeedIsAllowed) {
  keyboard::script("\r"sv);
  EXPECT_EQ(choose_key("Q\n"), '\n');
  EXPECT_EQ(cursor_row(), 2) << "the echo is a line feed, then the line end";
}

TEST_F(Keys, ChooseKeyShowsHelpAndGoesOnWaiting) {
  // The pause takes p, so only q reaches the choice. Had the help page not read a key, p would
  // have been refused and the key count would be the same; the rows checked below tell the
  // difference.
  keyboard::script("\x0Fpq"sv);
  EXPECT_EQ(choose_key(MAIN_MENU_KEYS), 'Q');
  EXPECT_EQ(keyboard::script_remaining(), 0u);
  const int help_row = row_starting_with(HELP_LINE);
  ASSERT_GE(help_row, 0);
  EXPECT_EQ(cursor_row(), help_row + 3) << "the help page, its pause line, then Q and its line end";
  EXPECT_EQ(cell(cursor_row() - 1, 0).ch, 'Q');
  EXPECT_EQ(row_text(0, 0, 80), std::string(80, ' ')) << "the help key echoes nothing";
}

// ---- the prompt after a help page ----

struct PromptAfterHelpCase {
  const char* what;
  // A plain function pointer without a result: the lambdas below capture nothing and discard what
  // the prompt returns, so prompts of different return types fit one table.
  void (*ask)();
  std::string_view keys;
  const char* answer;  // written after the prompt's second showing
};

// A prompt in two colours with a blank at its end, as the menus write theirs.
constexpr char PROMPT_NET[] = "@1 TestNet";
constexpr char PROMPT_REST[] = " Main Menu [?=Menu]: ";
constexpr uint8_t NET_COLOUR = 0x1F;
constexpr uint8_t REST_COLOUR = 0x0E;

void write_two_colour_prompt() {
  // A line above the prompt puts the prompt on row 1. Only the cursor's own line may be written
  // again after help, and this one shows if more were taken.
  terminal.write_text("first line");
  terminal.new_lines(1);
  terminal.set_attribute(NET_COLOUR);
  terminal.write_text(PROMPT_NET);
  terminal.set_attribute(REST_COLOUR);
  terminal.write_text(PROMPT_REST);
}

TEST_F(Keys, PromptIsWrittenAgainInItsColoursAfterEachHelpPage) {
  // After each help key one key goes to the pause, be it x or a space, and the prompt then goes on
  // waiting. In the case with two help pages the bytes are help, space, help, space, q, so the
  // prompt has to be restored twice.
  const PromptAfterHelpCase cases[] = {
      {"choose_key", [] { choose_key(MAIN_MENU_KEYS); }, "\x0Fxq"sv, "Q"},
      {"choose_key, help twice", [] { choose_key(MAIN_MENU_KEYS); }, "\x0F \x0F q"sv, "Q"},
      {"confirm_default_yes", [] { confirm_default_yes(); }, "\x0Fx\r"sv, YES_WORD},
      {"confirm_default_no", [] { confirm_default_no(); }, "\x0Fxy"sv, YES_WORD},
  };
  const std::string prompt = std::string(PROMPT_NET) + PROMPT_REST;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_screen(25);
    write_two_colour_prompt();
    keyboard::script(c.keys);
    // Set to the opposite of what is expected, so that false below also proves that the help page
    // ran in this case.
    cursor_visible_at_help_pause = true;
    c.ask();
    EXPECT_EQ(keyboard::script_remaining(), 0u);
    EXPECT_FALSE(cursor_visible_at_help_pause) << "the help page's pause shows a cursor";
    // The answer stands on the last line that the prompt was written on,
    // below the last help page.
    const int answer_row = cursor_row() - 1;
    const std::string answer = c.answer;
    // The answer must follow the prompt's closing blank directly; a prompt restored without that
    // blank would shift the word and fail here.
    EXPECT_EQ(row_text(answer_row, 0, static_cast<int>(prompt.size() + answer.size())),
              prompt + answer);
    EXPECT_GT(answer_row, row_starting_with(HELP_LINE));
    EXPECT_EQ(row_starting_with(prompt), 1) << "the prompt's first showing is as it was";
    // The colour changes at the length of PROMPT_NET, so each column is compared with the colour
    // of its part. Blanks count too, since their attribute is stored like that of a letter.
    for (std::size_t col = 0; col < prompt.size(); ++col) {
      const uint8_t expected = col < std::strlen(PROMPT_NET) ? NET_COLOUR : REST_COLOUR;
      EXPECT_EQ(cell(answer_row, static_cast<int>(col)).attr, expected) << "column " << col;
    }
  }
}

TEST_F(Keys, WithoutAPromptOrAHelpPageNothingIsWrittenAgain) {
  // The help key before any help page is known gives only the code 0.
  set_help_hook(nullptr);
  write_two_colour_prompt();
  keyboard::script("\x0Fq"sv);
  choose_key(MAIN_MENU_KEYS);
  // The prompt stood on row 1 and the only line end is the one after the echo. Anything written
  // again would put the cursor lower.
  EXPECT_EQ(cursor_row(), 2);
  // The whole row is compared, padded to 80 columns, so a second copy of the prompt behind the Q
  // would be seen.
  EXPECT_EQ(row_text(1, 0, 80),
            std::string(PROMPT_NET) + PROMPT_REST + "Q" +
                std::string(80 - std::strlen(PROMPT_NET) - std::strlen(PROMPT_REST) - 1, ' '));
}

// ---- confirm_default_yes, confirm_default_no, yes_no_text ----

struct AskCase {
  Answer (*ask)();
  std::string_view keys;
  bool yes;
  const char* word;
};

TEST_F(Keys, QuestionsWriteTheWordOfTheAnswer) {
  // Enter gives opposite answers for the two questions, while Y and N mean the same in both and in
  // either case. In the longer inputs other keys are passed over, and a zero byte takes its scan
  // code with it, so the last byte is the one that answers.
  const AskCase cases[] = {
      {confirm_default_yes, "\r"sv, true, YES_WORD},
      {confirm_default_yes, "y"sv, true, YES_WORD},
      {confirm_default_yes, "n"sv, false, NO_WORD},
      {confirm_default_yes, "x\x00\x31q N"sv, false, NO_WORD},
      {confirm_default_no, "\r"sv, false, NO_WORD},
      {confirm_default_no, "N"sv, false, NO_WORD},
      {confirm_default_no, "Y"sv, true, YES_WORD},
      {confirm_default_no, "a\x00\x15y"sv, true, YES_WORD},
  };
  for (const AskCase& c : cases) {
    start_screen(25);
    keyboard::script(c.keys);
    EXPECT_EQ(c.ask(), c.yes ? Answer::yes : Answer::no) << "keys of length " << c.keys.size();
    const std::string word = c.word;
    // One column past the word is checked as well, to show that neither the typed key nor a longer
    // word stands there.
    EXPECT_EQ(row_text(0, 0, static_cast<int>(word.size()) + 1), word + " ");
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 0);
    EXPECT_EQ(keyboard::script_remaining(), 0u);
  }
}

TEST_F(Keys, QuestionsShowHelpAndGoOnWaiting) {
  keyboard::script("\x0Fpn"sv);
  EXPECT_EQ(confirm_default_no(), Answer::no);
  EXPECT_GE(row_starting_with(HELP_LINE), 0);
  // The answer's word is on the row just above the cursor because a line end follows it, also
  // after a help page.
  EXPECT_EQ(row_starting_with(NO_WORD), cursor_row() - 1);
}

TEST_F(Keys, YesNoTextIsTheWordOfTheAnswer) {
  const std::pair<bool, const char*> cases[] = {{true, YES_WORD}, {false, NO_WORD}};
  for (const auto& [yes, word] : cases) EXPECT_EQ(yes_no_text(yes), word) << yes;
  set_answer_word_hook(nullptr);
  EXPECT_EQ(yes_no_text(true), "") << "no words before the program gives them";
}

// ---- write_line_stoppable ----

TEST_F(Keys, SpaceStopsTheScreenAtTheNextCharacterThatIsNoBlank) {
  bool stop = false;
  // With true the scripted keys count as already waiting, which is the condition for the writer to
  // look at them.
  keyboard::script(" "sv, true);
  // The three blanks are written while the space is still waiting. The x is the last glyph to
  // appear; y and z are dropped and the line is ended.
  write_line_stoppable(stop, "   xyz");
  EXPECT_TRUE(stop);
  EXPECT_EQ(row_text(0, 0, 6), "   x  ");
  EXPECT_EQ(cursor_row(), 1);
  EXPECT_EQ(cursor_column(), 0);

  // The flag is still set from the first call. A stopped writer returns without output, so later
  // lines of a listing can be passed to it without a check by the caller.
  keyboard::script("k"sv, true);
  write_line_stoppable(stop, "more");
  EXPECT_EQ(row_text(1, 0, 4), "    ");
  EXPECT_EQ(keyboard::script_remaining(), 1u) << "a stopped screen looks at no key";
}

TEST_F(Keys, OtherKeysAreSwallowedAndRestartThePageCount) {
  bool stop = false;
  terminal.line_count = 20;
  // Two waiting keys and three glyphs, so both are used up within the text. Neither is a space:
  // the line is written in full, no line end is added, and the carriage return does not move the
  // cursor.
  keyboard::script("k\r"sv, true);
  write_line_stoppable(stop, "abc");
  EXPECT_FALSE(stop);
  EXPECT_EQ(row_text(0, 0, 3), "abc");
  EXPECT_EQ(cursor_row(), 0);
  EXPECT_EQ(keyboard::script_remaining(), 0u);
  EXPECT_EQ(terminal.line_count, 0);
}

TEST_F(Keys, NoKeyIsReadUnlessOneIsWaiting) {
  bool stop = false;
  terminal.line_count = 20;
  // With false the space is in the script but not waiting. Reading it would stop the line, and
  // merely waiting for it would hold up the output; the count of 20 shows that no key was taken.
  keyboard::script(" "sv, false);
  write_line_stoppable(stop, "a b");
  EXPECT_FALSE(stop);
  EXPECT_EQ(row_text(0, 0, 3), "a b");
  EXPECT_EQ(keyboard::script_remaining(), 1u);
  EXPECT_EQ(terminal.line_count, 20);
}

TEST_F(Keys, KeysAreNotLookedAtAfterTheStartOfAColourCode) {
  bool stop = false;
  keyboard::script(" "sv, true);
  // The code's first byte and its digit come in separate calls, so the pending state has to last
  // between them. The space stays unread after the first byte.
  write_line_stoppable(stop, "\003");
  EXPECT_FALSE(stop);
  EXPECT_EQ(keyboard::script_remaining(), 1u);
  // The 1 completes the colour code and draws nothing, yet the waiting space is taken at it, so
  // not even the a appears.
  write_line_stoppable(stop, "1abc");
  EXPECT_TRUE(stop) << "the colour digit is looked at";
  EXPECT_EQ(row_text(0, 0, 3), "   ");
}

}  // namespace

}  // namespace term
