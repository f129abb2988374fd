/*
 * Shows the progress of sends and pings on the terminal as the view's methods are called.
 * packets_begin and packets_end enclose the dots and switch the terminal's shared pause flag.
 * refusal_in_color puts the colour codes round a refusal, and plain_text takes them off again.
 */
#include "app/send_view.h"

#include <cstdint>
#include <string>

#include "terminal/control_chars.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"

namespace app {

using netupdate::SubsInfAnswer;
using term::Answer;
using term::COLOR_CODE;
using term::confirm_default_no;
using term::in_color;
using term::REFUSAL_SLOT;
using term::refuse;
using term::terminal;

namespace {

constexpr auto DELETE_SUBS_INF = in_color<5>("SUBS.INF exists, do you wish to delete it? ");

}  // namespace

// The dots of a send never stop at a pause prompt.
void TerminalSendView::packets_begin() {
  terminal.pause_enabled = false;
}

void TerminalSendView::packets_end() {
  // Turns the pause on whatever it was before packets_begin; the earlier value is not kept.
  terminal.pause_enabled = true;
}

// One "." per node of a packet.
void TerminalSendView::nodes_listed(std::size_t count) {
  terminal.write_text(std::string(count, '.').c_str());
}

void TerminalSendView::file_read() {
  terminal.write_text("\nReading File\n");
}

void TerminalSendView::quick_ping() {
  terminal.write_text("Quick Pinging net");
}

void TerminalSendView::ping_ended() {
  terminal.new_lines(1);
}

void TerminalSendView::refused(const char* refusal, bool expert) {
  refuse(refusal_in_color(refusal).c_str(), expert);
}

SubsInfAnswer TerminalSendView::delete_subs_inf() {
  terminal.write_text("\n");
  terminal.write_text(DELETE_SUBS_INF.data());
  switch (confirm_default_no()) {
    case Answer::yes:
      return SubsInfAnswer::remove;
    // Kept apart from a no, so that the caller can tell ended keys from a wish to keep the file.
    case Answer::keys_ended:
      return SubsInfAnswer::keys_ended;
    case Answer::no:
      break;
  }
  return SubsInfAnswer::keep;
}

std::string refusal_in_color(const char* refusal) {
  return in_color(REFUSAL_SLOT, refusal);
}

// A code and the character after it are dropped together. A code that ends the text has no such
// character, and stepping over it would carry the loop past the terminating null.
std::string plain_text(const char* text) {
  std::string plain;
  for (; text != nullptr && *text != '\0'; ++text) {
    if (static_cast<uint8_t>(*text) != COLOR_CODE) {
      plain += *text;
    } else if (text[1] != '\0') {
      ++text;  // the colour code's digit
    }
  }
  return plain;
}

}  // namespace app
