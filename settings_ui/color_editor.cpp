// Slots 8 and 9 of a table are neither listed nor changed: the colour number
// comes from a prompt that takes only the digits 0 to 7.

#include "settings_ui/color_editor.h"

#include <array>
#include <optional>

#include "terminal/control_chars.h"
#include "terminal/keys.h"
#include "terminal/load_colors.h"
#include "terminal/terminal.h"

namespace settings_ui {

using records::SET_EXPERT;
using records::SET_MONO;
using records::SET_OWN_COLORS;
using records::Settings;
using records::UserRecord;
using term::AfterText;
using term::Answer;
using term::choose_key;
using term::confirm_default_yes;
using term::in_color;
using term::load_colors;
using term::refuse;
using term::terminal;

namespace {

// Bounds the list, the chart and the names alike, and must match the digits offered by the
// prompts.
constexpr int EDITED_SLOTS = 8;
// The attribute byte holds the foreground in bits 0 to 2, intensity in bit 3, the background in
// bits 4 to 6 and blinking in bit 7. The same mask serves the background once it is shifted down
// by 4.
constexpr uint8_t FOREGROUND_BITS = 0x07;
constexpr uint8_t INTENSE = 0x08;
constexpr uint8_t BLINKING = 0x80;
constexpr uint8_t CHART_ZERO = 0x70;  // black on light grey, so black shows
constexpr uint8_t CHART_AFTER = 0x07;

constexpr std::array<const char*, EDITED_SLOTS> COLOR_NAMES = {
    "Black", "Blue", "Green", "Cyan", "Red", "Magenta", "Yellow", "White"};

// "realy" is misspelt on purpose: the message stays as sysops know it.
constexpr auto NOT_IN_USE = in_color<6, AfterText::same>(
    "You are not use KEL colors, so you realy don't need to change them");
constexpr auto WHICH = in_color<2, AfterText::same>("Change which (0-7, Q=Quit) ? ");
// The questions for a colour and its background end in the normal colour
// with a blank; the others leave the answer in their own colour.
constexpr auto FOREGROUND = in_color<2>("Foreground?");
constexpr auto BACKGROUND = in_color<2>("Background?");
constexpr auto INVERSED = in_color<5, AfterText::same>("Inversed? ");
constexpr auto INTENSIFIED = in_color<5, AfterText::same>("Intensified? ");
constexpr auto BLINK = in_color<5, AfterText::same>("Blinking? ");
constexpr auto IS_IT_OK = in_color<5, AfterText::same>("Is this OK? ");

bool mono(const Settings& settings) {
  return (settings.flags & SET_MONO) != 0;
}

// Points into settings itself, so a write through it changes the settings. Listing and storing
// both go through here and therefore use the same table.
uint8_t* edited_table(Settings& settings) {
  return mono(settings) ? settings.mono_colors : settings.colors;
}

// Valid for digit keys; color_editor sorts out 'Q' before calling it.
int digit_of(uint8_t key) {
  return key - '0';
}

void list_colors(Settings& settings) {
  const uint8_t* table = edited_table(settings);
  for (int k = 0; k < EDITED_SLOTS; ++k) {
    const std::string line = std::to_string(k) + ". Color #" + std::to_string(k) + " " +
                             describe_color(table[k], mono(settings));
    // The words come from the settings but the colour from the terminal's own table, so the two
    // agree as long as load_colors follows each change.
    terminal.select_color(static_cast<int16_t>(k));
    terminal.write_text(line.c_str());
    terminal.select_color(0);
    terminal.new_lines(1);
  }
}

void ask_in_color(const char* question) {
  terminal.write_text(question);
  terminal.write_text(" ");
}

// Each question of the editor gives nothing once the keys have ended, and the
// editor returns at once.
std::optional<uint8_t> ask_colors() {
  show_color_chart();
  terminal.select_color(0);
  terminal.new_lines(1);
  ask_in_color(FOREGROUND.data());
  const std::optional<uint8_t> foreground = choose_key("01234567");
  if (!foreground) return std::nullopt;
  ask_in_color(BACKGROUND.data());
  const std::optional<uint8_t> background = choose_key("01234567");
  if (!background) return std::nullopt;
  return static_cast<uint8_t>(digit_of(*foreground) + 16 * digit_of(*background));
}

// The grey level of the black-and-white table is that of its slot 1,
// whichever slot is being changed: its background when it has one, else its
// foreground.
std::optional<uint8_t> ask_inversed(const Settings& settings) {
  terminal.new_lines(1);
  terminal.write_text(INVERSED.data());
  const Answer inversed = confirm_default_yes();
  if (inversed == Answer::keys_ended) return std::nullopt;
  const uint8_t level_from = settings.mono_colors[1];
  const uint8_t background = (level_from >> 4) & FOREGROUND_BITS;
  const uint8_t level = background != 0 ? background : (level_from & FOREGROUND_BITS);
  return inversed == Answer::yes ? static_cast<uint8_t>(level * 16) : level;
}

// The bit when the answer to the question is yes.
std::optional<uint8_t> ask_bit(const char* question, uint8_t bit) {
  terminal.write_text(question);
  const Answer answer = confirm_default_yes();
  if (answer == Answer::keys_ended) return std::nullopt;
  return answer == Answer::yes ? bit : uint8_t{0};
}

std::optional<uint8_t> ask_attribute(const Settings& settings) {
  const std::optional<uint8_t> colors = mono(settings) ? ask_inversed(settings) : ask_colors();
  if (!colors) return std::nullopt;
  const std::optional<uint8_t> intense = ask_bit(INTENSIFIED.data(), INTENSE);
  if (!intense) return std::nullopt;
  terminal.new_lines(1);
  const std::optional<uint8_t> blinking = ask_bit(BLINK.data(), BLINKING);
  if (!blinking) return std::nullopt;
  terminal.new_lines(2);
  return static_cast<uint8_t>(*colors | *intense | *blinking);
}

void show_preview(uint8_t attribute, bool in_mono) {
  // Set directly, since the attribute is not in any slot yet; select_color(0) then ends the
  // preview's colour.
  terminal.set_attribute(attribute);
  terminal.write_text(describe_color(attribute, in_mono).c_str());
  terminal.select_color(0);
  terminal.new_lines(2);
}

// False when the keys have ended at the question.
bool store_if_confirmed(Settings& settings, const UserRecord& user, int slot, uint8_t attribute) {
  terminal.write_text(IS_IT_OK.data());
  const Answer answer = confirm_default_yes();
  if (answer == Answer::keys_ended) return false;
  if (answer == Answer::yes) {
    terminal.new_lines(1);
    terminal.select_color(0);
    terminal.write_text("Color Saved");
    terminal.new_lines(2);
    edited_table(settings)[slot] = attribute;
    load_colors(settings, user);
  } else {
    terminal.new_lines(1);
    terminal.write_text("Not saved, then.");
    terminal.new_lines(2);
  }
  return true;
}

}  // namespace

const char* color_name(int number) {
  // Guards the index at both ends, as negative numbers can be passed.
  if (number < 0 || number >= EDITED_SLOTS) return "";
  return COLOR_NAMES[static_cast<std::size_t>(number)];
}

std::string describe_color(uint8_t attribute, bool in_mono) {
  const int foreground = attribute & FOREGROUND_BITS;
  const int background = (attribute >> 4) & FOREGROUND_BITS;
  std::string text;
  if (in_mono) {
    // A foreground of 0 decides, whatever the background: 0x70 and 0x00 both read "Inversed",
    // while 0x03 reads "Normal".
    text = foreground != 0 ? "Normal" : "Inversed";
  } else {
    text = std::string(color_name(foreground)) + " on " + color_name(background);
  }
  if (attribute & INTENSE) text += ", Intense";
  if (attribute & BLINKING) text += ", Blinking";
  return text;
}

void show_color_chart() {
  terminal.new_lines(2);
  for (int k = 0; k < EDITED_SLOTS; ++k) {
    const std::string line = std::to_string(k) + ". " + color_name(k);
    // The number serves as the attribute, a foreground on black, except for 0, which would be
    // black on black.
    terminal.set_attribute(k == 0 ? CHART_ZERO : static_cast<uint8_t>(k));
    terminal.write_text(line.c_str());
    terminal.set_attribute(CHART_AFTER);
    terminal.new_lines(1);
  }
}

bool color_editor(Settings& settings, const UserRecord& user) {
  if ((settings.flags & SET_OWN_COLORS) == 0) {
    refuse(NOT_IN_USE.data(), (settings.flags & SET_EXPERT) != 0);
    return true;
  }
  terminal.new_lines(1);
  for (;;) {
    list_colors(settings);
    terminal.new_lines(1);
    terminal.write_text(WHICH.data());
    const std::optional<uint8_t> key = choose_key("Q01234567");
    if (!key) return false;
    if (*key == 'Q') return true;
    const int slot = digit_of(*key);
    const std::optional<uint8_t> attribute = ask_attribute(settings);
    if (!attribute) return false;
    show_preview(*attribute, mono(settings));
    if (!store_if_confirmed(settings, user, slot, *attribute)) return false;
  }
}

}  // namespace settings_ui
