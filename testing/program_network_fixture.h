#pragma once
// The network fixture on a Program of the test's own, for the tests of app/:
// the operations see that Program's state, and the fixture's current_network
// and settings are its fields. Fresh for each test.

#include "app/program.h"
#include "testing/network_fixture.h"

namespace fixture {

// A base of its own, named first, so that the Program is made before the
// network fixture binds references to its fields.
struct OwnProgram {
  app::Program program_;
};

class ProgramNetworkFixture : protected OwnProgram, public nettest::NetworkFixture {
 protected:
  ProgramNetworkFixture() : NetworkFixture(program_.current_network, program_.settings) {}
};

}  // namespace fixture
