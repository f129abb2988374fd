// `kel /F` with SSM notices on a network of 32,767 nodes (three updates and
// three notices) whose files the check before a send finds clean (one run
// before the timed ones makes sure), each run a fresh process on the same
// BBS, side by side with minimal_send, the least a program must do to leave
// the same bytes: the two are started in turn from this process, and each
// benchmark reports the ratio of their median wall times in the same run.
//
//  - BM_FullUpdate/0: P2.NET empty before each run;
//  - BM_FullUpdate/1000: 1,000 packets already in P2.NET before each run;
//  - BM_FullUpdateOnTerminal: kel's own processor time on a pseudo-terminal
//    (script -qfec, TERM xterm-256color) and in transcript mode, under the
//    same script(1) and straight from this process, each less that of an
//    empty program started the same way, and the bytes kel wrote to the
//    terminal.
//
// Counters: kel_ms and minimal_ms (medians), ratio; the sizes of P2.NET and
// P7.NET after a run of each program (sizes_agree is 1 when they match); the
// peak memory of one run of each (maximum resident set size, through
// peak_memory).
//
// Run: build with -DKEL_BENCH=ON, then BUILD/bin/send_bench. With
// KEL_BENCH_BBS=DIR the BBS is built in DIR and kept there (for profiling).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "packet/packet.h"
#include "testing/bbs_fixture.h"
#include "testing/packets.h"
#include "testing/settings_bytes.h"
#include "timed_runs.h"

using packet::MAX_UPDATE_BODY;
using packet::MINOR_BBSLIST;
using packet::NetHeader;
using packet::NOTICE_MAIN_TYPE;
using packet::UPDATE_HEADER_SIZE;
using packet::UPDATE_MAIN_TYPE;
using packet::UPDATE_METHOD;
using records::SET_FBACK_ON_UPDATE;
using records::SET_SEND_SSM;

extern char** environ;

namespace {

constexpr int NODE_COUNT = 32767;
const std::string NET_DIR = "NETS\\BIGNET\\";
const std::string PROGRAMS = KEL_PROGRAM_DIR;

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

// Every node's connections in CONNECT.NET: its parent and up to 9 children
// in a tree grown from the NC (the first node of `nodes`) in the nodes'
// order, so at most 10 a node, both ways, and every node reachable from the
// NC: a few thousand hubs of 10 connections, and the nodes that call one hub.
std::vector<std::vector<std::size_t>> connections_of(std::size_t count) {
  constexpr std::size_t FAN_OUT = 9;
  std::vector<std::vector<std::size_t>> links(count);
  for (std::size_t i = 1; i < count; ++i) {
    const std::size_t parent = (i - 1) / FAN_OUT;
    links[parent].push_back(i);
    links[i].push_back(parent);
  }
  for (auto& node_links : links) std::sort(node_links.begin(), node_links.end());
  return links;
}

// CONNECT.NET of the nodes, the NC first, with costs of the form "1.25",
// the same both ways.
std::string connect_net(const std::vector<fixture::NodeSetup>& nodes) {
  const auto links = connections_of(nodes.size());
  std::string text;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    text += "@" + std::to_string(nodes[i].node);
    for (const std::size_t to : links[i]) {
      const std::size_t cents = (std::min(i, to) * 37 + std::max(i, to) * 11) % 1000;
      char entry[32];
      std::snprintf(entry, sizeof entry, " %u=%zu.%02zu", unsigned{nodes[to].node}, cents / 100,
                    cents % 100);
      text += entry;
    }
    text += "\r\n";
  }
  return text;
}

// A clean network of NODE_COUNT nodes by the check before a send: every node
// in BBSLIST.NET (the BBS, node 1, its NC) and in CONNECT.NET, reachable from
// the NC. Both files are far larger than the 30,000 bytes an update carries,
// as a real network's of that many nodes are.
fixture::BbsSetup big_bbs() {
  fixture::BbsSetup setup;
  fixture::NetworkSetup net = fixture::numbered_network("BIGNET", NET_DIR, NODE_COUNT);
  net.files = {{"BBSLIST.NET", fixture::node_list_text(net.nodes, net.own_node)},
               {"CONNECT.NET", connect_net(net.nodes)},
               {"FBACKHDR.NET", text_of_size(4000)}};
  setup.networks = {net};
  setup.config_kel = fixture::to_bytes(fixture::settings_bytes(SET_SEND_SSM | SET_FBACK_ON_UPDATE));
  return setup;
}

