#pragma once
// The DOS keyboard through console input: a test whether a key is waiting, and
// reading one byte without echo. An extended key arrives as a 0 byte followed
// by its BIOS scan code (Up 0x48, Down 0x50, Left 0x4B, Right 0x4D, Home 0x47,
// End 0x4F, PgUp 0x49, PgDn 0x51, Ins 0x52, Del 0x53, F1-F10 0x3B-0x44,
// F11 0x85, F12 0x86). Enter is 0x0D, Backspace 0x08, Escape 0x1B, control
// keys their control bytes (Ctrl-C is 0x03, a key, not an interrupt).

#include <cstddef>
#include <optional>
#include <string_view>

namespace keyboard {

// What read_byte gives in place of a byte.
constexpr int INPUT_ENDED = -1;
constexpr int SIGNALLED = -2;

// Why the keys have stopped coming: the input has ended, or a signal asks
// the program to end.
enum class KeysEnd { input_ended, signal };

// True when a key can be read without waiting. When standard input is not a
// terminal, no key ever counts as waiting.
bool key_waiting();

// Waits for one byte (showing the screen first); INPUT_ENDED once the input
// has ended, SIGNALLED at once when a signal asks the program to end.
int read_byte();

// The key reader notes what it found in place of a key, so that the code
// above an operation that asked a question sees that the run must end, and
// the program's top sees why. The pause prompt, which takes the end of the
// input for a key, notes nothing. script() clears it.
void note_keys_end(KeysEnd end);
std::optional<KeysEnd> keys_end();

// Gives standard input back in the mode it had before the first key wait.
// Nothing does it at exit: whatever ends the process calls it first.
void restore_input_mode();

// Memory mode (tests): the keys that the next reads get, in order. Once they
// are used up, read_byte returns -1. With `waiting_visible`, key_waiting
// answers yes while scripted keys remain.
void script(std::string_view bytes, bool waiting_visible = false);
// Scripted keys not read yet.
std::size_t script_remaining();

}  // namespace keyboard
