/*
 * Tells the outcome of a send on the terminal, on standard error in a batch run, and in kel.log.
 * Colour codes are added only on the way to the terminal, so standard error gets the plain words.
 * Whether a log failure has been told is kept in Program, so that it holds from one send to the
 * next.
 */
#include "app/send_report.h"

#include "app/program.h"
#include "app/startup.h"
#include "netupdate/send_log.h"
#include "platform/dos_file.h"
#include "platform/error_line.h"
#include "records/bbs_path.h"
#include "terminal/control_chars.h"
#include "terminal/terminal.h"

namespace app {

using netupdate::append_send_log;
using netupdate::local_time_now;
using netupdate::send_log_line;
using netupdate::SEND_LOG_NAME;
using netupdate::SendOutcome;
using netupdate::SendResult;
using records::bbs_path;
using term::in_color;
using term::REFUSAL_SLOT;
using term::terminal;

void tell_problem(const Program& program, const std::string& text) {
  terminal.write_text(in_color(REFUSAL_SLOT, text).c_str());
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

namespace {

// On a line of its own, in the colour of a refusal; the path in the host's form.
void say_log_failure(const std::string& directory) {
  // When no DOS path can be formed, the message still names the log by its bare file name.
  const auto dos_path = bbs_path(directory, SEND_LOG_NAME);
  const std::string path = dos_path ? dos::shown_path(*dos_path) : SEND_LOG_NAME;
  terminal.new_lines(1);
  terminal.write_text(
      in_color(REFUSAL_SLOT, path + " cannot be written; the sends are not logged").c_str());
  terminal.new_lines(1);
}

}  // namespace

void log_send(Program& program, const char* send, const SendOutcome& outcome) {
  const std::string directory = log_dir(program);
  const std::string line =
      send_log_line(local_time_now(), program.current_network.name(), send, outcome);
  // The append stands first in the test, so each send tries the log again even after a failure was
  // told; the flag only silences the message.
  if (append_send_log(directory, line) || program.send_log_failure_said) return;
  program.send_log_failure_said = true;
  say_log_failure(directory);
}

}  // namespace app
