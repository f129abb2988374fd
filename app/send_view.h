#pragma once
// The operator's view of the sends and the ping on the terminal: their
// progress, refusals and question as the screen has always shown them.

#include <cstddef>
#include <string>

#include "netupdate/send_view.h"

namespace app {

class TerminalSendView : public netupdate::SendView {
 public:
  void packets_begin() override;
  void packets_end() override;
  void nodes_listed(std::size_t count) override;
  void file_read() override;
  void quick_ping() override;
  void ping_ended() override;
  void refused(const char* refusal, bool expert) override;
  netupdate::SubsInfAnswer delete_subs_inf() override;
};

// A refusal of the role test as the screen shows it, in its colour.
std::string refusal_in_color(const char* refusal);
// A text without its colour codes: "\0036This is for network NCs only\0030"
// is "This is for network NCs only"; nullptr is the empty text.
std::string plain_text(const char* text);

}  // namespace app
