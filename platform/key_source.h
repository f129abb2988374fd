#pragma once
// Where the keyboard's bytes come from outside the tests' scripted keys: a
// standard input that is redirected, read byte by byte, or the keys of the
// terminal or console (extended keys as 0 and their scan code).
namespace key_source {

// True when standard input is a file or a pipe, not keys.
bool input_is_redirected();

// The next byte of a redirected standard input; keyboard.h's INPUT_ENDED at
// its end, SIGNALLED at once when a signal asks the program to end.
int read_plain_byte();

// Waits for the next key byte; INPUT_ENDED once the input is gone,
// SIGNALLED as above.
int read_key_byte();

// True when a key byte can be read without waiting.
bool key_waiting();

// Puts back the mode of the terminal or console that the first key wait
// changed; nothing when none did. Safe to call twice.
void restore_input_mode();

}  // namespace key_source
