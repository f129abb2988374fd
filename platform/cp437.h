#pragma once
// The PC character set (code page 437) as Unicode, for showing the text screen
// on a modern terminal and in the plain transcript.

#include <cstdint>
#include <string>

namespace cp437 {

// The Unicode character of a byte's glyph (0x00 is a blank).
char32_t glyph(uint8_t byte);
std::string utf8(char32_t code);
std::string glyph_utf8(uint8_t byte);
// A plain ASCII character that looks like the glyph, for terminals that cannot
// show Unicode.
char ascii_stand_in(uint8_t byte);

}  // namespace cp437
