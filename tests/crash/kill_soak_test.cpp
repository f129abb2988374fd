// The long soak, outside the suite: KEL_SOAK_KILLS=N (tests/crash/soak.sh sets
// it) kills N runs with SIGKILL at random moments of their sends, half of
// them in the classic form and half in WWIV 5's, on a network of 32,767
// nodes, and runs kel again after each. Without the variable it is skipped.
// After each kill, and after the next run: every packet file begins with the
// packets it held before, unchanged, and after the next run holds whole
// packets only; every pending file is whole; CONFIG.KEL is the old record or
// the new; no temporary file of an ended run is left after the next run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "packet/packet.h"
#include "records/settings_record.h"
#include "testing/bbs_fixture.h"
#include "testing/host_files.h"
#include "testing/le_bytes.h"
#include "testing/settings_bytes.h"
#include "tools/kelpkt/packet_inspect.h"

using packet::PING_MAIN_TYPE;
using records::SET_FBACK_ON_UPDATE;
using records::SET_SEND_SSM;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr unsigned NETWORK_SIZE = 32767;
constexpr uint16_t FLAGS = SET_SEND_SSM | SET_FBACK_ON_UPDATE;

std::string older_ping() {
  using fixture::le16;
  return le16(0) + le16(0) + le16(9) + le16(1) + le16(PING_MAIN_TYPE) + le16(0) + le16(3) +
         le16(0) + le16(0x3100) + le16(0) + le16(0) + le16(0) + le16(2) + le16(3) + le16(4);
}

// How many whole packets the file holds, by kelpkt's walk; -1 at a fault.
long whole_packet_count(const std::string& path) {
  if (fs::file_size(path) == 0) return 0;
  packet_inspect::PacketReader reader;
  packet_inspect::Fault fault;
  if (!reader.open(path, fault)) return -1;
  long count = 0;
  const auto problem =
      packet_inspect::check_packets(reader, [&](const packet_inspect::Packet&) { ++count; });
  return problem ? -1 : count;
}

struct Form {
  const char* name;
  bool wwiv5;
};

void PrintTo(const Form& form, std::ostream* out) {
  *out << form.name;
}

class KillSoak : public ::testing::TestWithParam<Form> {
 protected:
  void SetUp() override {
    const char* kills = std::getenv("KEL_SOAK_KILLS");
    if (kills == nullptr) GTEST_SKIP() << "the soak runs from tests/crash/soak.sh";
    kills_ = std::strtol(kills, nullptr, 10) / 2;
    form_ = GetParam();
    setup_ = form_.wwiv5 ? fixture::wwiv5_layout() : fixture::BbsSetup{};
    fixture::NetworkSetup net = fixture::numbered_network(
        "BIGNET", form_.wwiv5 ? "nets\\bignet\\" : "NETS\\BIGNET\\", NETWORK_SIZE);
    net.files = {{"FBACKHDR.NET", std::string(400, 'f')}};
    fixture::give_clean_node_files(net, 30000, 12000);
    if (!form_.wwiv5) {
      for (const char* name : {"P2.NET", "P4.NET", "P7.NET"}) net.files[name] = older_ping();
    }
    setup_.networks = {net};
    setup_.config_kel = fixture::to_bytes(fixture::default_settings_bytes(FLAGS));
    ASSERT_TRUE(fixture::build_bbs(dir_.path(), setup_));
    net_host_ = fixture::host_dir(dir_.path(), setup_, net.directory);
    config_ =
        *fixture::find_file(fixture::host_dir(dir_.path(), setup_, setup_.data_dir), "CONFIG.KEL");
    old_settings_ = *fixture::read_file(config_);
  }

  pid_t start_kel() const {
    return fixture::start_program(fixture::program_path("kel"), {"/F"}, dir_.path());
  }

  // What is wrong with the directory now; `after_next` once a run has
  // completed on it.
  std::vector<std::string> problems(bool after_next) const {
    std::vector<std::string> found;
    const auto settings = fixture::read_file(config_);
    if (!settings || (*settings != old_settings_ && *settings != new_settings_))
      found.push_back("CONFIG.KEL torn");
    for (const auto& entry : fs::directory_iterator(net_host_)) {
      const std::string name = fixture::lower(entry.path().filename().string());
      const std::string path = entry.path().string();
      if (name == "p2.net" || name == "p4.net" || name == "p7.net") {
        const std::string bytes = fixture::read_file(path).value_or("");
        if (bytes.compare(0, older_ping().size(), older_ping()) != 0)
          found.push_back(name + " lost its older packet");
        if (after_next && whole_packet_count(path) < 1) found.push_back(name + " not whole");
      } else if (name.rfind("p1-", 0) == 0) {
        if (whole_packet_count(path) < 1) found.push_back(name + " partial");
      } else if (after_next && entry.path().extension() == ".tmp") {
        found.push_back(name + " left behind");
      }
    }
    return found;
  }

  // Back to the packets that stood before, so that the files do not grow.
  void reset() const {
    for (const auto& entry : fs::directory_iterator(net_host_)) {
      const std::string name = fixture::lower(entry.path().filename().string());
      if (name == "p2.net" || name == "p4.net" || name == "p7.net") {
        fixture::write_file(entry.path().string(), older_ping());
      } else if (name.rfind("p1-", 0) == 0) {
        fs::remove(entry.path());
      }
    }
  }

  Form form_{};
  long kills_ = 0;
  fixture::TempDir dir_;
  fixture::BbsSetup setup_;
  std::string net_host_;
  std::string config_;
  std::string old_settings_;
  std::string new_settings_;
};

// Kills go on until the asked number of them stopped a run before its end
// (a kill after the end stops nothing), at moments up to the length of the
// quickest of five whole runs.
TEST_P(KillSoak, RandomKillsOfSendsLeaveNothingBroken) {
  auto quickest = Clock::duration::max();
  for (int i = 0; i < 5; ++i) {
    const auto started = Clock::now();
    ASSERT_EQ(fixture::wait_for_program(start_kel()), 0);
    quickest = std::min(quickest, Clock::now() - started);
    if (i == 0) new_settings_ = *fixture::read_file(config_);
    reset();
  }

  std::mt19937 random(20261225);
  const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(quickest);
  std::uniform_int_distribution<long> moment(0, static_cast<long>(longest.count()));
  long runs = 0;
  long killed = 0;
  long with_problems = 0;
  while (killed < kills_ && runs < 4 * kills_) {
    ++runs;
    const pid_t pid = start_kel();
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill(pid, SIGKILL);
    if (WIFSIGNALED(fixture::wait_for_program(pid))) ++killed;
    std::vector<std::string> found = problems(false);
    const int next = fixture::wait_for_program(start_kel());
    if (!WIFEXITED(next) || WEXITSTATUS(next) != 0) found.push_back("the next run failed");
    for (const std::string& p : problems(true)) found.push_back(p);
    if (!found.empty()) {
      ++with_problems;
      if (with_problems <= 5) ADD_FAILURE() << "run " << runs << ": " << found.front();
    }
    reset();
  }
  std::printf(
      "kill soak, %s: %ld SIGKILLs that stopped a run before its end, of %ld runs "
      "killed, each followed by a run to its end; %ld with problems\n",
      form_.name, killed, runs, with_problems);
  EXPECT_EQ(killed, kills_);
  EXPECT_EQ(with_problems, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, KillSoak,
                         ::testing::Values(Form{"classic", false}, Form{"WWIV_5", true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
