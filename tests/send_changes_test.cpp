// What a full update changed since the last one that went: kel keeps a copy
// of the files it sent in the data directory and names the nodes added,
// removed and changed, in a line after the send, in kel.log and in the
// notice that goes with BBSLIST.NET.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "records/settings_record.h"
#include "testing/packets.h"
#include "testing/send_run_fixture.h"

using records::SET_FBACK_ON_UPDATE;
using records::SET_SEND_SSM;

namespace {

namespace fs = std::filesystem;
using sendrun::Bbs;
using sendrun::count_of;

// Compared with the 16-bit value at offset 8 of a packet's header, so that notices() can tell a
// notice from an update in the same file.
constexpr uint16_t NOTICE_MAIN_TYPE = 15;
// Addresses for nodes 2 and 7 only. The address cases replace the host names in this text, so
// those names must stay as the cases spell them.
const std::string BINKP = "@2 two.example.org\r\n@7 seven.example.org\r\n";
using Files = std::map<std::string, std::string>;
// Serves both as the prefix that picks out this notice and as its whole text when no change is
// named, so an exact comparison with it also proves that nothing follows.
const std::string BBSLIST_NOTICE = "TESTNET: KEL has sent a new bbslist.net to every node";

// Every line of changes names at least one of the three.
bool names_changes(const std::string& text) {
  // "no node added, removed or changed" matches as well, so false means that no summary was given
  // at all, not merely that no node differed.
  for (const char* word : {"added", "removed", "changed"}) {
    if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

// Each test runs kel, edits the network's files between runs and reads the effect back from the
// output, kel.log and the packet files. The copy under test is the state that one run leaves for
// the next.
class SendChanges : public sendrun::SendRun {
 protected:
  std::string net_file(const std::string& name) const {
    const auto path = fixture::find_file(net_dir(), name);
    // A missing file reads as empty, so change() on it fails at its own check with the name of the
    // text it wanted.
    return path ? fixture::read_file(*path).value_or("") : "";
  }
  // Replaces the first occurrence only. A failed ASSERT leaves this helper but not the test that
  // called it, which goes on with the file unedited.
  void change(const std::string& name, const std::string& from, const std::string& to) {
    std::string text = net_file(name);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << text;
    text.replace(at, from.size(), to);
    ASSERT_TRUE(put_net_file(name, text));
  }
  // The packet files of the run before, so that the next run's stand alone.
  void remove_packets() const {
    for (const auto& entry : fs::directory_iterator(net_dir())) {
      const std::string name = fixture::lower(entry.path().filename().string());
      // rfind with position 0 is a prefix test: it takes in every pending file, whatever its
      // number. Names are compared in lower case because their case on disk may vary.
      if (name == "p2.net" || name == "p7.net" || name.rfind("p1-k-", 0) == 0)
        fs::remove(entry.path());
    }
  }
  // The texts of the notices in the packet files, in the order sent.
  std::vector<std::string> notices() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(net_dir())) {
      const std::string name = fixture::lower(entry.path().filename().string());
      if (name == "p7.net" || name.rfind("p1-k-", 0) == 0) files.push_back(entry.path().string());
    }
    // A directory iterator gives no fixed order, so the paths are sorted before the packets are
    // read.
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const std::string& file : files) {
      for (const std::string& packet : fixture::whole_packets(*fixture::read_file(file))) {
        if (fixture::u16_at(packet, 8) != NOTICE_MAIN_TYPE) continue;
        // The text follows the 24-byte header and the node list, whose count stands at offset 12,
        // two bytes a node: for 3 nodes it starts at 24 + 6 = 30.
        texts.push_back(packet.substr(24 + 2 * std::size_t{fixture::u16_at(packet, 12)}));
      }
    }
    return texts;
  }
  std::string bbslist_notice() const {
    // The first match wins, so packets of an earlier run must be removed before the notice of a
    // later one is looked at.
    for (const std::string& text : notices()) {
      if (text.rfind(BBSLIST_NOTICE, 0) == 0) return text;
    }
    // Matches no expected text, so a comparison fails and shows the reason.
    return "<no notice of bbslist.net>";
  }
};

