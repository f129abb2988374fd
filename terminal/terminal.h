#pragma once
// All screen output of kel: the colour set, the one terminal object with its
// colour codes, line counting and pause prompt, and the screen driver that
// draws through the video BIOS.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/video_bios.h"
#include "terminal/control_chars.h"

namespace term {

constexpr int COLOR_SLOTS = 10;
constexpr char PAUSE_TEXT[] = "[PAUSE]";

class ColorSet {
 public:
  ColorSet();

  void set_entry(int16_t slot, uint8_t attribute);
  void set_attribute(uint8_t attribute);
  void select_color(int16_t slot);

  std::array<uint8_t, COLOR_SLOTS> color_table{};
  std::array<uint8_t, COLOR_SLOTS> mono_table{};
  bool use_mono = false;
  uint8_t current_attribute = 0;
};

class Terminal : public ColorSet {
 public:
  Terminal();

  void put_char(uint8_t c);
  void write_text(const char* text);
  void write_centered(const char* text);
  void new_lines(int16_t count);
  void move_cursor(int16_t column, int16_t row);
  void pause_prompt();
  // Cells as they stood on the screen, written again from the cursor on:
  // each in its own colour, every character as its glyph. The colour in use
  // stays as it was.
  void write_cells(const bios::Cell* cells, std::size_t count);

  // Screen driver.
  void screen_char(uint8_t c);
  // True for the bytes that screen_char draws as glyphs, false for the
  // control characters it acts on.
  static constexpr bool is_glyph(uint8_t c) {
    return c != CARRIAGE_RETURN && c != LINE_FEED && c != FORM_FEED && c != BACKSPACE;
  }

  int16_t page_height = 25;
  int16_t last_row = 24;
  int16_t line_count = 0;
  bool pause_enabled = true;

  // Shared by all writes: a Ctrl-C has been written, the next byte is its digit.
  static bool color_code_pending;

 private:
  void carriage_return();
  void line_feed();
  void clear_screen();
  void back_space();
  void draw_glyph(uint8_t c);
  // A run of glyphs (is_glyph) in the current colour: drawn a row at a time.
  void draw_glyphs(const uint8_t* glyphs, std::size_t count);
  void draw_scrolled_rows(const uint8_t* glyphs, std::size_t rows);
  bool in_slot_0() const;
  void next_row(uint8_t row);
  void scroll_up();
  void write_blanks(long count);
};

// The one gate through which the screen driver and move_cursor reach the video BIOS.
void screen_bios_call(bios::VideoRegs& regs);

extern Terminal terminal;

// A request turned down: the message centred on a line of its own, and a
// pause to read it unless the operator is an expert.
void refuse(const char* message, bool expert);

}  // namespace term
