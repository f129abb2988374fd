// kel.log, the log of sends: one line per send or ping, batch or from the
// menus, in the BBS's log directory, with what went out or why nothing did;
// and the exit code of a batch run whose send was refused or failed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/settings_record.h"
#include "testing/bbs_fixture.h"
#include "testing/host_files.h"
#include "testing/packets.h"
#include "testing/settings_bytes.h"

using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_FBACK_WITH_SUBS;
using records::SET_SEND_SSM;
using records::SET_SUPER_FAST;

namespace {

namespace fs = std::filesystem;
using fixture::find_file;

// Runs kel on a freshly built BBS and compares the lines of kel.log with what the run really did:
// its exit code, its screen output and the growth of the packet files. The fixture builds a
// network from settings flags, a node number and a set of files, then the tests run kel and read
// the log back. expect_lines checks the time and the network of each line and leaves the rest to
// matches. The last test builds a WWIV 5 layout itself, because its log and packet files lie
// elsewhere.
constexpr uint16_t NODE_NC_FLAG = 0x0200;
const std::string NET_DIR = "NETS\\TESTNET\\";
// The local date and time in ISO form, then the network.
// The local date and time in ISO form: '9' stands for a digit.
constexpr char TIME_SHAPE[] = "9999-99-99T99:99:99";

// The nodes of TESTNET, whose NC is node 1.
std::vector<fixture::NodeSetup> testnet_nodes() {
  std::vector<fixture::NodeSetup> nodes;
  for (const uint16_t n : std::vector<uint16_t>{1, 2, 7, 300}) {
    nodes.push_back({n, "555-555-5555", "System " + std::to_string(n), 1,
                     static_cast<uint16_t>(n == 1 ? NODE_NC_FLAG : 0)});
  }
  return nodes;
}

// BBSLIST.NET and CONNECT.NET of TESTNET, clean by the check before a send.
std::string bbslist(std::size_t size = 0) {
  return fixture::node_list_text(testnet_nodes(), 1, size);
}
std::string connect() {
  return fixture::connect_text(testnet_nodes(), 1);
}

std::map<std::string, std::string> information_files() {
  return {{"BBSLIST.NET", bbslist()},
          {"CONNECT.NET", connect()},
          {"SUBS.LST", "subs\r\n"},
          {"FBACKHDR.NET", "feedback\r\n"}};
}

class SendLog : public testing::Test {
 protected:
  // This BBS is node `own` of TESTNET (nodes 1, 2, 7, 300), whose NC is node 1.
  void build(uint16_t flags, uint16_t own = 1,
             std::map<std::string, std::string> files = information_files()) {
    root_ = std::make_unique<fixture::TempDir>();
    setup_ = fixture::BbsSetup{};
    fixture::NetworkSetup net;
    net.name = "TESTNET";
    net.directory = NET_DIR;
    net.own_node = own;
    net.nodes = testnet_nodes();
    net.files = std::move(files);
    setup_.networks = {net};
    setup_.config_kel = fixture::to_bytes(fixture::settings_bytes(flags));
    ASSERT_TRUE(fixture::build_bbs(root_->path(), setup_));
  }

  fixture::RunResult kel(const std::vector<std::string>& args, const std::string& keys = "") {
    auto result = fixture::run_program(fixture::program_path("kel"), args, root_->path(), keys);
    // Not fatal, so the caller still gets the result and its own checks add to the report.
    EXPECT_FALSE(result.timed_out) << result.out;
    return result;
  }

  std::string host_dir(const std::string& prefix) const {
    return fixture::host_dir(root_->path(), setup_, prefix);
  }

  // No value when there is no log, which is different from an empty log. The name is found in any
  // case.
  std::optional<std::string> log() const {
    const auto path = find_file(host_dir(setup_.data_dir), "kel.log");
    if (!path) return std::nullopt;
    return fixture::read_file(*path);
  }

  // The bytes that the run put into the network's packet files.
  std::size_t packet_bytes() const {
    // A packet file that does not exist counts as 0. Files planted by a test are counted too, so
    // such a test must subtract the sum from before the run.
    std::size_t bytes = 0;
    for (const char* name : {"P2.NET", "P4.NET", "P7.NET"}) {
      const auto path = find_file(host_dir(NET_DIR), name);
      if (path) bytes += fixture::read_file(*path).value_or("").size();
    }
    return bytes;
  }

