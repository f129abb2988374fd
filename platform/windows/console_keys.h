#pragma once
// Key events of the Windows console as bytes of the DOS keyboard: an
// ordinary key is its byte of the PC character set, an extended key a 0 byte
// followed by its BIOS scan code. The console sends no escape sequences, so
// Escape is a key at once.

#include <windows.h>

#include <string>

namespace console_keys {

// The bytes of one input event: a key pressed (its repeat count times), or
// nothing for a key released, a modifier alone and keys the PC has not.
std::string decode_console_key(const KEY_EVENT_RECORD& key);

}  // namespace console_keys
