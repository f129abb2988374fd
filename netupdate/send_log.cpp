/*
 * Turns the outcome of a send into one line of text and appends it to the log. send_log_line
 * builds the whole line in memory, and append_send_log then hands it over in a single write.
 */
#include "netupdate/send_log.h"

#include <cstdint>

#include "platform/dos_file.h"
#include "records/bbs_path.h"

namespace netupdate {

using records::bbs_path;

namespace {

std::string iso_time(const std::tm& time) {
  char text[32];
  // strftime returns 0 when the text does not fit; this form takes 19 characters and the final
  // zero for a four-digit year.
  if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &time) == 0) return "?";
  return text;
}

// One line whatever the name holds.
std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // as unsigned they stay unchanged.
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return shown;
}

std::string count_of(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

// "BBSLIST.NET CONNECT.NET to 4 nodes, 1386 bytes[, pending files ...]"
std::string what_went(const SendOutcome& outcome) {
  std::string text = joined(outcome.files) + " to " + count_of(outcome.nodes, "node", "nodes") +
                     ", " + count_of(outcome.bytes, "byte", "bytes");
  if (!outcome.pending_files.empty()) {
    text += outcome.pending_files.size() == 1 ? ", pending file " : ", pending files ";
    text += joined(outcome.pending_files);
  }
  return text;
}

// An empty reason gives no brackets at all, so a default outcome reads just "nothing sent".
std::string in_brackets(const std::string& reason) {
  return reason.empty() ? "" : " (" + reason + ")";
}

std::string result_text(const SendOutcome& outcome) {
  switch (outcome.result) {
    case SendResult::sent:
      return "sent " + what_went(outcome) + in_brackets(outcome.reason);
    case SendResult::skipped:
      return "nothing sent" + in_brackets(outcome.reason);
    case SendResult::refused:
      return "refused" + in_brackets(outcome.reason);
    case SendResult::failed:
      // A failed operation may still have sent some files. They are named after the reason, so the
      // line shows both what went and what did not.
      return "failed" + in_brackets(outcome.reason) +
             (outcome.files.empty() ? "" : ", sent " + what_went(outcome));
    case SendResult::unchanged:
      return "unchanged";
  }
  return "";
}

}  // namespace

std::string send_log_line(const std::tm& local_time, std::string_view network,
                          std::string_view send, const SendOutcome& outcome) {
  // With no network at all the refusal is still logged, under "-".
  const std::string name = network.empty() ? "-" : printable(network);
  const std::string check = outcome.check.empty() ? "" : "; " + outcome.check;
  const std::string changes = outcome.changes.empty() ? "" : "; " + outcome.changes;
  return iso_time(local_time) + " " + name + " " + std::string(send) + ": " +
         printable(result_text(outcome) + check + changes) + "\n";
}

std::tm local_time_now() {
  const std::time_t now = std::time(nullptr);
  // One thread: the C library's shared result is copied at once.
  const std::tm* parts = std::localtime(&now);
  // When the time cannot be broken down, a zeroed tm stands in, so the caller still gets a value
  // to format.
  return parts ? *parts : std::tm{};
}

bool append_send_log(const std::string& directory, std::string_view line) {
  const auto path = bbs_path(directory, SEND_LOG_NAME);
  dos::File log;
  if (!path || !log.open(*path, dos::OpenMode::append_create)) return false;
  // A short write counts as failure, but what was written stays in the log; nothing is cut back as
  // it is for packets.
  return log.write(line.data(), line.size()) == static_cast<long>(line.size());
}

}  // namespace netupdate