  std::unique_ptr<fixture::TempDir> root_;
  fixture::BbsSetup setup_;
};

// `text` as `pattern` gives it, where '#' stands for one or more digits.
bool matches(const std::string& text, const std::string& pattern) {
  // `t` is the place reached in the text. A '#' takes the whole run of digits, so "# bytes"
  // matches "130 bytes", but a digit right after '#' in a pattern could never match.
  std::size_t t = 0;
  for (const char p : pattern) {
    if (p != '#') {
      if (t == text.size() || text[t] != p) return false;
      ++t;
      continue;
    }
    const std::size_t digits_start = t;
    while (t < text.size() && std::isdigit(static_cast<unsigned char>(text[t]))) ++t;
    if (t == digits_start) return false;
  }
  // Text left over after the pattern's end is a mismatch too.
  return t == text.size();
}

// Each line: the local date and time, the network, then what the pattern gives.
void expect_lines(const std::string& log, const std::vector<std::string>& patterns) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find('\n', at);
    // A last line without its line end fails here, as would a log cut off in the middle of a line.
    ASSERT_NE(end, std::string::npos) << "a line without its end:\n" << log;
    lines.push_back(log.substr(at, end - at));
    at = end + 1;
  }
  // Fatal, because the loop below uses the same index for both lists.
  ASSERT_EQ(lines.size(), patterns.size()) << log;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string time_shape = TIME_SHAPE;
    // Guards the indexing below: the shape is 19 characters long, and a line must have more than
    // that.
    ASSERT_GT(line.size(), time_shape.size()) << line;
    for (std::size_t c = 0; c < time_shape.size(); ++c) {
      const bool digit = std::isdigit(static_cast<unsigned char>(line[c])) != 0;
      EXPECT_TRUE(time_shape[c] == '9' ? digit : line[c] == time_shape[c]) << line;
    }
    // What follows the time must begin with one space and the network's name, as in
    // "2026-01-01T00:00:00 TESTNET ping: ...".
    EXPECT_TRUE(matches(line.substr(time_shape.size()), " TESTNET " + patterns[i]))
        << line << "\ndoes not match\n"
        << patterns[i];
  }
}

std::string bytes_text(std::size_t bytes) {
  return std::to_string(bytes) + " bytes";
}

