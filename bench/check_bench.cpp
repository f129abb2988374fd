// kelcheck's work on a network of 32,767 nodes: read_network_files and
// check_network over a directory of the five files, against one buffered
// pass over the same files that only counts their lines (each file opened,
// read whole into a buffer of its size, its line feeds counted), the least a
// program that looks at every line must do. The two run in turn in every
// iteration, their order alternating, and the benchmark reports the ratio of
// their median times in the same run.
//
// The network: BBSLIST.NET of about 2 MB (a line a node), CONNECT.NET of
// about 0.8 MB (a tree in which each node is linked both ways with its hub
// and up to 9 nodes below it, so up to 10 connections a node), a BINKP.NET
// entry for each node, a SUBS.LST of 2,000 lines and a CATEG.NET of 20
// categories; it is sound, so the check finds nothing.
//
//  - BM_CheckAgainstLineCount: counters check_ms, count_ms (medians) and
//    ratio; findings (the check's, 0) and bytes (of the five files);
//  - BM_ReadNetworkFiles, BM_CheckNetwork: the two halves of the check
//    alone, for a profile.
//
// Run: build with -DKEL_BENCH=ON (preset bench), then BUILD/bin/check_bench.
// With KEL_BENCH_NETWORK=DIR the network is written into DIR and kept there
// (for perf or callgrind runs of kelcheck DIR).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "netcheck/network_check.h"
#include "testing/temp_dir.h"
#include "timed_runs.h"