// Updates of the size that a small network's coordinator sends: 100 nodes
// and a body of 1,000 bytes each.
std::string earlier_packets(int count) {
  std::string packets;
  for (int i = 0; i < count; ++i) {
    NetHeader header{};
    header.to_user = 1;
    header.from_system = 1;
    header.from_user = 1;
    header.main_type = UPDATE_MAIN_TYPE;
    header.minor_type = MINOR_BBSLIST;
    header.list_length = 100;
    header.length = UPDATE_HEADER_SIZE + 1000;
    header.method = UPDATE_METHOD;
    packets.append(reinterpret_cast<const char*>(&header), sizeof header);
    for (uint16_t node = 1; node <= 100; ++node) {
      packets.append(reinterpret_cast<const char*>(&node), sizeof node);
    }
    packets.append(UPDATE_HEADER_SIZE + 1000, 'x');
  }
  return packets;
}

// KEL_BENCH_BBS, when set, names a directory to build the BBS in and keep.
std::string kept_root() {
  const char* kept = std::getenv("KEL_BENCH_BBS");
  return kept != nullptr ? kept : "";
}

// kel reads a node list that changed in the last two seconds again for every
// send; a BBS's node list is older than that when the sysop sends.
bool make_root(const std::string& root) {
  std::error_code error;
  std::filesystem::create_directories(root, error);
  if (error || !fixture::build_bbs(root, big_bbs())) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  return true;
}

void remove_packet_files(const std::string& net_dir) {
  for (const char* name : {"p2.net", "p7.net", "P2.NET", "P7.NET"}) {
    std::filesystem::remove(net_dir + "/" + name);
  }
}

// The packets of a file, each as "main type:length after the node list",
// when each goes to all the nodes; else what is wrong with the file.
std::vector<std::string> packet_kinds(const std::string& path) {
  const auto file = fixture::read_file(path);
  if (!file) return {"no " + path};
  const auto packets = fixture::split_packets(*file);
  if (!packets) return {path + " does not end where a packet ends"};
  std::vector<std::string> kinds;
  for (const std::string& packet : *packets) {
    if (fixture::u16_at(packet, 12) != NODE_COUNT) return {path + " has a packet not to all nodes"};
    kinds.push_back(std::to_string(fixture::u16_at(packet, 8)) + ":" +
                    std::to_string(fixture::u32_at(packet, 18)));
  }
  return kinds;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& t : texts) text += " " + t;
  return text;
}

// One `kel /F` in the BBS before the runs are timed: the check finds nothing
// in the network's files (standard error stays empty) and the send leaves
// three updates to all the nodes, BBSLIST.NET and CONNECT.NET cut to the
// 30,000 bytes an update carries and FBACKHDR.NET whole, and three notices.
// Empty when so; else what went otherwise.
std::string clean_send_problem(const std::string& root, const std::string& net_dir) {
  remove_packet_files(net_dir);
  const fixture::RunResult run = fixture::run_program(PROGRAMS + "/kel", {"/F"}, root, "", {}, 60);
  if (run.exit_code != 0 || !run.err.empty()) {
    return "kel /F exited with " + std::to_string(run.exit_code) +
           " and wrote to standard error: " + run.err.substr(0, 500);
  }
  const auto update = [](uint32_t body) {
    return std::to_string(UPDATE_MAIN_TYPE) + ":" + std::to_string(UPDATE_HEADER_SIZE + body);
  };
  const std::vector<std::string> updates = {update(MAX_UPDATE_BODY), update(MAX_UPDATE_BODY),
                                            update(4000)};
  const std::vector<std::string> p2 = packet_kinds(net_dir + "/p2.net");
  const std::vector<std::string> p7 = packet_kinds(net_dir + "/p7.net");
  remove_packet_files(net_dir);
  if (p2 != updates) return "kel /F left in p2.net" + joined(p2) + ", not" + joined(updates);
  const std::string notice = std::to_string(NOTICE_MAIN_TYPE) + ":";
  const bool notices = p7.size() == 3 && std::all_of(p7.begin(), p7.end(), [&](const auto& kind) {
                         return kind.rfind(notice, 0) == 0;
                       });
  if (!notices) return "kel /F left in p7.net" + joined(p7) + ", not three notices";
  return "";
}

struct Bbs {
  fixture::TempDir temp;
  std::string root = kept_root().empty() ? temp.path() : kept_root();
  bool built = make_root(root);
  // Why the runs are not timed; empty when the BBS is built and its send clean.
  std::string problem =
      built ? clean_send_problem(root, net_dir()) : std::string("the BBS could not be built");
  std::string net_dir() const { return root + "/NETS/BIGNET"; }
  std::string packet_path(const char* name) const { return net_dir() + "/" + name; }
};