TEST_F(SendLog, ALinePerSendKindRefusalAndFailure) {
  struct Case {
    const char* name;
    uint16_t flags;
    uint16_t own;
    std::vector<std::string> args;
    std::string keys;
    int exit_code;
    std::string line;  // "#" stands for the bytes the run put into the packet files
    std::map<std::string, std::string> files = information_files();
  };
  const std::string nc_only = "full update: refused (This is for network NCs only)";
  const Case cases[] = {
      {"full update",
       0,
       1,
       {"/F"},
       "",
       0,
       "full update: sent BBSLIST.NET CONNECT.NET to 4 nodes, #"},
      {"full update with notices and FBACKHDR.NET",
       SET_SEND_SSM | SET_FBACK_ON_UPDATE,
       1,
       {"/F"},
       "",
       0,
       "full update: sent BBSLIST.NET CONNECT.NET FBACKHDR.NET to 4 nodes, #"},
      {"SUBS.LST with FBACKHDR.NET",
       SET_FBACK_WITH_SUBS,
       7,
       {"/S"},
       "",
       0,
       "SUBS.LST: sent SUBS.LST FBACKHDR.NET to 4 nodes, #"},
      {"ping", 0, 1, {"/P"}, "", 0, "ping: sent ping to 4 nodes, #"},
      {"quick ping", SET_SUPER_FAST, 7, {"/P"}, "", 0, "ping: sent ping to 4 nodes, #"},
      {"FBACKHDR.NET alone, from the NC menu",
       SET_SEND_SSM,
       1,
       {},
       " NSQQY",
       0,
       "FBACKHDR.NET: sent FBACKHDR.NET to 4 nodes, #"},
      {"a file missing: the check stops the send",
       0,
       1,
       {"/F"},
       "",
       1,
       "full update: refused (the network check found 1 error)",
       {{"CONNECT.NET", connect()}}},
      // Sent unchecked: what the sender does when a file cannot be read.
      {"a file missing, /U: the other still goes",
       0,
       1,
       {"/F", "/U"},
       "",
       0,
       "full update: sent CONNECT.NET to 4 nodes, # (BBSLIST.NET cannot be read); network "
       "check: 1 error, sent unchecked",
       {{"CONNECT.NET", connect()}}},
      {"nothing to send",
       0,
       7,
       {"/S"},
       "",
       0,
       "SUBS.LST: nothing sent (SUBS.LST cannot be read)",
       {{"BBSLIST.NET", bbslist()}, {"CONNECT.NET", connect()}}},
      {"refused off the NC", SET_EXPERT, 7, {"/F"}, "", 1, nc_only},
      {"an unusable packet file",
       SET_SEND_SSM,
       1,
       {"/F"},
       "",
       1,
       "full update: failed (P2.NET cannot be written: BBSLIST.NET, CONNECT.NET not sent)",
       {{"BBSLIST.NET", bbslist()},
        {"CONNECT.NET", connect()},
        {"P2.NET", std::string(100, '\xFF')}}},
      {"a notice's packet file unusable: the updates went without",
       SET_SEND_SSM,
       1,
       {"/F"},
       "",
       1,
       "full update: failed (P7.NET cannot be written: no notice of BBSLIST.NET, CONNECT.NET), "
       "sent BBSLIST.NET CONNECT.NET to 4 nodes, #",
       {{"BBSLIST.NET", bbslist()},
        {"CONNECT.NET", connect()},
        {"P7.NET", std::string(100, '\xFF')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build(c.flags, c.own, c.files);
    const std::size_t before = packet_bytes();
    const auto run = kel(c.args, c.keys);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    std::string line = c.line;
    const auto bytes_at = line.find('#');
    if (bytes_at != std::string::npos)
      line.replace(bytes_at, 1, bytes_text(packet_bytes() - before));
    expect_lines(log().value_or("<no kel.log>"), {line});
  }
}

#ifndef _WIN32
// A write that fails (here at the shell's file-size limit, with SIGXFSZ
// ignored): logged with its reason, and the batch run ends with 1.
TEST_F(SendLog, AFailedWriteIsLoggedAndEndsTheRunWith1) {
  // BBSLIST.NET's packet is over the limit of 512 bytes, CONNECT.NET's under it.
  build(0, 1, {{"BBSLIST.NET", bbslist(2000)}, {"CONNECT.NET", connect()}});
  const auto run = fixture::run_program(
      "/bin/sh",
      {"-c", "trap '' XFSZ; ulimit -f 1 && exec \"$0\" /F", fixture::program_path("kel")},
      root_->path(), "");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  expect_lines(log().value_or("<no kel.log>"),
               {"full update: failed (P2.NET could not be written: BBSLIST.NET not sent), sent "
                "CONNECT.NET to 4 nodes, " +
                bytes_text(packet_bytes())});
}
#endif

TEST_F(SendLog, EachSendOfARunAppendsItsLineBehindTheOlderOnes) {
  build(SET_EXPERT, 7);
  // The 32 bytes are a ping to four nodes: a header of 24 and 2 for each node.
  const std::string older = "2026-01-01T00:00:00 TESTNET ping: sent ping to 4 nodes, 32 bytes\n";
  ASSERT_TRUE(fixture::write_file(host_dir(setup_.data_dir) + "/KEL.LOG", older));
  // Node 7 is not the NC, so /F is refused and makes the exit code 1, yet the other two sends go
  // out. The switches are given in another order than the log's.
  const auto run = kel({"/P", "/S", "/F"}, "");
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  const std::string now = log().value_or("");
  // Fatal, since the rest of the log is cut out below at this length.
  ASSERT_EQ(now.substr(0, older.size()), older);
  // Always in the order full update, SUBS.LST, ping.
  expect_lines(now.substr(older.size()), {"full update: refused (This is for network NCs only)",
                                          "SUBS.LST: sent SUBS.LST to 4 nodes, # bytes",
                                          "ping: sent ping to 4 nodes, # bytes"});
#ifndef _WIN32
  EXPECT_FALSE(fs::exists(host_dir(setup_.data_dir) + "/kel.log")) << "one log, in its own case";
#endif
}

TEST_F(SendLog, ALogThatCannotBeWrittenIsSaidOnceAndStopsNoSend) {
  build(0);
  ASSERT_TRUE(fs::create_directory(host_dir(setup_.data_dir) + "/kel.log"));
  const auto run = kel({"/F", "/S", "/P"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::string message = "kel.log cannot be written; the sends are not logged";
  const auto said = run.out.find(message);
  ASSERT_NE(said, std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(message, said + 1), std::string::npos) << "said once:\n" << run.out;
  EXPECT_EQ(fixture::split_packets(
                fixture::read_file(*find_file(host_dir(NET_DIR), "P2.NET")).value_or(""))
                ->size(),
            3u);
  EXPECT_TRUE(find_file(host_dir(NET_DIR), "P4.NET").has_value()) << "the ping went";
}

#ifndef _WIN32
// The message names the log as the host names it, not as CONFIG.DAT does.
TEST_F(SendLog, ALogThatCannotBeWrittenIsNamedWithTheHostsSeparators) {
  build(0);
  ASSERT_TRUE(fs::create_directory(host_dir(setup_.data_dir) + "/kel.log"));
  const auto run = kel({"/P"}, "");
  EXPECT_NE(run.out.find("\nDATA/kel.log cannot be written; the sends are not logged"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find('\\'), std::string::npos) << run.out;
}
#endif

TEST_F(SendLog, TheScreenIsTheSameWithTheLog) {
  // kel.log is written beside the screen, never on it.
  build(SET_SEND_SSM);
  const auto logged = kel({"/F", "/S", "/P"}, "");
  ASSERT_TRUE(log().has_value());
  // Copied now, because the next build replaces the directory the log is in.
  const std::string first_log = *log();
  build(SET_SEND_SSM);
  ASSERT_TRUE(fs::create_directory(host_dir(setup_.data_dir) + "/kel.log"));
  const auto unlogged = kel({"/F", "/S", "/P"}, "");
  // The message's line, with the line end before it: the data directory as
  // CONFIG.DAT holds it, then the file's name.
  const std::string message = "kel.log cannot be written; the sends are not logged\n";
  std::string without_message = unlogged.out;
  const auto end = without_message.find(message);
  ASSERT_NE(end, std::string::npos) << unlogged.out;
  const auto start = without_message.rfind('\n', end);
  ASSERT_NE(start, std::string::npos);
  EXPECT_NE(without_message.substr(start, end - start).find("DATA"), std::string::npos);
  // Removes the line end before the message, the directory, and the message with its own line end.
  // What remains must equal the screen of the logged run byte for byte.
  without_message.erase(start, end + message.size() - start);
  EXPECT_EQ(logged.out, without_message);
  // One line per send: the notices that go with the full update add none.
  EXPECT_EQ(std::count(first_log.begin(), first_log.end(), '\n'), 3);
}

// On WWIV 5 the log goes where WWIV 5's programs log: config.json's logdir;
// without one, into the data directory. The line names the pending files.
TEST_F(SendLog, OnWwiv5InTheLogDirectoryWithThePendingFiles) {
  for (const bool with_logdir : {true, false}) {
    SCOPED_TRACE(with_logdir ? "logdir" : "no logdir");
    root_ = std::make_unique<fixture::TempDir>();
    setup_ = fixture::wwiv5_layout();
    fixture::NetworkSetup net;
    net.name = "TESTNET";
    net.directory = "nets/testnet";
    net.own_node = 5;
    net.nodes = {{1, "555-555-0001", "One", 1, 0}, {5, "555-555-0005", "The NC", 1, 0x0800}};
    net.files = information_files();
    fixture::give_clean_node_files(net);
    setup_.networks = {net};
    setup_.config_kel = fixture::to_bytes(fixture::settings_bytes(0));
    if (with_logdir) {
      std::string json = fixture::config_json_text(*setup_.config_json);
      json.replace(json.find("\"datadir\""), 0, "\"logdir\": \"logs\", ");
      setup_.extra_files["config.json"] = json;
      setup_.extra_files["logs/.keep"] = "";
    }
    ASSERT_TRUE(fixture::build_bbs(root_->path(), setup_));
    const auto run = kel({"/F", "/P"}, "");
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    const std::string dir = root_->path() + (with_logdir ? "/logs" : "/data");
    const auto path = find_file(dir, "kel.log");
    ASSERT_TRUE(path.has_value()) << "no kel.log in " << dir;
    EXPECT_EQ(with_logdir, !find_file(root_->path() + "/data", "kel.log").has_value());
    const auto size = [&](const char* name) {
      return std::to_string(fs::file_size(root_->path() + "/nets/testnet/" + name));
    };
    expect_lines(
        fixture::read_file(*path).value_or(""),
        {"full update: sent BBSLIST.NET CONNECT.NET to 1 node, " +
             std::to_string(std::stoul(size("p1-k-0.net")) + std::stoul(size("p1-k-1.net"))) +
             " bytes, pending files p1-k-0.net p1-k-1.net",
         "ping: sent ping to 1 node, " + size("p1-k-2.net") + " bytes, pending file p1-k-2.net"});
  }
}

}  // namespace
