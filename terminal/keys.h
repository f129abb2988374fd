#pragma once
// The key reader and the prompts built on it.

#include <cstdint>

constexpr int16_t CURSOR_HIDDEN = 0;
constexpr int16_t CURSOR_NORMAL = 1;
constexpr uint8_t KEY_EXTENDED = 0xFF;
constexpr uint8_t KEY_HELP = 0x0F;

int8_t read_key();
void set_cursor_shape(int16_t shape);
void write_line_stoppable(int16_t& stop_flag, const char* text);
uint8_t choose_key(const char* allowed);
int ask_yes();
int ask_no();
const char* yes_no_text(int answer);
