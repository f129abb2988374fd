// Placeholders until the terminal lands; the file goes away then.
#include "terminal/keys.h"
#include "terminal/terminal.h"
// terminal/terminal.cpp defines this member as well, so a program can link only one of the two
// files.
bool Terminal::color_code_pending = false;
ColorSet::ColorSet() {}
void ColorSet::set_entry(int16_t, uint8_t) {}
void ColorSet::set_attribute(uint8_t) {}
void ColorSet::select_color(int16_t) {}
Terminal::Terminal() {}
void Terminal::put_char(uint8_t) {}
void Terminal::write_text(const char*) {}
void Terminal::write_centered(const char*) {}
void Terminal::new_lines(int16_t) {}
void Terminal::move_cursor(int16_t, int16_t) {}
void Terminal::pause_prompt() {}
void Terminal::screen_char(uint8_t) {}
void screen_bios_call(bios::VideoRegs&) {}
int8_t read_key() { return 0; }
void set_cursor_shape(int16_t) {}
void write_line_stoppable(int16_t&, const char*) {}
// Answers with the first character of the list without reading a key; `allowed` must not be null,
// and an empty list gives 0.
uint8_t choose_key(const char* allowed) { return static_cast<uint8_t>(allowed[0]); }
int ask_yes() { return 1; }
int ask_no() { return 1; }
const char* yes_no_text(int) { return ""; }
