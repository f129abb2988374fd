// Power failures at every point of real runs: each workload is run once by
// the recording kel, every state of the crash model is built from the record
// as a directory, and kel runs again on it. Afterwards every packet file holds
// only whole packets that some run wrote, every packet that stood before the
// run is still there unchanged and first, CONFIG.KEL holds the old settings
// or the new, no pending file of WWIV 5's form is partial, and no temporary
// file is left. KEL_CRASH_STATES=all checks every distinct state; otherwise
// an even sample of them, to keep the suite quick.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "packet/packet.h"
#include "records/settings_record.h"
#include "testing/bbs_fixture.h"
#include "testing/host_files.h"
#include "testing/le_bytes.h"
#include "testing/packets.h"
#include "testing/settings_bytes.h"
#include "tests/crash/crash_model.h"
#include "tools/kelpkt/packet_inspect.h"

using packet::NET_HEADER_SIZE;
using packet::PING_MAIN_TYPE;
using records::OLD_SETTINGS_SIZE;
using records::SET_FBACK_ON_UPDATE;
using records::SET_FBACK_WITH_SUBS;
using records::SET_SEND_SSM;
using records::SETTINGS_FLAGS_OFFSET;

namespace {

namespace fs = std::filesystem;
using crash_model::Files;
using crash_model::State;
using operation_log::Operation;

constexpr std::size_t SAMPLED_STATES = 400;
const std::string NET_DIR = "NETS\\TESTNET\\";
const std::vector<std::string> PACKET_FILES = {"P2.NET", "P4.NET", "P7.NET"};

std::string le16(unsigned value) {
  return fixture::le16(value);
}

// A packet another program left before the run: a ping to three nodes.
std::string older_ping(unsigned from) {
  return le16(0) + le16(0) + le16(from) + le16(1) + le16(PING_MAIN_TYPE) + le16(0) + le16(3) +
         le16(0) + le16(0x3100) + le16(0) + le16(0) + le16(0) + le16(2) + le16(3) + le16(4);
}

// The whole packets of a packet file's bytes, by the walk kelpkt makes;
// nothing when the walk finds a fault.
std::optional<std::vector<std::string>> whole_packets(const std::string& host_path) {
  packet_inspect::PacketReader reader;
  packet_inspect::Fault fault;
  std::vector<std::string> packets;
  if (fs::file_size(host_path) == 0) return packets;
  if (!reader.open(host_path, fault)) return std::nullopt;
  const auto problem = packet_inspect::check_packets(reader, [&](const packet_inspect::Packet& p) {
    std::string bytes(reinterpret_cast<const char*>(&p.header), sizeof p.header);
    bytes.append(reinterpret_cast<const char*>(p.nodes.data()), 2 * p.nodes.size());
    bytes += p.content;
    packets.push_back(bytes);
  });
  if (problem) return std::nullopt;
  return packets;
}

// The packets in bytes that hold whole packets only (what one append wrote).
std::vector<std::string> split(const std::string& bytes) {
  std::vector<std::string> packets;
  std::size_t at = 0;
  while (bytes.size() - at >= NET_HEADER_SIZE) {
    const std::size_t size = NET_HEADER_SIZE + 2 * std::size_t{fixture::u16_at(bytes, at + 12)} +
                             fixture::u32_at(bytes, at + 18);
    if (bytes.size() - at < size) break;
    packets.push_back(bytes.substr(at, size));
    at += size;
  }
  return packets;
}

std::string lower_name(const std::string& path) {
  return fixture::lower(fs::path(path).filename().string());
}

bool is_packet_file(const std::string& path) {
  const std::string name = lower_name(path);
  return name == "p2.net" || name == "p4.net" || name == "p7.net";
}

bool is_pending_file(const std::string& path) {
  const std::string name = lower_name(path);
  return name.rfind("p1-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".net";
}

struct Workload {
  std::string name;
  fixture::BbsSetup setup;
  std::vector<std::string> args;
  std::string input;
  std::map<std::string, std::string> env;
  std::vector<std::string> next_args;
  std::string next_input;
  // Per packet file: what it holds before the run, and the whole packets of
  // it that must stay, first and unchanged.
  std::map<std::string, std::string> packet_files;
  std::map<std::string, std::vector<std::string>> kept;
};

fixture::NetworkSetup test_network() {
  fixture::NetworkSetup net = fixture::numbered_network("TESTNET", NET_DIR, 20);
  net.files = {{"SUBS.LST", std::string(700, 's')}, {"FBACKHDR.NET", std::string(90, 'f')}};
  // Node lists of the 20 nodes, padded to 3,000 and 1,100 bytes.
  fixture::give_clean_node_files(net, 3000, 1100);
  return net;
}

constexpr uint16_t FLAGS = SET_SEND_SSM | SET_FBACK_ON_UPDATE | SET_FBACK_WITH_SUBS;

Workload classic(const std::string& name, std::vector<std::string> args) {
  Workload w;
  w.name = name;
  w.setup.networks = {test_network()};
  w.setup.config_kel = fixture::to_bytes(fixture::default_settings_bytes(FLAGS));
  w.args = args;
  w.next_args = args;
  for (const std::string& file : PACKET_FILES) {
    w.packet_files[file] = older_ping(9) + older_ping(10);
    w.kept[file] = {older_ping(9), older_ping(10)};
  }
  return w;
}

std::vector<Workload> workloads() {
  std::vector<Workload> all;
  all.push_back(classic("full update with notices", {"/F"}));
  all.push_back(classic("SUBS.LST send", {"/S"}));

  Workload repair = classic("repair run", {"/S"});
  // An append lost in an earlier power failure, a packet that reached the
  // disk after it, and one cut short at the end.
  repair.packet_files["P2.NET"] =
      older_ping(9) + std::string(300, '\0') + older_ping(10) + older_ping(11).substr(0, 20);
  all.push_back(repair);

  Workload wwiv5;
  wwiv5.name = "WWIV 5 send";
  wwiv5.setup = fixture::wwiv5_layout();
  wwiv5.setup.networks = {test_network()};
  wwiv5.setup.networks[0].directory = "nets\\testnet\\";
  wwiv5.setup.config_kel = fixture::to_bytes(fixture::default_settings_bytes(FLAGS));
  wwiv5.args = {"/F", "/S"};
  wwiv5.next_args = {"/S"};
  all.push_back(wwiv5);

  // The older layout of CONFIG.KEL, which the run converts, and black and
  // white: the new record differs from the old in nearly every sector.
  Workload change = classic("settings change", {"/B", "/P"});
  std::string older(OLD_SETTINGS_SIZE, '\x5A');
  older.replace(SETTINGS_FLAGS_OFFSET, 6, le16(1) + le16(0) + le16(1));
  change.setup.config_kel = fixture::to_bytes(older);
  change.input = "n";
  change.next_args = {"/P"};
  change.next_input = "n";
  all.push_back(change);
  return all;
}

std::string read_or_empty(const std::string& path) {
  return fixture::read_file(path).value_or("");
}

class CrashStates : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(recorder())) << "kel_recording not built";
    workload_ = workloads()[GetParam()];
  }

  static std::string recorder() { return fixture::bin_dir() + "/../tests/crash/kel_recording"; }

  // The run's directory before it starts.
  void build(const std::string& root) {
    ASSERT_TRUE(fixture::build_bbs(root, workload_.setup));
    for (const auto& [name, bytes] : workload_.packet_files)
      ASSERT_TRUE(fixture::write_file(host(root, net_dir() + name), bytes));
  }

  std::string net_dir() const { return workload_.setup.networks[0].directory; }
  std::string host(const std::string& root, const std::string& dos_path) const {
    return fixture::host_path(root, workload_.setup, dos_path);
  }
  std::string config_kel(const std::string& root) const {
    const std::string data = fixture::host_dir(root, workload_.setup, workload_.setup.data_dir);
    return fixture::find_file(data, "CONFIG.KEL").value_or(data + "/config.kel");
  }

  // Runs kel under the recorder; its record, or nothing.
  std::optional<std::vector<Operation>> run_recorded(const std::string& root,
                                                     const std::vector<std::string>& args,
                                                     const std::string& input,
                                                     fixture::RunResult& result) {
    const std::string record = scratch_.path() + "/record";
    auto env = workload_.env;
    env["KEL_RECORD_TO"] = record;
    result = fixture::run_program(recorder(), args, root, input, env);
    auto ops = operation_log::decode(read_or_empty(record));
    if (!ops) return std::nullopt;
    for (Operation& op : *ops) {
      op.path = relative(root, op.path);
      op.to = relative(root, op.to);
    }
    return ops;
  }

  static std::string relative(const std::string& root, const std::string& path) {
    if (path.empty()) return path;
    std::string out = path;
    if (out.rfind(root + "/", 0) == 0) out = out.substr(root.size() + 1);
    while (out.rfind("./", 0) == 0) out = out.substr(2);
    return out;
  }

  // The packets that some run wrote into packet files or pending files.
  struct Written {
    std::set<std::string> packets;
    std::set<std::string> pending;   // whole pending files
    std::set<std::string> settings;  // whole CONFIG.KEL records
  };

  static void collect_written(const std::vector<Operation>& ops, Written& written) {
    std::map<std::string, std::string> temp;
    std::set<std::string>& packets = written.packets;
    std::set<std::string>& pending = written.pending;
    for (const Operation& op : ops) {
      if (op.kind == crash_model::Kind::replace && lower_name(op.to) == "config.kel")
        written.settings.insert(temp[op.path]);
      if (op.kind == crash_model::Kind::write && lower_name(op.path) == "config.kel" &&
          op.offset == 0)
        written.settings.insert(op.data);
      if (op.kind == crash_model::Kind::write && is_packet_file(op.path)) {
        for (const std::string& p : split(op.data)) packets.insert(p);
      } else if (op.kind == crash_model::Kind::write) {
        temp[op.path] += op.data;
      } else if (op.kind == crash_model::Kind::rename && is_pending_file(op.to)) {
        pending.insert(temp[op.path]);
        temp.erase(op.path);
      } else if (op.kind == crash_model::Kind::remove || op.kind == crash_model::Kind::replace) {
        temp.erase(op.path);
      }
    }
  }

  void materialize(const std::string& base, const std::string& dir, const Files& files) {
    fs::copy(base, dir, fs::copy_options::recursive);
    for (const auto& [path, content] : files) {
      const std::string at = dir + "/" + path;
      if (!content) {
        fs::remove(at);
      } else {
        // A folder the run made (the copy of the last full update) stands in
        // every state that has a file in it.
        fs::create_directories(fs::path(at).parent_path());
        ASSERT_TRUE(fixture::write_file(at, *content)) << at;
      }
    }
  }

  // The problems of one state, checked before and after the next run.
  // The next run may store what it loaded in its own way (an older layout
  // converted): after it, what it wrote counts as well.
  std::vector<std::string> check_state(const std::string& dir, const std::set<std::string>& old_new,
                                       Written written) {
    std::vector<std::string> problems;
    const std::set<std::string>& pending = written.pending;
    const auto settings_ok = [&](const char* when) {
      const auto now = fixture::read_file(config_kel(dir));
      if (!now || (old_new.count(*now) == 0 && written.settings.count(*now) == 0))
        problems.push_back(std::string("CONFIG.KEL neither old nor new ") + when);
    };
    const std::string net_host = host(dir, net_dir());
    const auto pending_ok = [&](const char* when) {
      for (const auto& entry : fs::directory_iterator(net_host)) {
        const std::string path = entry.path().string();
        if (!is_pending_file(path)) continue;
        const std::string bytes = read_or_empty(path);
        if (pending.count(bytes) == 0 || !whole_packets(path))
          problems.push_back(lower_name(path) + " is partial " + when + " (" +
                             std::to_string(bytes.size()) + " bytes, " +
                             (pending.count(bytes) ? "written" : "never written") + ")");
      }
    };
    settings_ok("before the next run");
    pending_ok("before the next run");

    fixture::RunResult result;
    const auto next = run_recorded(dir, workload_.next_args, workload_.next_input, result);
    if (result.exit_code != 0)
      problems.push_back("the next run ended with " + std::to_string(result.exit_code) + ": " +
                         result.err);
    if (result.err.find("not appended to") != std::string::npos)
      problems.push_back("the next run refused a packet file: " + result.err);
    written.settings.clear();
    if (next) collect_written(*next, written);

    settings_ok("after the next run");
    pending_ok("after the next run");
    for (const std::string& name : PACKET_FILES) {
      const auto path = fixture::find_file(net_host, name);
      if (!path) continue;
      const auto found = whole_packets(*path);
      if (!found) {
        problems.push_back(name + " holds more than whole packets");
        continue;
      }
      const auto& kept = workload_.kept[name];
      if (found->size() < kept.size() || !std::equal(kept.begin(), kept.end(), found->begin()))
        problems.push_back(name + " lost or changed a packet that stood before the run");
      for (const std::string& p : *found) {
        if (written.packets.count(p) == 0) {
          problems.push_back(name + " holds a packet that no run wrote, of main type " +
                             std::to_string(fixture::u16_at(p, 8)) + " and " +
                             std::to_string(p.size()) + " bytes");
          break;
        }
      }
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.path().extension() == ".tmp")
        problems.push_back(entry.path().filename().string() + " left behind");
    }
    return problems;
  }

  Workload workload_;
  fixture::TempDir scratch_;
};

