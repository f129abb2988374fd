// The one key reader and the prompts built on it. Keys are read without echo;
// the cursor shows only while a key is awaited.

#include "terminal/keys.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/keyboard.h"
#include "terminal/control_chars.h"
#include "terminal/terminal.h"

namespace term {

namespace {

constexpr uint8_t BIOS_SET_CURSOR_SHAPE = 0x01;
constexpr uint8_t CURSOR_OFF_BIT = 0x20;
// Underline cursor in the bottom scan lines of an 8-line character cell.
constexpr uint8_t NORMAL_CURSOR_TOP = 6;
constexpr uint8_t NORMAL_CURSOR_BOTTOM = 7;

HelpHook help_hook;
AnswerWordHook answer_word_hook = nullptr;
// Set by read_key when the help key has shown a help page.
bool help_page_shown = false;

// What a prompt has written on the cursor's row before it waits: the cells
// from column 0 up to the cursor.
struct PromptCells {
  std::array<bios::Cell, bios::SCREEN_COLUMNS> cells{};
  std::size_t length = 0;
};

PromptCells prompt_on_screen() {
  const auto& screen = bios::screen();
  PromptCells prompt;
  prompt.length = static_cast<std::size_t>(screen.cursor_col);
  const auto& row = screen.cells[static_cast<std::size_t>(screen.cursor_row)];
  std::copy(row.begin(), row.begin() + screen.cursor_col, prompt.cells.begin());
  return prompt;
}

// A help page has pushed the prompt out of sight: it comes again on a line of
// its own, in its colours, so that the answer lands beside its question.
void write_prompt_again(const PromptCells& prompt) {
  if (prompt.length == 0) return;
  if (bios::screen().cursor_col != 0) terminal.new_lines(1);
  terminal.write_cells(prompt.cells.data(), prompt.length);
}

// The code 0 (after a help screen) never matches, though strchr would find
// the terminating NUL.
bool is_allowed(uint8_t code, const char* allowed) {
  return code != 0 && std::strchr(allowed, static_cast<char>(code)) != nullptr;
}

std::optional<uint8_t> wait_for_allowed_key(const char* allowed) {
  const PromptCells prompt = prompt_on_screen();
  for (;;) {
    help_page_shown = false;
    const std::optional<int8_t> key = read_key();
    if (!key) return std::nullopt;
    const uint8_t code = upper_case(static_cast<uint8_t>(*key));
    if (help_page_shown) write_prompt_again(prompt);
    if (is_allowed(code, allowed)) return code;
  }
}

// Y, N or Enter.
std::optional<uint8_t> wait_for_yes_no() {
  return wait_for_allowed_key("NY\n");
}

void write_answer(bool yes) {
  terminal.write_text(yes_no_text(yes).c_str());
  terminal.new_lines(1);
}

// The answer of a question whose Enter means yes when `enter_means_yes`, its word written.
Answer answer_with_default(bool enter_means_yes) {
  const std::optional<uint8_t> key = wait_for_yes_no();
  if (!key) return Answer::keys_ended;
  const bool yes = enter_means_yes ? *key != 'N' : *key == 'Y';
  write_answer(yes);
  return yes ? Answer::yes : Answer::no;
}

}  // namespace

std::optional<uint8_t> read_keyboard_byte() {
  const int byte = keyboard::read_byte();
  if (byte == keyboard::SIGNALLED) {
    keyboard::note_keys_end(keyboard::KeysEnd::signal);
    return std::nullopt;
  }
  if (byte < 0) {
    keyboard::note_keys_end(keyboard::KeysEnd::input_ended);
    return std::nullopt;
  }
  return static_cast<uint8_t>(byte);
}

uint8_t upper_case(uint8_t code) {
  if (code >= 'a' && code <= 'z') return static_cast<uint8_t>(code - 'a' + 'A');
  return code;
}

void set_help_hook(HelpHook hook) {
  help_hook = std::move(hook);
}

void set_answer_word_hook(AnswerWordHook hook) {
  answer_word_hook = hook;
}

void set_cursor_shape(int16_t shape) {
  bios::VideoRegs regs;
  regs.ah = BIOS_SET_CURSOR_SHAPE;
  if (shape == CURSOR_HIDDEN) {
    regs.ch = CURSOR_OFF_BIT;
    regs.cl = 0;
  } else {
    regs.ch = NORMAL_CURSOR_TOP;
    regs.cl = NORMAL_CURSOR_BOTTOM;
  }
  screen_bios_call(regs);
}

std::optional<int8_t> read_key() {
  set_cursor_shape(CURSOR_NORMAL);
  terminal.line_count = 0;
  const std::optional<uint8_t> byte = read_keyboard_byte();
  if (!byte) return std::nullopt;
  uint8_t code = *byte;
  if (code == 0) {
    if (!read_keyboard_byte()) return std::nullopt;
    code = KEY_EXTENDED;
  }
  if (code == KEY_HELP) {
    // The help page's pause shows no cursor, as every other pause.
    set_cursor_shape(CURSOR_HIDDEN);
    if (help_hook) {
      help_hook();
      help_page_shown = true;
    }
    code = 0;
  }
  if (code == CARRIAGE_RETURN) code = LINE_FEED;
  set_cursor_shape(CURSOR_HIDDEN);
  return static_cast<int8_t>(code);
}

void write_line_stoppable(bool& stopped, const char* text) {
  if (stopped) return;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto b = static_cast<uint8_t>(*p);
    terminal.put_char(b);
    if (b == SPACE || b == COLOR_CODE || !keyboard::key_waiting()) continue;
    const std::optional<int8_t> key = read_key();
    if (!key) {
      stopped = true;
      return;
    }
    if (static_cast<uint8_t>(*key) == SPACE) {
      stopped = true;
      terminal.new_lines(1);
      return;
    }
  }
}

std::optional<uint8_t> choose_key(const char* allowed) {
  const std::optional<uint8_t> code = wait_for_allowed_key(allowed);
  if (!code) return std::nullopt;
  terminal.put_char(*code);
  terminal.new_lines(1);
  return code;
}

Answer confirm_default_yes() {
  return answer_with_default(true);
}

Answer confirm_default_no() {
  return answer_with_default(false);
}

std::string yes_no_text(bool yes) {
  if (answer_word_hook == nullptr) return "";
  return answer_word_hook(yes);
}

}  // namespace term
