// kel stopped part-way through a batch run: killed outright at random moments
// of a full update to a network of 32,767 nodes, or running out of file space
// (a file-size limit). Afterwards every packet file holds its older packets
// unchanged and then whole packets, or ends in one cut-short packet that the
// next run cuts off before it appends; CONFIG.KEL holds either what it held
// before the run or the whole new record, never a mix.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "testing/bbs_fixture.h"
#include "testing/blackbox.h"
#include "testing/le_bytes.h"
#include "testing/packets.h"

using records::OLD_SETTINGS_SIZE;
using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_MONO;
using records::SET_SEND_SSM;
using records::SETTINGS_FLAGS_OFFSET;
using records::SETTINGS_SIZE;
using records::SETTINGS_STAMP;
using records::SETTINGS_STAMP_OFFSET;

namespace {

using fixture::le16;
using fixture::u16_at;
using fixture::u32_at;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint16_t NETWORK_SIZE = 32767;
const std::string NET_DIR = "NETS\\BIGNET\\";
const std::vector<std::string> PACKET_FILES = {"P2.NET", "P4.NET", "P7.NET"};

// Bytes of the whole packets at the start of a packet file, by the headers'
// lengths.
std::size_t whole_packets_length(const std::string& file) {
  std::size_t length = 0;
  for (const std::string& packet : fixture::whole_packets(file)) length += packet.size();
  return length;
}

// An older packet another program left: a ping to three nodes.
std::string older_packet() {
  std::string header = le16(0) + le16(1) + le16(9) + le16(1) + le16(20) + le16(0) + le16(3) +
                       le16(0) + le16(0x3100) + le16(0) + le16(0) + le16(0);
  return header + le16(1) + le16(2) + le16(3);
}

// The older layout of CONFIG.KEL (1024 bytes, expert mode on): every run
// converts it and writes a new record of 1102 bytes, so a torn write shows.
std::string older_settings() {
  std::string bytes(OLD_SETTINGS_SIZE, '\x5A');
  bytes.replace(SETTINGS_FLAGS_OFFSET, 6, le16(1) + le16(0) + le16(1));
  return bytes;
}

fixture::BbsSetup network_bbs(uint16_t nodes) {
  fixture::BbsSetup bbs;
  fixture::NetworkSetup net = fixture::numbered_network("BIGNET", NET_DIR, nodes);
  net.files = {{"FBACKHDR.NET", std::string(400, 'f')}};
  // Node lists of the network, padded to 30,000 and 12,000 bytes where the
  // nodes take fewer (on 20 nodes); on more the sender cuts them to 30,000.
  fixture::give_clean_node_files(net, 30000, 12000);
  for (const std::string& name : PACKET_FILES) net.files[name] = older_packet();
  bbs.networks = {net};
  const std::string settings = older_settings();
  bbs.config_kel = std::vector<uint8_t>(settings.begin(), settings.end());
  return bbs;
}

class StoppedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(fixture::program_path("kel"))) << "kel not built";
    ASSERT_TRUE(fixture::fresh_dir(dir_));
  }

  void build(uint16_t nodes) {
    bbs_ = network_bbs(nodes);
    ASSERT_TRUE(fixture::build_bbs(dir_->path(), bbs_));
  }

  std::string host(const std::string& dos_path) const {
    return fixture::host_path(dir_->path(), bbs_, dos_path);
  }
  std::string packet_file(const std::string& name) const {
    return fixture::read_file(host(NET_DIR + name)).value_or("");
  }
  std::string config_kel() const {
    return fixture::read_file(host("DATA\\CONFIG.KEL")).value_or("missing");
  }
  void put_back_older_settings() const {
    ASSERT_TRUE(fixture::write_file(host("DATA\\CONFIG.KEL"), older_settings()));
  }

  // Starts kel with its output thrown away, as a nightly script would.
  pid_t start_kel(const std::vector<std::string>& args) const {
    return fixture::start_program(fixture::program_path("kel"), args, dir_->path());
  }

  // Each packet file still begins with what it held whole before, and is
  // whole itself but for at most one cut-short packet at its end.
  void expect_whole_after(std::map<std::string, std::string>& whole_before) const {
    for (const std::string& name : PACKET_FILES) {
      SCOPED_TRACE(name);
      const std::string now = packet_file(name);
      const std::string& before = whole_before[name];
      ASSERT_GE(now.size(), before.size());
      ASSERT_TRUE(now.compare(0, before.size(), before) == 0) << "older packets changed";
      whole_before[name] = now.substr(0, whole_packets_length(now));
    }
  }

  std::unique_ptr<fixture::TempDir> dir_;
  fixture::BbsSetup bbs_;
};

