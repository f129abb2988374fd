#pragma once
// A SendView that only records what it is told, for the tests that run a send
// or a ping with no terminal at all: every call in order, and each kind
// counted, with the answer to the SUBS.INF question that the test sets.

#include <cstddef>
#include <string>
#include <vector>

#include "netupdate/send_view.h"

namespace nettest {

class RecordingSendView : public netupdate::SendView {
 public:
  struct Refusal {
    std::string text;
    bool expert = false;
    bool operator==(const Refusal&) const = default;
  };

  void packets_begin() override {
    told.push_back("packets begin");
    ++packets_begun;
  }
  void packets_end() override {
    told.push_back("packets end");
    ++packets_ended;
    if (packets_ended > packets_begun) ended_unbegun_ = true;
  }
  void nodes_listed(std::size_t count) override {
    told.push_back("nodes " + std::to_string(count));
    node_counts.push_back(count);
  }
  void file_read() override {
    told.push_back("file read");
    ++files_read;
  }
  void quick_ping() override {
    told.push_back("quick ping");
    ++quick_pings;
  }
  void ping_ended() override {
    told.push_back("ping ended");
    ++pings_ended;
  }
  void refused(const char* refusal, bool expert) override {
    told.push_back(std::string("refused: ") + refusal + (expert ? " (expert)" : ""));
    refusals.push_back({refusal, expert});
  }
  netupdate::SubsInfAnswer delete_subs_inf() override {
    told.push_back("delete SUBS.INF?");
    ++subs_inf_questions;
    return subs_inf_answer;
  }

  // Every run of packets that began has ended, and none ended before it
  // began: what gives the terminal its pause prompt back.
  bool packets_balanced() const { return packets_begun == packets_ended && !ended_unbegun_; }

  // Forgets what it was told, as a fresh view; the answer stays.
  void forget() {
    const netupdate::SubsInfAnswer answer = subs_inf_answer;
    *this = RecordingSendView();
    subs_inf_answer = answer;
  }

  std::vector<std::string> told;  // every call, in order
  int packets_begun = 0;
  int packets_ended = 0;
  std::vector<std::size_t> node_counts;  // of each nodes_listed, in order
  int files_read = 0;
  int quick_pings = 0;
  int pings_ended = 0;
  std::vector<Refusal> refusals;
  int subs_inf_questions = 0;
  netupdate::SubsInfAnswer subs_inf_answer =
      netupdate::SubsInfAnswer::keep;  // what the question gets

 private:
  bool ended_unbegun_ = false;
};

}  // namespace nettest
