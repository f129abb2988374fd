/*
 * Runs the network check over the selected network's files and turns its report into a SendCheck,
 * which tells the sender whether to go on and what to log. When there are no files to check or no
 * findings, the default SendCheck lets the send go with an empty note. One error is enough to take
 * the path that can stop a send; warnings alone never stop it. A batch run lists the findings on
 * standard error and asks nothing, while the menus use the terminal.
 */
#include "app/send_check.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "netupdate/node_list_cache.h"
#include "platform/dos_file.h"
#include "platform/error_line.h"
#include "terminal/control_chars.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"

namespace app {

using netupdate::read_current_nodes;
using records::NET_TYPE_WWIV;
using term::Answer;
using term::confirm_default_no;
using term::in_color;
using term::REFUSAL_SLOT;
using term::terminal;

namespace {

// A batch run's standard error gets the first findings and the count of the rest.
constexpr std::size_t MAX_LISTED_FINDINGS = 20;
constexpr auto SEND_ANYWAY = in_color<5>("Send anyway? ");
// Findings are wrapped to the screen's 80 columns less the last, which
// would move the cursor to the next row by itself.
constexpr std::size_t SCREEN_LINE_WIDTH = 79;

// The nodes the sends go to: those of BBSDATA.NET up to a stale tail.
std::optional<std::vector<uint16_t>> compiled_nodes(Program& program) {
  return read_current_nodes(program.current_network.directory(), program.node_lists);
}

std::string plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// A finding with the file's path in the host's form, so that a log names
// the very file; `directory` is the network's DOS prefix.
std::string finding_with_path(const netcheck::Finding& finding, const std::string& directory) {
  // Works on a copy, so the report keeps the file name without the directory, as the screen's
  // listing prints it.
  netcheck::Finding located = finding;
  located.file = dos::shown_path(directory + finding.file);
  return netcheck::format_finding(located);
}

void list_on_standard_error(const netcheck::Report& report, const std::string& directory) {
  const std::size_t shown = std::min(report.findings.size(), MAX_LISTED_FINDINGS);
  for (std::size_t i = 0; i < shown; ++i)
    error_line::write_error_line(finding_with_path(report.findings[i], directory) + "\n");
  // With 23 findings, 20 are listed and the last line says "... and 3 more findings"; with 21 it
  // says "1 more finding".
  if (report.findings.size() > shown)
    error_line::write_error_line("... and " +
                                 plural(report.findings.size() - shown, "more finding") +
                                 " (kelcheck " + dos::shown_path(directory) + " lists them all)\n");
}

// Lines of at most `width` characters, broken at blanks where there are any.
std::vector<std::string> wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  while (text.size() > width) {
    // The blank may stand at index `width` itself, since it is dropped: "ab cd ef" at width 5
    // breaks at index 5 into "ab cd" and "ef".
    std::size_t cut = text.rfind(' ', width);
    // Text with no blank in reach is cut hard at the width, and a leading blank must not give an
    // empty line. The width has to be above 0, or nothing would be taken off and the loop would
    // not end.
    if (cut == std::string_view::npos || cut == 0) cut = width;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  lines.emplace_back(text);
  return lines;
}

void write_screen_line(const std::string& text) {
  terminal.write_text(text.c_str());
  terminal.new_lines(1);
}

// Every finding, paged as any long screen output is.
void show_on_screen(const netcheck::Report& report) {
  terminal.new_lines(1);
  for (const netcheck::Finding& finding : report.findings) {
    for (const std::string& line : wrapped(netcheck::format_finding(finding), SCREEN_LINE_WIDTH))
      write_screen_line(line);
  }
}

std::string found_text(const netcheck::Report& report) {
  return netcheck::count_text(report) + " in the network's files";
}

SendCheck refused(const netcheck::Report& report, const char* send) {
  terminal.new_lines(1);
  const std::string line = std::string(send) + " was not sent: " + netcheck::count_text(report) +
                           " (kelcheck lists them)";
  // Wrapped before it is coloured: the colour codes take no column and must not count toward the
  // width, and each part then carries its own colour start and end.
  for (const std::string& part : wrapped(line, SCREEN_LINE_WIDTH))
    write_screen_line(in_color(REFUSAL_SLOT, part));
  return {false, "the network check found " + netcheck::count_text(report), report.errors};
}

SendCheck sent_despite_errors(const netcheck::Report& report) {
  return {true, "network check: " + netcheck::count_text(report) + ", sent unchecked",
          report.errors};
}

// Lists the findings first, so that the operator knows them when the question comes. A batch run
// never asks: send_unchecked alone decides there, and it has no effect on the menus' branch, where
// only a yes sends.
SendCheck after_errors(Program& program, const netcheck::Report& report, const char* send,
                       const std::string& directory) {
  if (program.batch_run) {
    list_on_standard_error(report, directory);
    return program.send_unchecked ? sent_despite_errors(report) : refused(report, send);
  }
  show_on_screen(report);
  terminal.new_lines(1);
  terminal.write_text(SEND_ANYWAY.data());
  const Answer answer = confirm_default_no();
  // The keys have ended: nothing is sent, and nothing more written.
  if (answer == Answer::keys_ended) return {false, "the keys ended", report.errors};
  terminal.new_lines(1);
  return answer == Answer::yes ? sent_despite_errors(report) : refused(report, send);
}

SendCheck after_warnings(Program& program, const netcheck::Report& report,
                         const std::string& directory) {
  if (program.batch_run) {
    list_on_standard_error(report, directory);
  } else {
    terminal.new_lines(1);
    write_screen_line(found_text(report) + " (kelcheck lists them)");
  }
  return {true, "network check: " + netcheck::count_text(report), 0};
}

// A directory that does not resolve and a read that fails both come back as nothing; the error
// text is dropped here.
std::optional<netcheck::NetworkFiles> files_in(const std::string& dos_dir) {
  const auto host_dir = dos::resolve_directory(dos_dir);
  if (!host_dir) return std::nullopt;
  netcheck::NetworkFiles files;
  std::string error;
  if (!netcheck::read_network_files(*host_dir, files, error)) return std::nullopt;
  return files;
}

// The own node and the compiled nodes come from the selected network, so `files` must have been
// read from that same network. The compiled nodes may be nothing, and are handed on that way.
netcheck::Report check_files(Program& program, const netcheck::NetworkFiles& files) {
  netcheck::CheckContext context;
  context.own_node = program.current_network.own_node;
  context.compiled_nodes = compiled_nodes(program);
  return netcheck::check_network(files, context);
}

}  // namespace

// Makes no test of the network's type; files_check_text does that before it calls.
std::optional<netcheck::Report> check_selected_network(Program& program) {
  const auto files = files_in(program.current_network.directory());
  if (!files) return std::nullopt;
  return check_files(program, *files);
}

std::optional<netcheck::NetworkFiles> read_files_to_check(const Program& program) {
  // A Fidonet-type network keeps no node list of these files.
  if (program.current_network.record.type != NET_TYPE_WWIV) return std::nullopt;
  return files_in(program.current_network.directory());
}

std::string files_check_text(Program& program) {
  if (program.current_network.record.type != NET_TYPE_WWIV) return {};
  const auto report = check_selected_network(program);
  if (!report) return "cannot be read";
  if (report->findings.empty()) return netcheck::count_text(*report);
  return netcheck::count_text(*report) + " (kelcheck lists them)";
}

SendCheck check_before_send(Program& program, const char* send) {
  return check_before_send(program, send, read_files_to_check(program));
}

SendCheck check_before_send(Program& program, const char* send,
                            const std::optional<netcheck::NetworkFiles>& files) {
  if (!files) return {};
  const netcheck::Report report = check_files(program, *files);
  if (report.findings.empty()) return {};
  const std::string directory = program.current_network.directory();
  // Errors are looked at first: a report with 1 error and 5 warnings goes whole to after_errors,
  // whose listing covers the warnings too.
  if (report.errors > 0) return after_errors(program, report, send, directory);
  return after_warnings(program, report, directory);
}

}  // namespace app