TEST_F(StoppedRun, KilledAtRandomMomentsOfAFullUpdate) {
  build(NETWORK_SIZE);
  std::map<std::string, std::string> whole;
  for (const std::string& name : PACKET_FILES) whole[name] = packet_file(name);

  // One run through first: how long a run lasts, and the record it stores.
  const auto started = Clock::now();
  const int status = fixture::wait_for_program(start_kel({"/F"}));
  const auto run_time = Clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string new_record = config_kel();
  ASSERT_EQ(new_record.size(), SETTINGS_SIZE);
  ASSERT_EQ(u16_at(new_record, SETTINGS_FLAGS_OFFSET),
            SET_EXPERT | SET_FBACK_ON_UPDATE | SET_SEND_SSM);
  expect_whole_after(whole);
  ASSERT_EQ(whole["P2.NET"].size(), packet_file("P2.NET").size());

  std::mt19937 random(20240611);
  const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(run_time) * 5 / 4;
  std::uniform_int_distribution<long> moment(0, static_cast<long>(longest.count()));
  int killed = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    put_back_older_settings();
    const pid_t pid = start_kel({"/F"});
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill(pid, SIGKILL);
    if (WIFSIGNALED(fixture::wait_for_program(pid))) ++killed;
    const std::string stored = config_kel();
    EXPECT_TRUE(stored == older_settings() || stored == new_record)
        << "CONFIG.KEL torn: " << stored.size() << " bytes";
    expect_whole_after(whole);
  }
  EXPECT_GT(killed, 5) << "the kills came too late to stop the runs";

  // The next run cuts off a cut-short packet before it appends behind it.
  const std::string cut_before = packet_file("P2.NET");
  const auto result = fixture::run_program(fixture::program_path("kel"), {"/F"}, dir_->path(), "");
  EXPECT_EQ(result.exit_code, 0);
  for (const std::string& name : PACKET_FILES) {
    SCOPED_TRACE(name);
    const std::string now = packet_file(name);
    EXPECT_EQ(whole_packets_length(now), now.size());
    EXPECT_TRUE(now.compare(0, whole[name].size(), whole[name]) == 0);
  }
  if (whole_packets_length(cut_before) != cut_before.size()) {
    EXPECT_NE(result.err.find("P2.NET ended inside a packet"), std::string::npos) << result.err;
  }
}

// With the file-size limit of the shell (512-byte blocks) and SIGXFSZ ignored,
// writes beyond the limit come back short or fail: the packets that fit go in
// whole (a notice only with its update), the rest not at all, and CONFIG.KEL
// keeps its old bytes unless the whole record fits.
TEST_F(StoppedRun, FileSizeLimitLeavesWholePacketsAndAWholeRecord) {
  struct Case {
    int blocks;
    std::size_t updates, notices, pings;  // packets that fit behind the older one
  };
  // On 20 nodes: BBSLIST.NET's packet takes 30,162 bytes, CONNECT.NET's 12,162,
  // FBACKHDR.NET's 562, a ping 64.
  for (const Case& c : {Case{1, 0, 0, 1}, Case{2, 1, 1, 1}, Case{3, 1, 1, 1}, Case{40, 2, 2, 1}}) {
    SCOPED_TRACE(std::to_string(c.blocks) + " blocks");
    ASSERT_TRUE(fixture::fresh_dir(dir_));
    build(20);
    std::map<std::string, std::string> whole;
    for (const std::string& name : PACKET_FILES) whole[name] = packet_file(name);
    const std::string script =
        "trap '' XFSZ; ulimit -f " + std::to_string(c.blocks) + " && exec \"$0\" /F /P /B";
    const auto result = fixture::run_program(
        "/bin/sh", {"-c", script, fixture::program_path("kel")}, dir_->path(), "");
    ASSERT_FALSE(result.timed_out);
    // Each limit stops at least one packet: a failed write ends the run with 1.
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    expect_whole_after(whole);
    const std::map<std::string, std::size_t> added = {
        {"P2.NET", c.updates}, {"P7.NET", c.notices}, {"P4.NET", c.pings}};
    for (const auto& [name, count] : added) {
      SCOPED_TRACE(name);
      const std::string now = packet_file(name);
      EXPECT_EQ(whole_packets_length(now), now.size());
      EXPECT_EQ(fixture::whole_packets(now.substr(older_packet().size())).size(), count);
    }
    const std::string stored = config_kel();
    if (c.blocks * 512 < static_cast<int>(SETTINGS_SIZE)) {
      EXPECT_EQ(stored, older_settings());
      EXPECT_NE(result.out.find("kel: cannot write CONFIG.KEL"), std::string::npos);
    } else {
      ASSERT_EQ(stored.size(), SETTINGS_SIZE);
      EXPECT_EQ(u16_at(stored, SETTINGS_FLAGS_OFFSET),
                SET_EXPERT | SET_FBACK_ON_UPDATE | SET_SEND_SSM | SET_MONO);
      EXPECT_EQ(u16_at(stored, SETTINGS_STAMP_OFFSET), SETTINGS_STAMP);
    }
  }
}

}  // namespace