Bbs& bbs() {
  static Bbs instance;
  return instance;
}

// P2.NET as it was before a run: `earlier` packets (lower case, the name both
// programs append to); no P7.NET.
void reset_packet_files(const std::string& earlier) {
  remove_packet_files(bbs().net_dir());
  if (!earlier.empty()) fixture::write_file(bbs().packet_path("p2.net"), earlier);
}

long file_size(const std::string& path) {
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<long>(size);
}

using bench::median;
using Run = bench::TimedRun;

// A run in the BBS's main directory (kel runs in transcript mode there).
double run_in_bbs(bench::TimedRun run) {
  run.dir = bbs().root;
  return bench::timed_run(run);
}

// The peak resident set of one run in kB, or -1.
long peak_memory_kb(const std::vector<std::string>& args) {
  std::vector<std::string> measured = {bbs().root};
  measured.insert(measured.end(), args.begin(), args.end());
  fixture::RunResult result =
      fixture::run_program(PROGRAMS + "/peak_memory", measured, bbs().root, "", {}, 60);
  if (result.exit_code != 0) return -1;
  return std::stol(result.out);
}

const Run KEL{{PROGRAMS + "/kel", "/F"}};
const Run MINIMAL{{PROGRAMS + "/minimal_send"}};

struct Sizes {
  long p2 = -1, p7 = -1;
};

Sizes packet_sizes() {
  return {file_size(bbs().packet_path("p2.net")), file_size(bbs().packet_path("p7.net"))};
}

void BM_FullUpdate(benchmark::State& state) {
  if (!bbs().problem.empty()) {
    state.SkipWithError(bbs().problem.c_str());
    return;
  }
  const std::string earlier = earlier_packets(static_cast<int>(state.range(0)));
  std::vector<double> kel_ms, minimal_ms;
  Sizes kel_sizes, minimal_sizes;
  bool kel_first = true;
  for (auto _ : state) {
    double times[2] = {0, 0};
    for (int turn = 0; turn < 2; ++turn) {
      const bool is_kel = (turn == 0) == kel_first;
      reset_packet_files(earlier);
      const double ms = run_in_bbs(is_kel ? KEL : MINIMAL);
      if (ms < 0) {
        state.SkipWithError(is_kel ? "kel failed" : "minimal_send failed");
        return;
      }
      times[is_kel ? 0 : 1] = ms;
      (is_kel ? kel_sizes : minimal_sizes) = packet_sizes();
    }
    kel_first = !kel_first;
    kel_ms.push_back(times[0]);
    minimal_ms.push_back(times[1]);
    state.SetIterationTime(times[0] / 1000);
  }
  state.counters["kel_ms"] = median(kel_ms);
  state.counters["minimal_ms"] = median(minimal_ms);
  state.counters["ratio"] = median(kel_ms) / median(minimal_ms);
  state.counters["p2_bytes"] = static_cast<double>(kel_sizes.p2);
  state.counters["p7_bytes"] = static_cast<double>(kel_sizes.p7);
  state.counters["sizes_agree"] =
      kel_sizes.p2 == minimal_sizes.p2 && kel_sizes.p7 == minimal_sizes.p7 ? 1 : 0;
  reset_packet_files(earlier);
  state.counters["peak_rss_kb"] = static_cast<double>(peak_memory_kb(KEL.args));
  reset_packet_files(earlier);
  state.counters["minimal_peak_rss_kb"] = static_cast<double>(peak_memory_kb(MINIMAL.args));
  reset_packet_files("");
}
BENCHMARK(BM_FullUpdate)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime();

// A program started on a pseudo-terminal of 80 by 25 as a user's terminal
// would be; what it writes to the terminal goes to `out`.
Run on_terminal(const std::string& command, const std::string& out) {
  return {{"/usr/bin/script", "-qfec", command, "/dev/null"},
          {{"TERM", "xterm-256color"}, {"LINES", "25"}, {"COLUMNS", "80"}},
          out};
}

// Where a run of BM_FullUpdateOnTerminal takes place: on the pseudo-terminal;
// started by script(1) as well but with standard output on /dev/null, so
// that kel writes a transcript under the very same launcher, session and
// standard input; or straight from this process, as BM_FullUpdate runs it.
enum class Place { terminal, transcript_under_script, transcript };

