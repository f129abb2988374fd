// `kelpkt --check` on a packet file of 200,000 packets (updates, notices
// and pings of 20 nodes each, as kel writes them, some 37 MB), each run a
// fresh process, side by side with buffered_read, one buffered read of the
// same file in blocks of 64 KB: the two are started in turn from this
// process, and the benchmark reports the ratio of their median wall times.
// The file is read once before the runs, so that both find it in the page
// cache.
//
// Counters: kelpkt_ms and read_ms (medians), ratio, file_bytes, packets.
//
// Run: build with -DKEL_BENCH=ON, then BUILD/bin/packet_check_bench.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "packet/packet.h"
#include "packet/packet_builder.h"
#include "testing/bbs_fixture.h"
#include "testing/temp_dir.h"
#include "timed_runs.h"

using packet::build_packet;
using packet::build_update_packet;
using packet::MINOR_BBSLIST;
using packet::NOTICE_MAIN_TYPE;
using packet::PING_MAIN_TYPE;

extern char** environ;

namespace {

using bench::median;

double timed_run(const std::vector<std::string>& args) {
  return bench::timed_run({args});
}

constexpr int PACKETS = 200000;
const std::string PROGRAMS = KEL_PROGRAM_DIR;

// The file, made once for the whole run of the benchmark.
struct PacketFile {
  fixture::TempDir dir;
  std::string path = dir.path() + "/p2.net";
  long bytes = -1;
};

std::vector<uint8_t> bytes_of(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string packets_file_bytes() {
  std::vector<uint16_t> nodes;
  for (uint16_t node = 2; node < 22; ++node) nodes.push_back(node);
  const std::vector<uint8_t> body(200, 'b');
  const std::vector<uint8_t> notice =
      bytes_of("Update of BBSLIST.NET from 1 with 20 nodes listed.");
  std::string bytes;
  for (int i = 0; i < PACKETS; ++i) {
    const uint32_t date = 1700000000u + static_cast<uint32_t>(i);
    std::vector<uint8_t> packet;
    switch (i % 3) {
      case 0:
        packet = build_update_packet(1, MINOR_BBSLIST, date, nodes, "NC", body);
        break;
      case 1:
        packet = build_packet(1, {NOTICE_MAIN_TYPE}, date, nodes, notice);
        break;
      default:
        packet = build_packet(1, {PING_MAIN_TYPE}, date, nodes, {});
        break;
    }
    bytes.append(packet.begin(), packet.end());
  }
  return bytes;
}

PacketFile& packet_file() {
  static PacketFile file;
  if (file.bytes < 0) {
    const std::string bytes = packets_file_bytes();
    if (fixture::write_file(file.path, bytes)) file.bytes = static_cast<long>(bytes.size());
  }
  return file;
}

void BM_CheckPacketFile(benchmark::State& state) {
  const PacketFile& file = packet_file();
  if (file.bytes < 0) {
    state.SkipWithError("the packet file could not be written");
    return;
  }
  const std::vector<std::string> check = {PROGRAMS + "/kelpkt", "--check", file.path};
  const std::vector<std::string> read = {PROGRAMS + "/buffered_read", file.path};
  if (timed_run(read) < 0 || timed_run(check) < 0) {
    state.SkipWithError("kelpkt --check or buffered_read failed");
    return;
  }
  std::vector<double> check_ms, read_ms;
  bool check_first = true;
  for (auto _ : state) {
    double times[2] = {0, 0};
    for (int turn = 0; turn < 2; ++turn) {
      const bool is_check = (turn == 0) == check_first;
      times[is_check ? 0 : 1] = timed_run(is_check ? check : read);
    }
    check_first = !check_first;
    if (times[0] < 0 || times[1] < 0) {
      state.SkipWithError("kelpkt --check or buffered_read failed");
      return;
    }
    check_ms.push_back(times[0]);
    read_ms.push_back(times[1]);
    state.SetIterationTime(times[0] / 1000);
  }
  state.counters["kelpkt_ms"] = median(check_ms);
  state.counters["read_ms"] = median(read_ms);
  state.counters["ratio"] = median(check_ms) / median(read_ms);
  state.counters["file_bytes"] = static_cast<double>(file.bytes);
  state.counters["packets"] = PACKETS;
}
BENCHMARK(BM_CheckPacketFile)->Iterations(30)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
