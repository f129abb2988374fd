// The form's layout: every label but the second is 32 characters wide, so the
// value letters stand in column 32; the second label follows the first
// value on row 0 and puts its value in column 68. Rows 3 to 5 stay empty.

#include "settings_ui/options_screen.h"

#include <array>
#include <cstring>
#include <optional>

#include "platform/keyboard.h"
#include "terminal/control_chars.h"
#include "terminal/keys.h"
#include "terminal/load_colors.h"
#include "terminal/terminal.h"

namespace settings_ui {

using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_FBACK_WITH_SUBS;
using records::SET_MONO;
using records::SET_OWN_COLORS;
using records::SET_SEND_SSM;
using records::SET_SUPER_FAST;
using records::Settings;
using records::UserRecord;
using term::CURSOR_HIDDEN;
using term::ESCAPE;
using term::FORM_FEED;
using term::load_colors;
using term::read_keyboard_byte;
using term::set_cursor_shape;
using term::terminal;
using term::upper_case;

namespace {

constexpr int16_t VALUE_COLUMN = 32;
constexpr int16_t LEAVING_ROW = 10;  // the last option's row plus 2
// An extended key arrives as two bytes: this one first, then its scan code.
constexpr uint8_t EXTENDED_KEY = 0;
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;
constexpr uint8_t SCAN_DOWN = 0x50;

// The offsets are added to VALUE_COLUMN and to the option's own index. Option 1 lands in column 32
// + 36 = 68 on row 1 - 1 = 0, option 4 on row 4 + 2 = 6.
struct Option {
  const char* label;
  uint16_t flag;
  int16_t column_offset;
  int16_t row_offset;
};

// The order fixes the index that the callers use and the path of the arrow keys. The row offsets
// must agree with the line breaks in draw_form, which no assertion checks.
constexpr std::array<Option, LAST_OPTION + 1> OPTIONS = {{
    {"Use KEL Colors                : ", SET_OWN_COLORS, 0, 0},
    {"   Use Black and White           : ", SET_MONO, 36, -1},
    {"Send SSM with update          : ", SET_SEND_SSM, 0, -1},
    {"Super Fast on Full Net?       : ", SET_SUPER_FAST, 0, -1},
    {"Send FBACKHDR.NET on update   : ", SET_FBACK_ON_UPDATE, 0, 2},
    {"Send FBACKHDR.NET with SUBS.* : ", SET_FBACK_WITH_SUBS, 0, 2},
    {"Expert Mode                   : ", SET_EXPERT, 0, 2},
}};

// Usable in the assertions below, for which std::strlen is not guaranteed to be a constant
// expression.
constexpr std::size_t text_length(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}
static_assert(text_length(OPTIONS[0].label) == VALUE_COLUMN);
// Option 1's label starts after the first value letter: 32 + 1 + 35 = 68. A label changed in
// length would separate the drawn letter from the place where the highlight goes.
static_assert(VALUE_COLUMN + 1 + text_length(OPTIONS[1].label) == VALUE_COLUMN + 36);
static_assert(text_length(OPTIONS[6].label) == VALUE_COLUMN);

// The highlight: black on light grey.
uint8_t highlight() {
  // 15 * 16 + 0 is 0xF0; compose_attribute clears the blink bit, which leaves 0x70.
  return compose_attribute(0, 15, false);
}

// The helpers below index OPTIONS without a check, so functions that take an index from outside
// ask here first.
bool valid(int index) {
  return index >= 0 && index <= LAST_OPTION;
}

int16_t value_column(int index) {
  return static_cast<int16_t>(VALUE_COLUMN + OPTIONS[index].column_offset);
}

int16_t value_row(int index) {
  return static_cast<int16_t>(index + OPTIONS[index].row_offset);
}

bool option_value(const Settings& settings, int index) {
  return (settings.flags & OPTIONS[index].flag) != 0;
}

// The letter in the highlight, the cursor left on it.
void draw_highlighted(const Settings& settings, int index) {
  terminal.move_cursor(value_column(index), value_row(index));
  terminal.set_attribute(highlight());
  show_yes_no(option_value(settings, index));
  // Writing the letter moved the cursor on; draw_plain relies on finding it back on the letter.
  terminal.move_cursor(value_column(index), value_row(index));
}

// The cursor stands on the letter: writing it again in the normal colour
// takes the highlight away.
void draw_plain(const Settings& settings, int index) {
  terminal.select_color(0);
  show_yes_no(option_value(settings, index));
}

void set_option(Settings& settings, int index, bool on) {
  const uint16_t flag = OPTIONS[index].flag;
  // Only the option's own bit changes. The cast is needed because the bit operators work in int.
  settings.flags = static_cast<uint16_t>(on ? settings.flags | flag : settings.flags & ~flag);
}

void draw_form(Settings& settings) {
  for (int index = 0; index <= LAST_OPTION; ++index) {
    terminal.write_text(OPTIONS[index].label);
    draw_option_value(settings, index);
    // Option 1 shares row 0 with option 0.
    if (index == 0) continue;
    terminal.new_lines(1);
    // Option 3 stands on row 2; one line break and three more lead to row 6, where option 4's
    // offset expects it.
    if (index == 3) terminal.new_lines(3);
  }
}

uint8_t arrow_code(uint8_t scan) {
  switch (scan) {
    case SCAN_UP:
      return OPTION_KEY_UP;
    case SCAN_LEFT:
      return OPTION_KEY_LEFT;
    case SCAN_RIGHT:
      return OPTION_KEY_RIGHT;
    case SCAN_DOWN:
      return OPTION_KEY_DOWN;
    default:
      return 0;
  }
}

}  // namespace

uint16_t option_flag(int index) {
  return valid(index) ? OPTIONS[index].flag : 0;
}

uint8_t compose_attribute(uint8_t foreground, uint8_t background, bool intense) {
  int attribute = background * 16 + foreground;
  // The blink bit is cut off after the sum, so a background of 8-15 comes out as its darker
  // counterpart 0-7.
  if (attribute & 0x80) attribute &= ~0x80;
  if (intense) attribute |= 0x08;
  return static_cast<uint8_t>(attribute);
}

void show_yes_no(bool value) {
  terminal.put_char(value ? 'Y' : 'N');
}

std::optional<uint8_t> read_option_key() {
  terminal.line_count = 0;
  std::optional<uint8_t> byte = read_keyboard_byte();
  if (!byte) return std::nullopt;
  const bool extended = *byte == EXTENDED_KEY;
  if (extended) byte = read_keyboard_byte();
  // Covers both reads: keys that end between the two bytes of an arrow key also give nothing.
  if (!byte) return std::nullopt;
  const uint8_t key = upper_case(*byte);
  // An extended key whose scan code equals 0x1B is not Escape; it goes on to arrow_code and gives
  // 0.
  if (key == ESCAPE && !extended) return OPTION_KEY_ESCAPE;
  if (extended) return arrow_code(key);
  return key;
}

void draw_option_value(const Settings& settings, int index) {
  if (valid(index)) show_yes_no(option_value(settings, index));
}

OptionEdit edit_option(Settings& settings, int index) {
  if (!valid(index)) return OptionEdit::no_option;
  draw_highlighted(settings, index);
  for (;;) {
    const std::optional<uint8_t> key = read_option_key();
    // Leaves without draw_plain, so the highlight stays visible on the current option.
    if (!key) return OptionEdit::keys_ended;
    switch (*key) {
      case 'Y':
      case 'N':
        set_option(settings, index, *key == 'Y');
        // Draws from the stored flag, so the letter shows what the settings now hold, and the loop
        // stays on this option.
        draw_highlighted(settings, index);
        break;
      case OPTION_KEY_UP:
      case OPTION_KEY_LEFT:
        draw_plain(settings, index);
        return OptionEdit::previous;
      case OPTION_KEY_DOWN:
      case OPTION_KEY_RIGHT:
        draw_plain(settings, index);
        return OptionEdit::next;
      case OPTION_KEY_ESCAPE:
        draw_plain(settings, index);
        return OptionEdit::leave;
      default:
        break;
    }
  }
}

bool options_screen(Settings& settings, const UserRecord& user) {
  terminal.new_lines(1);
  terminal.put_char(FORM_FEED);
  draw_form(settings);
  // A terminal's block cursor would invert the highlight back to the colours
  // of every other letter: the highlight alone shows the current option.
  set_cursor_shape(CURSOR_HIDDEN);
  int current = 0;
  // no_option only serves to enter the loop: `current` stays within 0-6, so edit_option does not
  // return it here.
  for (OptionEdit edit = OptionEdit::no_option; edit != OptionEdit::leave;) {
    edit = edit_option(settings, current);
    if (edit == OptionEdit::keys_ended) return false;
    // Wraps around at both ends: up from option 0 goes to 6, and down from 6 goes to 0.
    if (edit == OptionEdit::previous) current = current == 0 ? LAST_OPTION : current - 1;
    if (edit == OptionEdit::next) current = current == LAST_OPTION ? 0 : current + 1;
  }
  terminal.move_cursor(0, LEAVING_ROW);
  set_cursor_shape(CURSOR_HIDDEN);
  // Loaded only now, so the form keeps its colours while it is shown, even if a colour option is
  // changed.
  load_colors(settings, user);
  return true;
}

}  // namespace settings_ui