// script(1) ends some 20 ms after its child whatever the child does, which
// hides a few ms of wall time: kel's own time is therefore the processor time
// (user and system) of the kel process, through child_usage, less that of an
// empty program started the same way.
Run own_time_of(const std::string& program, const std::string& usage, Place place,
                const std::string& out) {
  const std::string command = PROGRAMS + "/child_usage " + usage + " " + program;
  if (place == Place::terminal) return on_terminal(command, out);
  if (place == Place::transcript_under_script) {
    return on_terminal(command + " >/dev/null", "/dev/null");
  }
  Run run{{PROGRAMS + "/child_usage", usage}, {}, out};
  for (std::size_t at = 0, next; at != std::string::npos; at = next) {
    next = program.find(' ', at);
    run.args.push_back(program.substr(at, next == std::string::npos ? next : next - at));
    if (next != std::string::npos) ++next;
  }
  return run;
}

double usage_ms(const std::string& path) {
  const auto text = fixture::read_file(path);
  return text ? std::atof(text->c_str()) : -1;
}

// kel's own processor time in each place of an iteration, less the empty
// program's there.
struct OwnTimes {
  std::vector<double> own[3];
};

// The median over the iterations of each one's own difference between two
// places: the runs of an iteration come one after another, under much the
// same load of the machine, so this is steadier than the difference of the
// medians.
double median_difference(const OwnTimes& times, Place a, Place b) {
  const auto& first = times.own[static_cast<int>(a)];
  const auto& second = times.own[static_cast<int>(b)];
  std::vector<double> differences;
  for (std::size_t i = 0; i < first.size(); ++i) differences.push_back(first[i] - second[i]);
  return median(differences);
}

void BM_FullUpdateOnTerminal(benchmark::State& state) {
  if (!bbs().problem.empty() || access("/usr/bin/script", X_OK) != 0) {
    state.SkipWithError("no BBS, or no script(1)");
    return;
  }
  const std::string screen = bbs().root + "/terminal_output";
  const std::string usage = bbs().root + "/usage";
  const std::string kel = PROGRAMS + "/kel /F";
  const std::string empty = PROGRAMS + "/empty_program";
  constexpr Place PLACES[] = {Place::terminal, Place::transcript_under_script, Place::transcript};
  OwnTimes times;
  // The wall times reported: on the terminal and as a plain transcript.
  std::vector<double> terminal_wall, plain_transcript_wall;
  long terminal_bytes = -1;
  for (auto _ : state) {
    double first_wall = 0;
    for (const Place place : PLACES) {
      const int p = static_cast<int>(place);
      double cpu[2] = {0, 0}, walls[2] = {0, 0};
      for (int is_empty = 0; is_empty < 2; ++is_empty) {
        const bool on_screen = place == Place::terminal && is_empty == 0;
        reset_packet_files("");
        std::filesystem::remove(usage);
        const double wall_ms = run_in_bbs(own_time_of(
            is_empty ? empty : kel, usage, place, on_screen ? screen : std::string("/dev/null")));
        const double own_ms = usage_ms(usage);
        if (wall_ms < 0 || own_ms < 0) {
          state.SkipWithError("a run failed");
          return;
        }
        cpu[is_empty] = own_ms;
        walls[is_empty] = wall_ms;
        if (on_screen) terminal_bytes = file_size(screen);
      }
      times.own[p].push_back(cpu[0] - cpu[1]);
      if (place == Place::terminal) {
        terminal_wall.push_back(walls[0] - walls[1]);
        first_wall = walls[0];
      }
      if (place == Place::transcript) plain_transcript_wall.push_back(walls[0] - walls[1]);
    }
    state.SetIterationTime(first_wall / 1000);
  }
  state.counters["terminal_own_ms"] = median(times.own[0]);
  state.counters["transcript_own_ms"] = median(times.own[1]);
  state.counters["plain_transcript_own_ms"] = median(times.own[2]);
  state.counters["terminal_over_transcript_ms"] =
      median_difference(times, Place::terminal, Place::transcript_under_script);
  state.counters["terminal_over_plain_transcript_ms"] =
      median_difference(times, Place::terminal, Place::transcript);
  // The same by wall time, which script's wait after its child hides.
  state.counters["terminal_wall_ms"] = median(terminal_wall);
  state.counters["transcript_wall_ms"] = median(plain_transcript_wall);
  state.counters["terminal_bytes"] = static_cast<double>(terminal_bytes);
  reset_packet_files("");
}
BENCHMARK(BM_FullUpdateOnTerminal)->Iterations(100)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