namespace {

constexpr unsigned NODE_COUNT = 32767;
constexpr unsigned BRANCHING = 9;  // nodes below each hub
constexpr unsigned SUB_COUNT = 2000;
constexpr unsigned CATEGORY_COUNT = 20;
const char* const FILE_NAMES[] = {"BBSLIST.NET", "CONNECT.NET", "BINKP.NET", "SUBS.LST",
                                  "CATEG.NET"};

unsigned hub_of(unsigned node) {
  return (node - 2) / BRANCHING + 1;
}

// The number and blanks after it to fill `width`, one blank at least.
std::string padded(unsigned number, std::size_t width) {
  std::string text = std::to_string(number);
  return text + std::string(width > text.size() ? width - text.size() : 1, ' ');
}

// The number right-aligned in `width`.
std::string right_aligned(unsigned number, std::size_t width) {
  const std::string text = std::to_string(number);
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string bbslist_text() {
  std::string text = "~1700000000\r\n; The nodes of the network, one a line\r\n";
  for (unsigned node = 1; node <= NODE_COUNT; ++node) {
    const std::string phone =
        std::to_string(100 + node % 800) + "-555-" + std::to_string(1000 + node % 9000);
    text += "@" + padded(node, 6) + "*" + phone + " #14400 " + (node == 1 ? "<&" : "< ") +
            "  \"The " + std::to_string(node) + " Board of the Prairie\"\r\n";
  }
  return text;
}

std::string connect_text() {
  std::string text;
  for (unsigned node = 1; node <= NODE_COUNT; ++node) {
    text += "@" + std::to_string(node);
    if (node != 1) text += " " + std::to_string(hub_of(node)) + "=10";
    const unsigned first = (node - 1) * BRANCHING + 2;
    for (unsigned below = first; below < first + BRANCHING && below <= NODE_COUNT; ++below)
      text += " " + std::to_string(below) + (below % 2 == 0 ? "=2.5" : "=1");
    text += "\r\n";
  }
  return text;
}

std::string binkp_text() {
  std::string text = "; where the nodes are called\n";
  for (unsigned node = 1; node <= NODE_COUNT; ++node) {
    text += "@" + std::to_string(node) + " bbs" + std::to_string(node) + ".prairie.example.net";
    if (node % 3 == 0) text += ":24555";
    text += "\n";
  }
  return text;
}

std::string subs_text() {
  std::string text = " The subs of the network\r\n\r\n";
  for (unsigned sub = 1; sub <= SUB_COUNT; ++sub) {
    const unsigned host = 1 + (sub * 7919) % NODE_COUNT;
    std::string subtype = "S" + std::to_string(sub);
    subtype.resize(7, ' ');
    text += subtype + " " + right_aligned(host, 5) + " R     The talk of sub " +
            std::to_string(sub) + "~" + std::to_string(sub % (CATEGORY_COUNT + 1)) + "\r\n";
  }
  return text;
}

std::string categ_text() {
  std::string text;
  for (unsigned category = 1; category <= CATEGORY_COUNT; ++category)
    text += std::to_string(category) + " Category " + std::to_string(category) + "\r\n";
  return text;
}

bool write_text(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

struct Network {
  std::unique_ptr<fixture::TempDir> temp;
  std::string dir;
  std::size_t bytes = 0;
  bool written = false;
};

const Network& network() {
  static const Network made = [] {
    Network net;
    const char* kept = std::getenv("KEL_BENCH_NETWORK");
    if (kept != nullptr && kept[0] != '\0') {
      net.dir = kept;
      std::filesystem::create_directories(net.dir);
    } else {
      net.temp = std::make_unique<fixture::TempDir>();
      net.dir = net.temp->path();
    }
    const std::string texts[] = {bbslist_text(), connect_text(), binkp_text(), subs_text(),
                                 categ_text()};
    net.written = !net.dir.empty();
    for (std::size_t i = 0; i < 5 && net.written; ++i) {
      net.written = write_text(net.dir + "/" + FILE_NAMES[i], texts[i]);
      net.bytes += texts[i].size();
    }
    return net;
  }();
  return made;
}

// The line feeds of a text counted with std::count, as the yardstick does,
// and found one by one with memchr, the C library's vectorised search (as
// wc -l finds them), which a second yardstick uses.
std::size_t counted_line_feeds(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::size_t searched_line_feeds(const std::string& text) {
  std::size_t count = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  while ((at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr) {
    ++count;
    ++at;
  }
  return count;
}

// The yardstick: each file opened, read whole into a buffer of its size
// with one read, its line feeds counted. False when a file cannot be read.
bool count_lines(const std::string& dir, std::size_t (*line_feeds)(const std::string&),
                 std::size_t& lines) {
  lines = 0;
  for (const char* name : FILE_NAMES) {
    std::FILE* file = std::fopen((dir + "/" + name).c_str(), "rb");
    if (file == nullptr) return false;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    std::string buffer(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    if (got != buffer.size()) return false;
    lines += line_feeds(buffer);
  }
  return true;
}

// kelcheck's work on one directory; the number of findings, or -1.
long check(const std::string& dir) {
  netcheck::NetworkFiles files;
  std::string error;
  if (!netcheck::read_network_files(dir, files, error)) return -1;
  return static_cast<long>(netcheck::check_network(files).findings.size());
}

using bench::median;

template <typename Work>
double timed_ms(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

void BM_CheckAgainstLineCount(benchmark::State& state) {
  const Network& net = network();
  if (!net.written) {
    state.SkipWithError("the network could not be written");
    return;
  }
  // The check, the counting pass and the searching pass, in turn, each
  // iteration starting with the next of them.
  std::array<std::vector<double>, 3> ms;
  long findings = 0;
  std::array<std::size_t, 2> lines{};
  bool read = true;
  std::size_t first = 0;
  for (auto _ : state) {
    std::array<double, 3> times{};
    for (std::size_t turn = 0; turn < 3; ++turn) {
      const std::size_t pass = (first + turn) % 3;
      times[pass] = timed_ms([&] {
        if (pass == 0) {
          findings = check(net.dir);
        } else {
          read = count_lines(net.dir, pass == 1 ? counted_line_feeds : searched_line_feeds,
                             lines[pass - 1]) &&
                 read;
        }
      });
    }
    if (findings < 0 || !read) {
      state.SkipWithError("the network's files cannot be read");
      return;
    }
    first = (first + 1) % 3;
    for (std::size_t pass = 0; pass < 3; ++pass) ms[pass].push_back(times[pass]);
    state.SetIterationTime(times[0] / 1000);
  }
  state.counters["check_ms"] = median(ms[0]);
  state.counters["count_ms"] = median(ms[1]);
  state.counters["ratio"] = median(ms[0]) / median(ms[1]);
  state.counters["memchr_ms"] = median(ms[2]);
  state.counters["memchr_ratio"] = median(ms[0]) / median(ms[2]);
  state.counters["findings"] = static_cast<double>(findings);
  state.counters["lines"] = lines[0] == lines[1] ? static_cast<double>(lines[0]) : -1;
  state.counters["bytes"] = static_cast<double>(net.bytes);
}
BENCHMARK(BM_CheckAgainstLineCount)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ReadNetworkFiles(benchmark::State& state) {
  const Network& net = network();
  for (auto _ : state) {
    netcheck::NetworkFiles files;
    std::string error;
    if (!netcheck::read_network_files(net.dir, files, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(files);
  }
}
BENCHMARK(BM_ReadNetworkFiles)->Unit(benchmark::kMillisecond);

void BM_CheckNetwork(benchmark::State& state) {
  const Network& net = network();
  netcheck::NetworkFiles files;
  std::string error;
  if (!netcheck::read_network_files(net.dir, files, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    netcheck::Report report = netcheck::check_network(files);
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_CheckNetwork)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
