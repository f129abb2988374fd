// Every write into a packet file fails in turn, outright or short: the packet
// files must hold whole packets only afterwards, the older ones unchanged, and
// a notice must never stand in P7.NET for an update that P2.NET lacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "netupdate/ping.h"
#include "netupdate/sender.h"
#include "testing/network_fixture.h"
#include "testing/packets.h"
#include "testing/recording_send_view.h"

namespace netupdate {

using records::SET_FBACK_ON_UPDATE;
using records::SET_SEND_SSM;

namespace {

using fixture::lower;

bool is_file(const std::string& host_path, const std::string& name) {
  std::string path = lower(host_path);
  return path.size() >= name.size() &&
         path.compare(path.size() - name.size(), name.size(), lower(name)) == 0;
}

enum class Fault { fails, short_write };

class FaultInjectionTest : public nettest::NetworkFixture {
 protected:
  void install_bbs() {
    auto net = nettest::test_network(nettest::numbers_from(1, 40), 1);
    net.files = {{"BBSLIST.NET", std::string(5000, 'b')},
                 {"CONNECT.NET", std::string(300, 'c')},
                 {"FBACKHDR.NET", "f"}};
    install_network(net);
    for (const char* name : {"P2.NET", "P4.NET", "P7.NET", "SUBS.INF"}) remove_net_file(name);
    settings.flags = SET_SEND_SSM | SET_FBACK_ON_UPDATE;
    // Older packets of each kind, made while every write goes through.
    send_full_update(current_network, settings.flags, node_lists_, packet_files_, view_);
    ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
    for (const char* name : {"P2.NET", "P4.NET", "P7.NET"}) older_[name] = net_file(name).value();
  }

  // Fails the n-th write (counted from 0) into the named packet file; false
  // when the operations made fewer writes than that.
  bool run_failing(const std::string& target, int n, Fault fault) {
    int seen = 0;
    bool failed = false;
    dos::set_write_hook([&](const std::string& host, std::size_t count) -> long {
      if (!is_file(host, target) || seen++ != n) return static_cast<long>(count);
      failed = true;
      return fault == Fault::fails ? -1 : static_cast<long>(count / 2);
    });
    send_full_update(current_network, settings.flags, node_lists_, packet_files_, view_);
    view_.subs_inf_answer = SubsInfAnswer::keep;  // the first ping's SUBS.INF stays
    ping_network(current_network, settings.flags, node_lists_, packet_files_, view_);
    dos::set_write_hook(nullptr);
    return failed;
  }

  void expect_whole_packets_after_older_ones() {
    for (const auto& [name, older] : older_) {
      SCOPED_TRACE(name);
      auto now = net_file(name).value();
      ASSERT_GE(now.size(), older.size());
      EXPECT_TRUE(std::equal(older.begin(), older.end(), now.begin()));
      EXPECT_TRUE(nettest::split_packets(now).has_value());
    }
    auto updates = packets_of("P2.NET");
    auto notices = packets_of("P7.NET");
    EXPECT_LE(notices.size(), updates.size());
  }

  std::map<std::string, std::vector<uint8_t>> older_;
  nettest::RecordingSendView view_;  // what the sends and pings told
};

TEST_F(FaultInjectionTest, EachWriteIntoEachPacketFileFailsInTurn) {
  for (Fault fault : {Fault::fails, Fault::short_write}) {
    for (const char* target : {"P2.NET", "P4.NET", "P7.NET"}) {
      int n = 0;
      for (;; ++n) {
        SCOPED_TRACE(std::string(target) + " write " + std::to_string(n) +
                     (fault == Fault::fails ? " fails" : " comes back short"));
        install_bbs();
        auto updates_before = packets_of("P2.NET").size();
        auto notices_before = packets_of("P7.NET").size();
        if (!run_failing(target, n, fault)) break;
        expect_whole_packets_after_older_ones();
        // The failed packet is missing; every other one of the run got through.
        auto updates = packets_of("P2.NET").size() - updates_before;
        auto notices = packets_of("P7.NET").size() - notices_before;
        std::string name = target;
        EXPECT_EQ(updates, name == "P2.NET" ? 2u : 3u);
        EXPECT_EQ(notices, name == "P4.NET" ? 3u : 2u);
        EXPECT_EQ(packets_of("P4.NET").size(), name == "P4.NET" ? 1u : 2u);
      }
      EXPECT_GT(n, 0) << target << " was never written";
    }
  }
}

}  // namespace

}  // namespace netupdate
