// A hang-up, SIGTERM or SIGINT while kel waits for a key (at the main menu,
// at the SUBS.INF question of a ping) or while it sends a full update: kel
// ends through its exit path with exit code 1: the settings are stored in
// CONFIG.KEL, the farewell line is written, and the packet files hold their
// older packets and whole packets only.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "testing/bbs_fixture.h"
#include "testing/le_bytes.h"
#include "testing/packets.h"

using records::SET_FBACK_ON_UPDATE;
using records::SET_MONO;
using records::SET_SEND_SSM;
using records::Settings;
using records::SETTINGS_FLAGS_OFFSET;
using records::SETTINGS_SIZE;
using records::SETTINGS_STAMP;
using records::SETTINGS_STAMP_OFFSET;

namespace {

using fixture::le16;
using fixture::lower;
using fixture::split_packets;
using fixture::u16_at;
using fixture::u32_at;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string NET_DIR = "NETS\\SIGNET\\";
const std::vector<std::string> PACKET_FILES = {"P2.NET", "P4.NET", "P7.NET"};
constexpr char FAREWELL[] = "Thank you for using KEL. Good-bye!";

std::string older_packet() {
  return le16(0) + le16(1) + le16(9) + le16(1) + le16(20) + le16(0) + le16(1) + le16(0) +
         le16(0x3100) + le16(0) + le16(0) + le16(0) + le16(9);
}

// A record of the current layout whose stamp (52) every run mends: the
// record stored at exit differs from it.
std::string restamped_settings() {
  Settings settings{};
  settings.flags = SET_SEND_SSM | SET_FBACK_ON_UPDATE;
  settings.stamp = SETTINGS_STAMP - 1;
  return std::string(reinterpret_cast<const char*>(&settings), sizeof settings);
}

// kel with its standard input a pipe that stays open, so that it blocks at
// a key read until given a key or a signal; standard output and error are
// collected together.
class Child {
 public:
  Child(const std::string& cwd, const std::vector<std::string>& args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    std::vector<std::string> argv{fixture::program_path("kel")};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      dup2(out[1], STDERR_FILENO);
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      if (chdir(cwd.c_str()) != 0) _exit(127);
      unsetenv("WWIV_NET");
      execv(pointers[0], pointers.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    fcntl(output_, F_SETFL, O_NONBLOCK);
  }
  ~Child() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  void type(const std::string& keys) const {
    ASSERT_EQ(write(input_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // True once the output holds `text`; false after `seconds`.
  bool wait_for_output(const std::string& text, int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (output.find(text) == std::string::npos) {
      if (Clock::now() > deadline || !read_some(100)) return false;
    }
    return true;
  }

  // True once kel holds a file of that name open; false when it has ended
  // without (or after `seconds`).
  bool wait_for_open_file(const std::string& name, int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    const std::string dir = "/proc/" + std::to_string(pid_) + "/fd";
    std::string suffix = lower(name);
    suffix.insert(suffix.begin(), '/');
    while (Clock::now() < deadline) {
      DIR* fds = opendir(dir.c_str());
      if (fds == nullptr) return false;
      bool found = false;
      while (dirent* entry = readdir(fds)) {
        char target[4096];
        const std::string link = dir + "/" + entry->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        const std::string path = lower(std::string(target, static_cast<std::size_t>(n)));
        if (path.ends_with(suffix)) found = true;
      }
      closedir(fds);
      if (found) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_status_ = status;
        reaped_ = true;
        return false;
      }
    }
    return false;
  }

  // Reads the rest of the output and waits for the end: the exit code, or
  // 128 + the signal that ended it; -1 when it has not ended in `seconds`.
  int finish(int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (read_some(100)) {
      if (Clock::now() > deadline) return -1;
    }
    int status = reaped_status_;
    if (!reaped_) {
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      reaped_ = true;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  }

  std::string output;

 private:
  // False at the end of the output.
  bool read_some(int timeout_ms) {
    pollfd fd{output_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return true;
    char buffer[65536];
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
    return n > 0 || (n < 0 && errno == EAGAIN);
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool reaped_ = false;
  int reaped_status_ = 0;
};

enum class Moment { at_menu, at_subs_inf_question, while_sending };

const char* moment_name(Moment moment) {
  switch (moment) {
    case Moment::at_menu:
      return "at the main menu";
    case Moment::at_subs_inf_question:
      return "at the SUBS.INF question";
    default:
      return "while sending";
  }
}

class SignalExit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(fixture::program_path("kel"))) << "kel not built";
  }

  void build(unsigned nodes) {
    dir_ = std::make_unique<fixture::TempDir>();
    ASSERT_FALSE(dir_->path().empty());
    bbs_ = fixture::BbsSetup{};
    fixture::NetworkSetup net = fixture::numbered_network("SIGNET", NET_DIR, nodes);
    net.files = {{"FBACKHDR.NET", std::string(3000, 'f')}, {"SUBS.INF", "kept subs\r\n"}};
    // Node lists of the network, of 30,000 bytes or more: the sender cuts
    // them to 30,000.
    fixture::give_clean_node_files(net, 30000, 30000);
    for (const std::string& name : PACKET_FILES) net.files[name] = older_packet();
    bbs_.networks = {net};
    const std::string settings = restamped_settings();
    bbs_.config_kel = std::vector<uint8_t>(settings.begin(), settings.end());
    ASSERT_TRUE(fixture::build_bbs(dir_->path(), bbs_));
  }

  std::string host(const std::string& dos_path) const {
    return fixture::host_path(dir_->path(), bbs_, dos_path);
  }

  std::unique_ptr<fixture::TempDir> dir_;
  fixture::BbsSetup bbs_;
};

TEST_F(SignalExit, EndsThroughTheExitPathWithExitCode1) {
  for (const int signal_number : {SIGHUP, SIGTERM, SIGINT}) {
    for (const Moment moment :
         {Moment::at_menu, Moment::at_subs_inf_question, Moment::while_sending}) {
      SCOPED_TRACE(std::string(strsignal(signal_number)) + " " + moment_name(moment));
      build(moment == Moment::while_sending ? 32767 : 20);
      std::unique_ptr<Child> kel;
      if (moment == Moment::at_menu) {
        kel = std::make_unique<Child>(dir_->path(), std::vector<std::string>{"/B"});
        kel->type(" ");  // past the banner's pause
        ASSERT_TRUE(kel->wait_for_output("Main Menu", 10)) << kel->output;
      } else if (moment == Moment::at_subs_inf_question) {
        kel = std::make_unique<Child>(dir_->path(), std::vector<std::string>{"/P"});
        ASSERT_TRUE(kel->wait_for_output("SUBS.INF exists", 10)) << kel->output;
      } else {
        kel = std::make_unique<Child>(dir_->path(), std::vector<std::string>{"/F"});
        ASSERT_TRUE(kel->wait_for_open_file("p2.net", 10)) << "the send was never seen";
      }
      ASSERT_EQ(kill(kel->pid(), signal_number), 0);
      EXPECT_EQ(kel->finish(10), 1) << kel->output;
      EXPECT_NE(kel->output.find(FAREWELL), std::string::npos) << kel->output;

      const std::string stored = fixture::read_file(host("DATA\\CONFIG.KEL")).value_or("");
      ASSERT_EQ(stored.size(), SETTINGS_SIZE);
      EXPECT_EQ(u16_at(stored, SETTINGS_STAMP_OFFSET), SETTINGS_STAMP);
      // /B takes effect before the menu comes up; a batch run never got to it.
      const uint16_t mono = moment == Moment::at_menu ? SET_MONO : 0;
      EXPECT_EQ(u16_at(stored, SETTINGS_FLAGS_OFFSET), SET_SEND_SSM | SET_FBACK_ON_UPDATE | mono);

      for (const std::string& name : PACKET_FILES) {
        SCOPED_TRACE(name);
        const std::string now = fixture::read_file(host(NET_DIR + name)).value_or("");
        EXPECT_TRUE(now.starts_with(older_packet()));
        EXPECT_TRUE(split_packets(now).has_value());
        if (moment != Moment::while_sending) {
          EXPECT_EQ(now, older_packet());
        }
      }
      if (moment == Moment::while_sending) {
        // The run was stopped: the update being sent when the signal came is missing.
        const std::string updates = fixture::read_file(host(NET_DIR + "P2.NET")).value_or("");
        const std::size_t packet_without_body = 24 + 2 * 32767 + 98;
        const std::size_t full_run = 3 * packet_without_body + 30000 + 30000 + 3000;
        EXPECT_LT(updates.size(), older_packet().size() + full_run);
      }
      if (moment == Moment::at_subs_inf_question) {
        EXPECT_EQ(fixture::read_file(host(NET_DIR + "SUBS.INF")), "kept subs\r\n");
      }
    }
  }
}

}  // namespace
