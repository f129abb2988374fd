#pragma once
// The network fixture with the program's terminal view of the sends and the
// ping, for the program's tests that look at what a send shows on the
// in-memory screen and that answer its question with scripted keys. They link
// kel_app; the tests of netupdate/ record what is said with
// testing/recording_send_view.h instead.

#include "app/send_view.h"
#include "testing/network_fixture.h"

namespace nettest {

class SendFixture : public NetworkFixture {
 protected:
  app::TerminalSendView view_;
};

}  // namespace nettest
