#pragma once
// The network fixture with the program's terminal view of the sends and the
// ping, for the tests that look at what a send shows on the in-memory screen
// and that answer its question with scripted keys. Its tests link kel_app.

#include "app/send_view.h"
#include "testing/network_fixture.h"

namespace nettest {

class SendFixture : public NetworkFixture {
 protected:
  app::TerminalSendView view_;
};

}  // namespace nettest
