#pragma once
// What a send or a ping did: sent, skipped (nothing to send, as when a file is
// missing), refused (a role the operator lacks) or failed (a packet file that
// cannot be used, a write that failed), with what went out. The caller turns
// it into the batch run's exit code and the line of the log of sends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class SendResult { skipped, sent, refused, failed };

struct SendOutcome {
  SendResult result = SendResult::skipped;
  std::string reason;                      // why it was skipped, refused or failed
  std::vector<std::string> files;          // the files sent, or "ping"
  std::size_t nodes = 0;                   // the nodes of the longest node list sent
  uint64_t bytes = 0;                      // written into packet and pending files
  std::vector<std::string> pending_files;  // WWIV 5: the pending files made
  std::string check;                       // what the check of the files before it found

  bool refused_or_failed() const {
    return result == SendResult::refused || result == SendResult::failed;
  }
};

// A file's name as the outcome gives it: in upper case, as the BBS names
// its network files ("bbslist.net" is BBSLIST.NET).
std::string outcome_file_name(const char* file_name);

// One file (or "ping") sent to `nodes` nodes in `bytes` bytes.
SendOutcome sent_send(std::string what, std::size_t nodes, uint64_t bytes);
SendOutcome skipped_send(std::string reason);
SendOutcome refused_send(std::string reason);
SendOutcome failed_send(std::string reason);

// Adds the outcome of one file of an operation to the operation's: a failure
// of any file makes the operation's a failure, else one file sent makes it
// sent; the files, bytes and pending files add up, and the reasons of the
// files not sent are kept in their order.
void add_file_outcome(SendOutcome& operation, const SendOutcome& file);
