// /D: a batch run's full update sends only its files that differ from kel's
// copy of the last full update that went, each with its notice; with none
// differing nothing goes, one line says so and kel.log says "unchanged".

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "records/settings_record.h"
#include "testing/packets.h"
#include "testing/send_run_fixture.h"

using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_SEND_SSM;

namespace {

namespace fs = std::filesystem;
using sendrun::Bbs;
using sendrun::count_of;

constexpr uint16_t MINOR_BBSLIST = 1;
constexpr uint16_t MINOR_CONNECT = 2;
constexpr uint16_t MINOR_FBACKHDR = 5;
const std::string NOTHING_CHANGED =
    "Nothing has changed since the last full update; nothing sent\n";

class OnlyChanged : public sendrun::SendRun {
 protected:
  void append_to(const std::string& name, const std::string& text) {
    const auto path = fixture::find_file(net_dir(), name);
    ASSERT_TRUE(path.has_value()) << name;
    ASSERT_TRUE(put_net_file(name, fixture::read_file(*path).value_or("") + text));
  }
  std::string packet_file(const char* name) const {
    const auto path = fixture::find_file(net_dir(), name);
    return path ? fixture::read_file(*path).value_or("") : "";
  }
  void remove_packets() const {
    for (const char* name : {"P2.NET", "P7.NET"}) {
      if (const auto path = fixture::find_file(net_dir(), name)) fs::remove(*path);
    }
  }
  // The minor types of the updates in P2.NET, in order.
  std::vector<uint16_t> updates() const {
    std::vector<uint16_t> minors;
    for (const std::string& packet : fixture::whole_packets(packet_file("P2.NET")))
      minors.push_back(fixture::u16_at(packet, 10));
    return minors;
  }
  std::size_t notices() const { return fixture::whole_packets(packet_file("P7.NET")).size(); }
};

TEST_F(OnlyChanged, OnlyTheFilesThatDifferGo) {
  using Change = std::function<void()>;
  struct Case {
    const char* name;
    Change change;
    std::vector<std::string> args;
    std::vector<uint16_t> updates;
    std::string logged;  // the start of the second run's line in kel.log
  };
  const Case cases[] = {
      {"nothing changed", [] {}, {"/D", "/F"}, {}, "full update: unchanged"},
      {"one file changed",
       [this] { append_to("CONNECT.NET", ":a comment\r\n"); },
       {"/D", "/F"},
       {MINOR_CONNECT},
       "full update: sent CONNECT.NET to 3 nodes, "},
      {"FBACKHDR.NET alone changed",
       [this] { append_to("FBACKHDR.NET", "more\r\n"); },
       {"/F", "/D"},
       {MINOR_FBACKHDR},
       "full update: sent FBACKHDR.NET to 3 nodes, "},
      {"all changed",
       [this] {
         append_to("BBSLIST.NET", ":a comment\r\n");
         append_to("CONNECT.NET", ":a comment\r\n");
         append_to("FBACKHDR.NET", "more\r\n");
       },
       {"-d", "/f"},
       {MINOR_BBSLIST, MINOR_CONNECT, MINOR_FBACKHDR},
       "full update: sent BBSLIST.NET CONNECT.NET FBACKHDR.NET to 3 nodes, "},
      {"without /D everything, as ever",
       [] {},
       {"/F"},
       {MINOR_BBSLIST, MINOR_CONNECT, MINOR_FBACKHDR},
       "full update: sent BBSLIST.NET CONNECT.NET FBACKHDR.NET to 3 nodes, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build(Bbs::wwiv4, SET_SEND_SSM | SET_FBACK_ON_UPDATE);
    ASSERT_EQ(kel({"/F"}).exit_code, 0);
    c.change();
    remove_packets();
    const auto run = kel(c.args);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(updates(), c.updates);
    EXPECT_EQ(notices(), c.updates.size()) << "each with its notice";
    EXPECT_EQ(count_of(run.out, "Reading File\n"), c.updates.size()) << run.out;
    EXPECT_EQ(count_of(run.out, NOTHING_CHANGED), c.updates.empty() ? 1u : 0u) << run.out;
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 2u) << log();
    EXPECT_EQ(lines[1].substr(0, c.logged.size()), c.logged) << lines[1];
    if (c.updates.empty()) {
      EXPECT_EQ(lines[1], c.logged);
    }
  }
}

// The first full update, and one after a damaged copy, has nothing to
// compare with: every file goes.
TEST_F(OnlyChanged, WithoutAUsableCopyEveryFileGoes) {
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "copy damaged" : "no copy yet");
    build(Bbs::wwiv4, SET_SEND_SSM | SET_FBACK_ON_UPDATE);
    if (damaged) {
      ASSERT_EQ(kel({"/F"}).exit_code, 0);
      const auto list = fixture::find_file(data_dir() + "/kelsent/testnet", "KELSENT.LST");
      ASSERT_TRUE(list.has_value());
      ASSERT_TRUE(fixture::write_file(*list, "not a list\n"));
      remove_packets();
    }
    const auto run = kel({"/D", "/F"});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(updates(), (std::vector<uint16_t>{MINOR_BBSLIST, MINOR_CONNECT, MINOR_FBACKHDR}));
    EXPECT_EQ(count_of(run.out, "is damaged; it counts as none\n"), damaged ? 1u : 0u) << run.out;
    // The copy is whole again: the next /D finds nothing to send.
    remove_packets();
    const auto next = kel({"/D", "/F"});
    EXPECT_EQ(count_of(next.out, NOTHING_CHANGED), 1u) << next.out;
    EXPECT_TRUE(updates().empty());
  }
}

// On WWIV 5 as well: only the changed file's pending file is made.
TEST_F(OnlyChanged, OnWwiv5OnlyTheChangedFilesPendingFile) {
  build(Bbs::wwiv5, 0, {{"BINKP.NET", "@2 two.example.org\r\n@7 seven.example.org\r\n"}});
  ASSERT_EQ(kel({"/F"}).exit_code, 0);
  append_to("BINKP.NET", "@1 one.example.org\r\n");
  const auto run = kel({"/D", "/F"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, 36), "full update: sent BINKP.NET to 2 nod") << lines[1];
  EXPECT_NE(lines[1].find("pending file p1-k-3.net"), std::string::npos) << lines[1];
}

// /D is of the batch run: the menus' full update sends every file.
TEST_F(OnlyChanged, TheMenusSendEveryFile) {
  build(Bbs::wwiv4, SET_EXPERT | SET_FBACK_ON_UPDATE);
  ASSERT_EQ(kel({"/F"}).exit_code, 0);
  remove_packets();
  const auto run = kel({"/D"}, " NFQQY");
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(updates(), (std::vector<uint16_t>{MINOR_BBSLIST, MINOR_CONNECT, MINOR_FBACKHDR}));
}

}  // namespace
