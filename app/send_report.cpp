#include "app/send_report.h"

#include "app/program.h"
#include "platform/error_line.h"
#include "terminal/terminal.h"

namespace app {

using netupdate::SendOutcome;
using netupdate::SendResult;
using term::terminal;

void tell_problem(const Program& program, const std::string& text) {
  terminal.write_text(("\0036" + text + "\0030").c_str());
  terminal.new_lines(1);
  if (program.batch_run) error_line::write_error_line(text + "\n");
}

void tell_failure(const Program& program, const SendOutcome& outcome) {
  if (outcome.result == SendResult::failed) tell_problem(program, outcome.reason);
}

void tell_line(const std::string& text) {
  terminal.write_text(text.c_str());
  terminal.new_lines(1);
}

}  // namespace app