TEST_P(CrashStates, EveryStateIsWholeAfterTheNextRun) {
  const std::string base = scratch_.path() + "/base";
  const std::string run = scratch_.path() + "/run";
  fs::create_directories(base);
  build(base);
  fs::copy(base, run, fs::copy_options::recursive);

  fixture::RunResult result;
  const auto ops = run_recorded(run, workload_.args, workload_.input, result);
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  ASSERT_TRUE(ops && !ops->empty());

  Written written;
  for (const auto& [name, kept] : workload_.kept) written.packets.insert(kept.begin(), kept.end());
  collect_written(*ops, written);
  const std::set<std::string> old_new = {read_or_empty(config_kel(base)),
                                         read_or_empty(config_kel(run))};

  const auto at_start = [&](const std::string& path) {
    return fixture::read_file(base + "/" + path);
  };
  const auto size_at_start = [&](const std::string& path) -> std::optional<std::size_t> {
    const auto bytes = at_start(path);
    return bytes ? std::optional<std::size_t>(bytes->size()) : std::nullopt;
  };
  const crash_model::Analysis analysis = crash_model::analyse(*ops, size_at_start);

  // Distinct states only: many changes leave the same files.
  std::vector<std::pair<State, Files>> distinct;
  std::set<Files> seen;
  for (const State& state : crash_model::states_of(*ops, analysis)) {
    Files files = crash_model::files_of(*ops, state, at_start);
    if (seen.insert(files).second) distinct.emplace_back(state, std::move(files));
  }
  const char* every = std::getenv("KEL_CRASH_STATES");
  const bool all = every != nullptr && std::string(every) == "all";
  const std::size_t checked = all ? distinct.size() : std::min(distinct.size(), SAMPLED_STATES);

  std::size_t problems = 0;
  for (std::size_t i = 0; i < checked; ++i) {
    const auto& [state, files] =
        distinct[checked == distinct.size() ? i : i * distinct.size() / checked];
    const std::string dir = scratch_.path() + "/state";
    fs::remove_all(dir);
    materialize(base, dir, files);
    const auto found = check_state(dir, old_new, written);
    if (found.empty()) continue;
    ++problems;
    ADD_FAILURE() << workload_.name << ", " << state.what << ": " << found.front();
    if (problems == 5) break;
  }
  std::printf(
      "crash states of %s: %zu operations, %zu distinct states, %zu checked, %zu with "
      "problems\n",
      workload_.name.c_str(), ops->size(), distinct.size(), checked, problems);
}

INSTANTIATE_TEST_SUITE_P(Workloads, CrashStates, ::testing::Range<std::size_t>(0, 5),
                         [](const auto& param_info) {
                           std::string name = workloads()[param_info.param].name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
