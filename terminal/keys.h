#pragma once
// The key reader and the prompts built on it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace term {

constexpr int16_t CURSOR_HIDDEN = 0;
constexpr int16_t CURSOR_NORMAL = 1;
constexpr uint8_t KEY_EXTENDED = 0xFF;
constexpr uint8_t KEY_HELP = 0x0F;

// What the help key shows: the program installs it, with its own state bound
// in, once its help pages are known; until then the help key only gives the
// code 0.
using HelpHook = std::function<void()>;
void set_help_hook(HelpHook hook);
// The words written for a yes and a no answer: the program installs them
// from its numbered texts, looked up at every use. Until then, empty.
using AnswerWordHook = std::string (*)(bool yes);
void set_answer_word_hook(AnswerWordHook hook);

// The key readers and prompts give no key (Answer::keys_ended for the
// questions) once the keys have ended: the input has ended, or a signal asks
// the program to end. keyboard::keys_end() then says which; the run ends at
// the program's top, to which every caller returns at once.
std::optional<int8_t> read_key();
// One byte from the keyboard, waiting for it. For readers of their own that
// skip what read_key does.
std::optional<uint8_t> read_keyboard_byte();
// A lower-case letter a-z as its upper-case letter; any other code as it is.
uint8_t upper_case(uint8_t code);
void set_cursor_shape(int16_t shape);
// Writes the text unless `stopped`; a space pressed while it is written sets
// `stopped` and ends the line. Keys that have ended stop it without a word.
void write_line_stoppable(bool& stopped, const char* text);
std::optional<uint8_t> choose_key(const char* allowed);
// The questions answered with Y, N or Enter (which takes the default). The
// answer's word is written.
enum class Answer { yes, no, keys_ended };
Answer confirm_default_yes();
Answer confirm_default_no();
std::string yes_no_text(bool yes);

}  // namespace term