TEST_F(SendChanges, TheNodesAddedRemovedAndChangedAreNamed) {
  using Change = std::function<void()>;
  struct Case {
    const char* name;
    Bbs bbs;
    Change change;
    // Expected both as a line of the output and, after "; ", as the end of the line in kel.log.
    std::string summary;
    std::string notice;  // what BBSLIST.NET's notice says after the string file's text
  };
  // The changes are only stored here; each runs after its own build() and first send, when there
  // are files to edit and a copy to differ from.
  const Case cases[] = {
      {"none", Bbs::wwiv4, [] {}, "no node added, removed or changed", ""},
      {"bytes no node reads", Bbs::wwiv4,
       [this] { change("BBSLIST.NET", "@1 ", ":a comment\r\n@1 "); },
       "no node added, removed or changed", ""},
      {"added", Bbs::wwiv4,
       [this] { change("BBSLIST.NET", "@2 ", "@8 *555-555-0008 #9600 < \"New\"\r\n@2 "); },
       "1 node added (@8)", "; added @8"},
      {"removed", Bbs::wwiv4,
       [this] {
         const std::string list = net_file("BBSLIST.NET");
         // Cuts from node 7's entry to the end of the list. If the entry were not found, substr
         // would return the whole list and the case would fail on its summary.
         const auto at = list.find("@7 ");
         ASSERT_TRUE(put_net_file("BBSLIST.NET", list.substr(0, at)));
       },
       "1 node removed (@7)", "; removed @7"},
      {"name", Bbs::wwiv4, [this] { change("BBSLIST.NET", "System 2", "Second"); },
       "1 node changed (@2 name)", "; changed @2"},
      {"phone", Bbs::wwiv4, [this] { change("BBSLIST.NET", "555-555-0007", "555-555-0070"); },
       "1 node changed (@7 phone)", "; changed @7"},
      {"flags", Bbs::wwiv4, [this] { change("BBSLIST.NET", "<   \"System 2", "<$  \"System 2"); },
       "1 node changed (@2 flags)", "; changed @2"},
      {"connections", Bbs::wwiv4, [this] { change("CONNECT.NET", "@2 1=1", "@2 1=3"); },
       "1 node changed (@2 connections)", "; changed @2"},
      {"address", Bbs::wwiv5,
       [this] { change("BINKP.NET", "two.example.org", "two.example.net:24555"); },
       "1 node changed (@2 address)", "; changed @2"},
      {"several", Bbs::wwiv5,
       [this] {
         // Changes spread over two files are gathered into one summary: node 2 from BBSLIST.NET
         // and node 7 from BINKP.NET make "2 changed", behind the added node 9.
         change("BBSLIST.NET", "System 2", "Second");
         change("BINKP.NET", "seven.example.org", "seven.example.net");
         change("BBSLIST.NET", "@2 ", "@9 *555-555-0009 #9600 < \"Nine\"\r\n@2 ");
       },
       "1 node added (@9), 2 changed (@2 name, @7 address)", "; added @9, changed @2 @7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build(c.bbs, SET_SEND_SSM, c.bbs == Bbs::wwiv5 ? Files{{"BINKP.NET", BINKP}} : Files{});
    const auto first = kel({"/F"});
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    // The first send knows no last one: it says nothing of changes.
    EXPECT_FALSE(names_changes(first.out)) << first.out;
    EXPECT_EQ(bbslist_notice(), BBSLIST_NOTICE);
    c.change();
    // Without this the first run's notice, which names no change, could be found in place of the
    // second's.
    remove_packets();
    const auto second = kel({"/F"});
    EXPECT_EQ(second.exit_code, 0) << second.out << second.err;
    EXPECT_EQ(count_of(second.out, "Reading File\n" + c.summary + "\n"), 1u) << second.out;
    // No file is read after the summary, so it comes once behind the last file and not behind
    // each. If the summary is missing this check passes, and the count above is what fails.
    EXPECT_EQ(second.out.find("Reading File", second.out.find(c.summary)), std::string::npos);
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 2u) << log();
    EXPECT_FALSE(names_changes(lines[0])) << lines[0];
    const std::string tail = "; " + c.summary;
    // std::min keeps the start from wrapping below zero: with the 19-character tail "; 1 node
    // added (@8)", a line of 10 characters is compared from 0.
    EXPECT_EQ(lines[1].substr(lines[1].size() - std::min(lines[1].size(), tail.size())), tail)
        << lines[1];
    EXPECT_EQ(bbslist_notice(), BBSLIST_NOTICE + c.notice);
    // The other files' notices say what they always said.
    for (const std::string& text : notices()) {
      // A semicolon opens the part that names changes, so its absence shows that only
      // BBSLIST.NET's notice carries one.
      if (text.rfind(BBSLIST_NOTICE, 0) != 0) {
        EXPECT_EQ(text.find(';'), std::string::npos) << text;
      }
    }
  }
}

TEST_F(SendChanges, WithoutNoticesTheLineAndTheLogStillSayIt) {
  build(Bbs::wwiv4, 0);
  ASSERT_EQ(kel({"/F"}).exit_code, 0);
  change("BBSLIST.NET", "System 2", "Second");
  const auto run = kel({"/F"});
  EXPECT_NE(run.out.find("Reading File\n1 node changed (@2 name)\n"), std::string::npos) << run.out;
  // No packets were removed between the runs, so this covers both.
  EXPECT_TRUE(notices().empty());
}

