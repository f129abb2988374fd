/*
 * Makes the outcome of a single file and folds several into the outcome of an operation. The
 * caller starts with a default SendOutcome, which is skipped, and passes each file's outcome to
 * add_file_outcome in the order of sending. That order shows in the joined reasons and file lists,
 * while the result does not depend on it.
 */
#include "netupdate/send_outcome.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

SendOutcome outcome(SendResult result, std::string reason) {
  SendOutcome made;
  made.result = result;
  made.reason = std::move(reason);
  return made;
}

void add_reason(std::string& to, const std::string& reason) {
  if (reason.empty()) return;
  if (!to.empty()) to += "; ";
  to += reason;
}

SendResult combined(SendResult operation, SendResult file) {
  // The worst result wins: failed, then refused, then sent, with skipped only when both are.
  if (operation == SendResult::failed || file == SendResult::failed) return SendResult::failed;
  if (operation == SendResult::refused || file == SendResult::refused) return SendResult::refused;
  if (operation == SendResult::sent || file == SendResult::sent) return SendResult::sent;
  return SendResult::skipped;
}

}  // namespace

std::string outcome_file_name(const char* file_name) {
  std::string name = file_name;
  // toupper is undefined for most negative values, which a signed char can hold, hence the cast.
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
  return outcome(SendResult::skipped, std::move(reason));
}

SendOutcome refused_send(std::string reason) {
  return outcome(SendResult::refused, std::move(reason));
}

SendOutcome failed_send(std::string reason) {
  return outcome(SendResult::failed, std::move(reason));
}

void add_file_outcome(SendOutcome& operation, const SendOutcome& file) {
  operation.result = combined(operation.result, file.result);
  add_reason(operation.reason, file.reason);
  operation.files.insert(operation.files.end(), file.files.begin(), file.files.end());
  // The larger count is kept, not the sum: two files to 4 nodes each stay 4, while 100 and 30
  // bytes make 130.
  operation.nodes = std::max(operation.nodes, file.nodes);
  operation.bytes += file.bytes;
  operation.pending_files.insert(operation.pending_files.end(), file.pending_files.begin(),
                                 file.pending_files.end());
}
