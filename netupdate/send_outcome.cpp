/*
 * Builds the outcome of a single send and merges the outcomes of several files into that of one
 * operation. Problems are kept as data, and the reason is worded from them anew after each merge,
 * so the two stay in step. A default SendOutcome is the starting point for merging, because
 * skipped gives way to any other result.
 */
#include "netupdate/send_outcome.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace netupdate {

namespace {

SendOutcome outcome(SendResult result, SendProblem problem) {
  SendOutcome made;
  made.result = result;
  // An empty cause adds no problem, so the reason stays empty too.
  if (!problem.cause.empty()) made.problems.push_back(std::move(problem));
  made.reason = problems_text(made.problems);
  return made;
}

// The order of rank is failed, refused, sent, unchanged, skipped. One file sent and one skipped
// give sent, but the skipped file's problem remains, so went_whole() is false.
SendResult combined(SendResult operation, SendResult file) {
  if (operation == SendResult::failed || file == SendResult::failed) return SendResult::failed;
  if (operation == SendResult::refused || file == SendResult::refused) return SendResult::refused;
  if (operation == SendResult::sent || file == SendResult::sent) return SendResult::sent;
  if (operation == SendResult::unchanged || file == SendResult::unchanged)
    return SendResult::unchanged;
  return SendResult::skipped;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string problem_text(const SendProblem& problem) {
  if (problem.files.empty()) return problem.cause;
  if (problem.notices) return problem.cause + ": no notice of " + joined(problem.files);
  return problem.cause + ": " + joined(problem.files) + " not sent";
}

// A cause met again adds its files to the first problem of that cause.
void add_problem(std::vector<SendProblem>& to, const SendProblem& problem) {
  // Lost files and lost notices are kept apart even when the cause is the same, because
  // problem_text words them differently.
  const auto same = std::find_if(to.begin(), to.end(), [&](const SendProblem& known) {
    return known.cause == problem.cause && known.notices == problem.notices;
  });
  if (same == to.end()) {
    to.push_back(problem);
    return;
  }
  // With "P2.NET cannot be written" known for BBSLIST.NET, the same cause with CONNECT.NET extends
  // that problem; a file already listed is not added twice.
  for (const std::string& file : problem.files) {
    if (std::find(same->files.begin(), same->files.end(), file) == same->files.end())
      same->files.push_back(file);
  }
}

}  // namespace

std::string outcome_file_name(const char* file_name) {
  std::string name = file_name;
  // toupper is defined only for unsigned char values and EOF, so a negative char must be converted
  // first.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

SendOutcome sent_send(std::string what, std::size_t nodes, uint64_t bytes) {
  SendOutcome sent;
  sent.result = SendResult::sent;
  sent.files.push_back(std::move(what));
  sent.nodes = nodes;
  sent.bytes = bytes;
  return sent;
}

SendOutcome skipped_send(std::string reason) {
  return outcome(SendResult::skipped, {std::move(reason), {}});
}

SendOutcome refused_send(std::string reason) {
  return outcome(SendResult::refused, {std::move(reason), {}});
}

SendOutcome failed_send(std::string cause, std::string file) {
  return outcome(SendResult::failed, {std::move(cause), {std::move(file)}});
}

SendOutcome notice_failed(std::string cause, std::string file) {
  return outcome(SendResult::failed, {std::move(cause), {std::move(file)}, true});
}

SendOutcome unchanged_send() {
  SendOutcome made;
  made.result = SendResult::unchanged;
  return made;
}

void add_file_outcome(SendOutcome& operation, const SendOutcome& file) {
  operation.result = combined(operation.result, file.result);
  for (const SendProblem& problem : file.problems) add_problem(operation.problems, problem);
  // Rebuilt from the problems, so a reason set without a problem behind it does not survive the
  // merge.
  operation.reason = problems_text(operation.problems);
  operation.files.insert(operation.files.end(), file.files.begin(), file.files.end());
  // The largest count, not the sum, since several files may go to the same nodes: files sent to 4
  // and 3 nodes give 4, while their bytes are added.
  operation.nodes = std::max(operation.nodes, file.nodes);
  operation.bytes += file.bytes;
  operation.pending_files.insert(operation.pending_files.end(), file.pending_files.begin(),
                                 file.pending_files.end());
}

std::string problems_text(const std::vector<SendProblem>& problems) {
  std::string text;
  for (const SendProblem& problem : problems)
    text += (text.empty() ? "" : "; ") + problem_text(problem);
  return text;
}

}  // namespace netupdate
