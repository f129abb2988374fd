#pragma once
// What a send or a ping tells its operator and asks of them, as they go. The
// program draws it (on the terminal); the sender and the ping only say what
// happens, so they run without a screen.

#include <cstddef>

namespace netupdate {

// The answer to whether an existing SUBS.INF is to be deleted before a ping.
enum class SubsInfAnswer { keep, remove, keys_ended };

class SendView {
 public:
  virtual ~SendView() = default;

  // A run of packets begins and ends: what it shows between the two never
  // stops at a pause prompt.
  virtual void packets_begin() = 0;
  virtual void packets_end() = 0;
  // A packet is addressed to `count` nodes (the progress of every send and
  // normal ping).
  virtual void nodes_listed(std::size_t count) = 0;
  // An information file has been read into its packet.
  virtual void file_read() = 0;
  // A fast ping takes its node list from the index.
  virtual void quick_ping() = 0;
  // A ping that ended as it should: its line is closed.
  virtual void ping_ended() = 0;
  // The ping turned down on this network: `refusal` is its plain text; an
  // expert is not kept waiting to read it.
  virtual void refused(const char* refusal, bool expert) = 0;
  // SUBS.INF exists before a ping: whether to delete it.
  virtual SubsInfAnswer delete_subs_inf() = 0;
};

}  // namespace netupdate