// Only an update that went whole replaces the copy: after one that failed,
// the next still compares with the last one that went.
TEST_F(SendChanges, AFailedSendKeepsTheOldCopy) {
  build(Bbs::wwiv4, 0);
  ASSERT_EQ(kel({"/F"}).exit_code, 0);
  change("BBSLIST.NET", "System 2", "Second");
  ASSERT_TRUE(fs::create_directory(net_dir() + "/P2.NET"));
  EXPECT_EQ(kel({"/F"}).exit_code, 1);
  fs::remove(net_dir() + "/P2.NET");
  const auto run = kel({"/F"});
  // Had the failed run stored its files, "Second" would be compared with "Second" here and no
  // change would be named.
  EXPECT_NE(run.out.find("1 node changed (@2 name)\n"), std::string::npos) << run.out;
  const auto again = kel({"/F"});
  // The send before this one went, so its files are now the copy and nothing differs.
  EXPECT_NE(again.out.find("no node added, removed or changed\n"), std::string::npos) << again.out;
}

TEST_F(SendChanges, ADamagedCopyCountsAsNoneAndIsSaidOnce) {
  build(Bbs::wwiv4, SET_SEND_SSM);
  ASSERT_EQ(kel({"/F"}).exit_code, 0);
  const std::string copy = data_dir() + "/kelsent/testnet";
  const auto kept = fixture::find_file(copy, "BBSLIST.NET");
  ASSERT_TRUE(kept.has_value()) << "no copy in " << copy;
  // The new content still has the form of a node line, so the copy must be found damaged by more
  // than being unreadable. Compared as a list, it would give changes to name, which the checks
  // below rule out.
  ASSERT_TRUE(fixture::write_file(*kept, "@2 *1 #9600 < \"Changed by hand\"\r\n"));
  remove_packets();
  const auto run = kel({"/F"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::string said =
      "The copy of the last full update in DATA/kelsent/testnet is damaged; "
      "it counts as none\n";
  EXPECT_EQ(count_of(run.out, said), 1u) << run.out;
  // The message goes to both streams, once to each.
  EXPECT_EQ(count_of(run.err, said), 1u) << run.err;
  EXPECT_FALSE(names_changes(run.out)) << run.out;
  EXPECT_EQ(bbslist_notice(), BBSLIST_NOTICE);
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 2u);
  // Damage to the copy does not hold back the update itself.
  EXPECT_NE(lines[1].find("sent BBSLIST.NET CONNECT.NET"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("; the copy of the last one was damaged"), std::string::npos) << lines[1];
  // Replaced by that send's, whole again.
  const auto next = kel({"/F"});
  EXPECT_EQ(next.out.find("damaged"), std::string::npos) << next.out;
  EXPECT_NE(next.out.find("no node added, removed or changed\n"), std::string::npos) << next.out;
}

// The copy stands beside the other networks' in a folder of the network's own.
TEST_F(SendChanges, TheCopyHoldsTheFilesAsSent) {
  // The flag brings FBACKHDR.NET into the update and WWIV 5 brings BINKP.NET, so that four files
  // are there to be kept.
  build(Bbs::wwiv5, SET_FBACK_ON_UPDATE, {{"BINKP.NET", BINKP}});
  ASSERT_EQ(kel({"/F"}).exit_code, 0);
  const std::string copy = data_dir() + "/kelsent/testnet";
  for (const char* name : {"BBSLIST.NET", "CONNECT.NET", "BINKP.NET", "FBACKHDR.NET"}) {
    SCOPED_TRACE(name);
    const auto kept = fixture::find_file(copy, name);
    ASSERT_TRUE(kept.has_value());
    // The network's files are not edited after the send, so they still hold the bytes that went.
    EXPECT_EQ(fixture::read_file(*kept), net_file(name));
  }
}

// A copy that cannot be kept is said; the send went all the same.
TEST_F(SendChanges, ACopyThatCannotBeKeptIsSaidAndTheSendStands) {
  build(Bbs::wwiv4, 0);
  // A plain file under the folder's name stops the folder from being made for root too, which
  // taking away write permission would not.
  ASSERT_TRUE(fixture::write_file(data_dir() + "/kelsent", "a file where the folder goes"));
  const auto run = kel({"/F"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::string said =
      "DATA/kelsent/testnet cannot be written; the next full update cannot tell what changed\n";
  EXPECT_EQ(count_of(run.out, said), 1u) << run.out;
  // An exact comparison: the failed copy is the only complaint on standard error.
  EXPECT_EQ(run.err, said);
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("sent BBSLIST.NET CONNECT.NET to 3 nodes"), std::string::npos);
  // 19 is the length of "; the copy not kept".
  EXPECT_EQ(lines[0].substr(lines[0].size() - 19), "; the copy not kept") << lines[0];
}

}  // namespace
