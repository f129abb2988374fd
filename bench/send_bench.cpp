// `kel /F` with SSM notices on a network of 32,767 nodes, each run a fresh
// process on the same BBS, against plain_send, which reads the same files and
// writes the same bytes with nothing else. Counters: the peak memory of one
// run (maximum resident set size, measured through peak_memory) and the bytes
// that the run left in P2.NET, which both programs must agree on.
//
// Run: build with -DKEL_BENCH=ON, then BUILD/bin/send_bench.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings.h"
#include "tools/bbs_fixture.h"

extern char** environ;

namespace {

constexpr int NODE_COUNT = 32767;
const std::string NET_DIR = "NETS\\BIGNET\\";

std::string text_of_size(std::size_t size) {
  std::string text;
  while (text.size() < size) {
    text += '@';
    text += std::to_string(text.size());
    text += " BBS, 555-555-5555\r\n";
  }
  text.resize(size);
  return text;
}

fixture::BbsSetup big_bbs() {
  fixture::BbsSetup setup;
  fixture::NetworkSetup net = fixture::numbered_network("BIGNET", NET_DIR, NODE_COUNT);
  net.files = {{"BBSLIST.NET", text_of_size(45000)}, {"CONNECT.NET", text_of_size(20000)}};
  setup.networks = {net};
  Settings settings{};
  settings.flags = SET_SEND_SSM;
  settings.stamp = SETTINGS_STAMP;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&settings);
  setup.config_kel = std::vector<uint8_t>(bytes, bytes + sizeof settings);
  return setup;
}

struct Bbs {
  fixture::TempDir root;
  fixture::BbsSetup setup = big_bbs();
  bool built = fixture::build_bbs(root.path(), setup);
  std::string net_dir() const { return root.path() + "/NETS/BIGNET"; }
};

Bbs& bbs() {
  static Bbs instance;
  return instance;
}

void remove_packet_files() {
  for (const char* name : {"p2.net", "p7.net", "P2.NET", "P7.NET"}) {
    std::filesystem::remove(bbs().net_dir() + "/" + name);
  }
}

// Runs a program in `cwd` with standard input and output on /dev/null (so kel
// runs in transcript mode); false when it fails.
bool run(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peak resident set of one run in kB, or -1.
long peak_memory_kb(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> measured = {std::string(KEL_PROGRAM_DIR) + "/peak_memory", cwd};
  measured.insert(measured.end(), args.begin(), args.end());
  fixture::RunResult result =
      fixture::run_program(measured[0], {measured.begin() + 1, measured.end()}, cwd, "", {}, 60);
  if (result.exit_code != 0) return -1;
  return std::stol(result.out);
}

long p2_bytes() {
  for (const char* name : {"p2.net", "P2.NET"}) {
    std::error_code error;
    auto size = std::filesystem::file_size(bbs().net_dir() + "/" + name, error);
    if (!error) return static_cast<long>(size);
  }
  return -1;
}

void run_benchmark(benchmark::State& state, const std::vector<std::string>& args) {
  if (!bbs().built) {
    state.SkipWithError("the BBS could not be built");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    remove_packet_files();
    state.ResumeTiming();
    if (!run(args, bbs().root.path())) {
      state.SkipWithError("the program failed");
      return;
    }
  }
  state.counters["p2_bytes"] = static_cast<double>(p2_bytes());
  remove_packet_files();
  state.counters["peak_rss_kb"] = static_cast<double>(peak_memory_kb(args, bbs().root.path()));
}

void BM_KelFullUpdateWithNotices(benchmark::State& state) {
  run_benchmark(state, {std::string(KEL_PROGRAM_DIR) + "/kel", "/F"});
}
BENCHMARK(BM_KelFullUpdateWithNotices)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainSameFilesSameBytes(benchmark::State& state) {
  run_benchmark(state, {std::string(KEL_PROGRAM_DIR) + "/plain_send", bbs().net_dir()});
}
BENCHMARK(BM_PlainSameFilesSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
