#pragma once
// A SendView that only records what it is told, in order, for tests that run
// a send or a ping with no terminal at all.

#include <cstddef>
#include <string>
#include <vector>

#include "netupdate/send_view.h"

class RecordingSendView : public netupdate::SendView {
 public:
  void packets_begin() override { told.push_back("packets begin"); }
  void packets_end() override { told.push_back("packets end"); }
  void nodes_listed(std::size_t count) override {
    told.push_back("nodes " + std::to_string(count));
  }
  void file_read() override { told.push_back("file read"); }
  void quick_ping() override { told.push_back("quick ping"); }
  void ping_ended() override { told.push_back("ping ended"); }
  void refused(const char* refusal, bool expert) override {
    told.push_back(std::string("refused: ") + refusal + (expert ? " (expert)" : ""));
  }
  netupdate::SubsInfAnswer delete_subs_inf() override {
    told.push_back("delete SUBS.INF?");
    return subs_inf_answer;
  }

  std::vector<std::string> told;
  netupdate::SubsInfAnswer subs_inf_answer =
      netupdate::SubsInfAnswer::keep;  // what the question gets
};
