/*
 * Checks that refusals get their colour codes for the screen and lose them for plain text, with
 * literal texts and with those of role_refusal and WWIV_ONLY.
 */
#include "app/send_view.h"

#include <gtest/gtest.h>

#include <string>

#include "netupdate/roles.h"
#include "records/network_records.h"

namespace app {

using netupdate::Role;
using netupdate::role_refusal;
using netupdate::WWIV_ONLY;
using records::CurrentNetwork;
using records::NET_TYPE_FIDONET;
using records::NET_TYPE_WWIV;

namespace {

TEST(SendLogLine, RefusalsLoseTheirColourCodes) {
  EXPECT_EQ(plain_text("\0036This is for network NCs only\0030"), "This is for network NCs only");
  // No digit follows the code here, so the scan must stop at the terminating null.
  EXPECT_EQ(plain_text("ends in a code\003"), "ends in a code");
  EXPECT_EQ(plain_text(nullptr), "");
  CurrentNetwork net;
  net.record.type = NET_TYPE_FIDONET;
  EXPECT_EQ(plain_text(role_refusal(Role::none, net)),
            "These options only work for WWIV type networks");
  net.record.type = NET_TYPE_WWIV;
  // Compared without plain_text, which would turn nullptr into an empty text and hide the
  // difference.
  EXPECT_EQ(role_refusal(Role::none, net), nullptr);
  EXPECT_EQ(plain_text(role_refusal(Role::nc, net)), "This is for network NCs only");
}

// The screen shows a refusal in colour slot 6, as it always has.
TEST(TerminalSendView, RefusalsAreShownInTheirColour) {
  EXPECT_EQ(refusal_in_color("This is for network NCs only"),
            "\0036This is for network NCs only\0030");
  EXPECT_EQ(plain_text(refusal_in_color(WWIV_ONLY).c_str()), WWIV_ONLY);
}

}  // namespace

}  // namespace app
