#pragma once
// What a send or a ping did: sent, skipped (nothing to send, as when a file is
// missing), refused (a role the operator lacks), failed (a packet file that
// cannot be used, a write that failed) or unchanged (only the files that
// changed were asked for, and none had), with what went out. The caller turns
// it into the batch run's exit code, the line of the log of sends and the
// line on the screen that says what did not go.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace netupdate {

enum class SendResult { skipped, sent, refused, failed, unchanged };

// One reason why something did not go, with the files it kept back: "P2.NET
// cannot be written" with BBSLIST.NET and CONNECT.NET. A skip's or a
// refusal's reason names no file.
struct SendProblem {
  std::string cause;
  std::vector<std::string> files;
  bool notices = false;  // the files went; their notices did not
};

struct SendOutcome {
  SendResult result = SendResult::skipped;
  // Why it was skipped, refused or failed, each cause once: the problems in
  // words, "P2.NET cannot be written: BBSLIST.NET, CONNECT.NET not sent".
  std::string reason;
  std::vector<SendProblem> problems;       // in the order they first came
  std::vector<std::string> files;          // the files sent, or "ping"
  std::size_t nodes = 0;                   // the nodes of the longest node list sent
  uint64_t bytes = 0;                      // written into packet and pending files
  std::vector<std::string> pending_files;  // WWIV 5: the pending files made
  std::string check;                       // what the check of the files before it found
  std::string changes;                     // what changed since the last full update

  bool refused_or_failed() const {
    return result == SendResult::refused || result == SendResult::failed;
  }
  // Everything went: sent, and nothing was skipped or lost on the way.
  bool went_whole() const { return result == SendResult::sent && problems.empty(); }
};

// A file's name as the outcome gives it: in upper case, as the BBS names
// its network files ("bbslist.net" is BBSLIST.NET).
std::string outcome_file_name(const char* file_name);

// One file (or "ping") sent to `nodes` nodes in `bytes` bytes.
SendOutcome sent_send(std::string what, std::size_t nodes, uint64_t bytes);
SendOutcome skipped_send(std::string reason);
SendOutcome refused_send(std::string reason);
// `file` (or "ping") not sent, because of `cause`.
SendOutcome failed_send(std::string cause, std::string file);
// `file` went without its notice, because of `cause`: a failure all the same.
SendOutcome notice_failed(std::string cause, std::string file);
// Nothing was sent because nothing had changed.
SendOutcome unchanged_send();

// Adds the outcome of one file of an operation to the operation's: a failure
// of any file makes the operation's a failure, else one file sent makes it
// sent; the files, bytes and pending files add up, and the problems of the
// files not sent are kept in their order, the files of one cause together.
void add_file_outcome(SendOutcome& operation, const SendOutcome& file);

// The problems in words, as `reason` holds them.
std::string problems_text(const std::vector<SendProblem>& problems);

}  // namespace netupdate
