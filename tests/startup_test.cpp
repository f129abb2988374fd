// kel's start-up and ends, run as a program in temporary BBS directories:
// the refusals with their messages and exit codes, the usage text, the
// network chosen from the environment and the command line, the quit
// question, and CONFIG.KEL as it is left after a run.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/network.h"
#include "app/settings.h"
#include "testing/bbs_fixture.h"
#include "testing/blackbox.h"
#include "testing/host_files.h"
#include "testing/le_bytes.h"
#include "testing/settings_bytes.h"
#include "testing/test_host.h"

using records::NODE_NC;
using records::OLD_SETTINGS_SIZE;
using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_MONO;
using records::SET_OWN_COLORS;
using records::SET_SEND_SSM;
using records::SETTINGS_FLAGS_OFFSET;
using records::SETTINGS_SIZE;

namespace {

using fixture::default_settings_bytes;
using fixture::find_file;
using fixture::u16_at;
using fixture::wwiv_network;

namespace fs = std::filesystem;

// Its absence from a transcript serves as the sign that kel ended before its banner, or ran a
// batch without one.
constexpr char PAUSE_TEXT[] = "[PAUSE]";
// Its presence shows that the run got as far as the main menu, and its absence that kel ended
// earlier.
constexpr char QUIT_QUESTION[] = "Are you sure you want to quit? ";
// Past the pause prompt of the banner, then Q and Y at the main menu.
constexpr char QUIT_KEYS[] = " QY";

// A BBS whose node is the NC of AlphaNet and an ordinary node of BetaNet.
fixture::BbsSetup two_network_bbs() {
  // kel numbers the networks from 0 in this order, so .1 on the command line means BetaNet and .0
  // AlphaNet.
  fixture::BbsSetup setup;
  setup.networks = {wwiv_network("AlphaNet", "NETS\\ALPHA\\", 1, NODE_NC),
                    wwiv_network("BetaNet", "NETS\\BETA\\", 42, 0)};
  return setup;
}

// Each test describes a BBS, usually by changing two_network_bbs(), writes it with build(), starts
// kel with run(), and judges the exit code, the transcript and the CONFIG.KEL left behind.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Checked first so that a missing program shows up as this one message and not as a puzzling
    // failure in the test body.
    ASSERT_TRUE(fs::exists(fixture::program_path("kel"))) << "kel not built";
    ASSERT_TRUE(fixture::fresh_dir(dir_));
  }

  const std::string& root() const { return dir_->path(); }

  // The setup is stored because config_kel() and packets_written() use it to find their
  // directories, so build() must come before them.
  void build(const fixture::BbsSetup& setup) {
    setup_ = setup;
    ASSERT_TRUE(fixture::build_bbs(root(), setup_)) << "fixture in " << root();
  }

  // The keys are passed on just as given, without a space for the banner's pause; QUIT_KEYS brings
  // its own. Runs in the same directory see what earlier ones stored, which some tests rely on.
  fixture::RunResult run(const std::vector<std::string>& args, const std::string& keys,
                         const std::map<std::string, std::string>& env = {}) {
    fixture::RunResult result =
        fixture::run_program(fixture::program_path("kel"), args, root(), keys, env);
    EXPECT_FALSE(result.timed_out) << result.out;
    return result;
  }

  std::string host_dir(const std::string& dos_prefix) const {
    return fixture::host_dir(root(), setup_, dos_prefix);
  }

  // No CONFIG.KEL gives nullopt, which never equals a record, so comparing the result with
  // expected bytes fails when nothing was stored.
  std::optional<std::string> config_kel() const {
    const auto path = find_file(host_dir(setup_.data_dir), "CONFIG.KEL");
    if (!path) return std::nullopt;
    return fixture::read_file(*path);
  }

  // P2.NET is where the updates go, so its existence alone tells whether a send took place.
  bool packets_written(const std::string& net_dir) const {
    return find_file(host_dir(net_dir), "P2.NET").has_value();
  }

  // Tests that go through several cases hand this pointer to fresh_dir() again, so that no case
  // finds the CONFIG.KEL of the one before.
  std::unique_ptr<fixture::TempDir> dir_;
  fixture::BbsSetup setup_;
};

TEST_F(Startup, OutsideABbsRefusesWithExitCode1) {
  fixture::BbsSetup setup = two_network_bbs();
  // Leaving out CONFIG.DAT is what makes the directory look like no BBS to kel.
  setup.write_config = false;
  build(setup);
  const auto result = run({}, QUIT_KEYS);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("CONFIG.DAT NOT FOUND.\nKEL Must be run in the main bbs directory.\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find(PAUSE_TEXT), std::string::npos) << "nothing past the refusal";
  EXPECT_FALSE(config_kel().has_value()) << "no settings loaded, none stored";
}

// Both files are opened for reading and writing, so a read-only one counts as
// missing.
TEST_F(Startup, ReadOnlyBbsFiles) {
  // Root may write to a file whatever its mode, so the chmod calls below would have no effect and
  // the test would fail for no reason.
  if (!test_host::unix_permissions_enforced())
    GTEST_SKIP() << "root (or Windows) opens read-only files for writing";
  build(two_network_bbs());
  // USER.LST comes first because kel still runs to its normal end without it. It then chooses own
  // colours, just as when the file is absent. Once CONFIG.DAT is read-only too, the run stops at
  // the refusal.
  ASSERT_EQ(chmod((root() + "/DATA/USER.LST").c_str(), 0444), 0);
  auto result = run({}, QUIT_KEYS);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(config_kel(),
            default_settings_bytes(SET_SEND_SSM | SET_FBACK_ON_UPDATE | SET_OWN_COLORS));

  ASSERT_EQ(chmod((root() + "/CONFIG.DAT").c_str(), 0444), 0);
  result = run({}, QUIT_KEYS);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("CONFIG.DAT NOT FOUND.\n"), std::string::npos) << result.out;
}

TEST_F(Startup, SoftwareVersions) {
  struct Case {
    uint16_t bbs, net;
    bool accepted;
  };
  // The first two cases miss by one in one number each, and 422 with 31 is the lowest pair
  // accepted. The 0xFFFF pair checks that versions are compared unsigned: as signed 16-bit numbers
  // they would be -1 and refused.
  for (const Case& c : {Case{421, 31, false}, Case{422, 30, false}, Case{0, 0, false},
                        Case{422, 31, true}, Case{500, 38, true}, Case{0xFFFF, 0xFFFF, true}}) {
    SCOPED_TRACE(testing::Message() << c.bbs << "/" << c.net);
    // A CONFIG.KEL left by an earlier case would spoil the check at the end of the loop that a
    // refused run stores none.
    ASSERT_TRUE(fixture::fresh_dir(dir_));
    fixture::BbsSetup setup = two_network_bbs();
    setup.bbs_version = c.bbs;
    setup.net_version = c.net;
    build(setup);
    const auto result = run({}, QUIT_KEYS);
    // Unlike a missing CONFIG.DAT, a version that is too old still ends with exit code 0, so the
    // message has to tell the two outcomes apart.
    EXPECT_EQ(result.exit_code, 0);
    const bool refused =
        result.out.find("KEL Needs WWIV 4.22+ and NET31+ to run") != std::string::npos;
    EXPECT_EQ(refused, !c.accepted) << result.out;
    EXPECT_EQ(result.out.find(QUIT_QUESTION) != std::string::npos, c.accepted) << result.out;
    EXPECT_EQ(config_kel().has_value(), c.accepted);
  }
}

TEST_F(Startup, MissingStatusFileSkipsTheVersionTest) {
  fixture::BbsSetup setup = two_network_bbs();
  // With no status file there are no versions to compare, and kel is expected to go on to the main
  // menu instead of refusing.
  setup.write_status = false;
  build(setup);
  const auto result = run({}, QUIT_KEYS);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.out.find(QUIT_QUESTION), std::string::npos) << result.out;
}

TEST_F(Startup, WithoutNetworksItSaysSoAndGoesOn) {
  const std::string message = "I'm sorry, but you need at least one network to use this program.\n";
  struct Case {
    const char* what;
    bool write;
    std::string content;
  };
  // A missing file, an empty one and one of 99 bytes must all count as having no network.
  for (const Case& c : {Case{"missing", false, ""}, Case{"empty", true, ""},
                        Case{"99 bytes", true, std::string(99, 'n')}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixture::fresh_dir(dir_));
    fixture::BbsSetup setup = two_network_bbs();
    setup.networks.clear();
    setup.write_networks = c.write;
    // With no networks in the setup, the file's bytes are given directly, which allows a length
    // that no list of networks would produce.
    if (c.write) setup.extra_files["DATA/NETWORKS.DAT"] = c.content;
    build(setup);
    const auto result = run({}, QUIT_KEYS);
    EXPECT_EQ(result.exit_code, 0);
    const auto at = result.out.find(message);
    EXPECT_NE(at, std::string::npos) << result.out;
    // Searching from the message onward proves the order: kel complains first and then still
    // reaches the main menu. If the message was not found, this search starts at npos and fails as
    // well.
    EXPECT_NE(result.out.find(QUIT_QUESTION, at), std::string::npos) << result.out;
  }
}

TEST_F(Startup, MissingResourceFiles) {
  struct Case {
    const char* file;
    std::string message;
    int exit_code;
  };
  // Each case leaves out one file without which kel cannot go on. The messages are compared with
  // their line breaks, so a change in the wrapping fails too.
  const Case cases[] = {
      {"KEL.STR",
       "WARNING KEL.STR IS MISSING PLEASE CHECK THAT THIS FILE\nIS IN YOUR GFILES DIR!!!\n", 1},
      // "whould" as the warning has always been spelt.
      {"MENUS.KEL", "WARNING Can Not find MENUS.KEL. this file whould be in your\nGfiles Dir.\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(fixture::fresh_dir(dir_));
    fixture::BbsSetup setup = two_network_bbs();
    setup.skip_resources = {c.file};
    build(setup);
    const auto result = run({}, QUIT_KEYS);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(QUIT_QUESTION), std::string::npos) << result.out;
    // The settings file was open by then and is stored on the way out.
    EXPECT_EQ(config_kel(), default_settings_bytes(SET_SEND_SSM | SET_FBACK_ON_UPDATE));
  }
}

TEST_F(Startup, MissingHelpFileWarnsAndWaitsForAKey) {
  fixture::BbsSetup setup = two_network_bbs();
  setup.skip_resources = {"HELP.KEL"};
  build(setup);
  // Two spaces come before QY, one for the pause after the warning and one for the banner's. With
  // a single one, the Q would be used up by the second pause.
  const auto result = run({}, std::string(" ") + QUIT_KEYS);
  EXPECT_EQ(result.exit_code, 0);
  const auto warning = result.out.find("WARNING Can not find HELP.KEL.\n");
  ASSERT_NE(warning, std::string::npos) << result.out;
  // The search starts at the warning, so this is the pause that belongs to it; the next check
  // needs another one further on.
  const auto first_pause = result.out.find(PAUSE_TEXT, warning);
  ASSERT_NE(first_pause, std::string::npos) << result.out;
  // The banner's own pause comes after the one of the warning.
  EXPECT_NE(result.out.find(PAUSE_TEXT, first_pause + 1), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(QUIT_QUESTION), std::string::npos) << result.out;
}

// "Usuage" as the usage text has always been spelt.
TEST_F(Startup, UsageTextAndNothingElse) {
  // The text is matched as one block, so the order of the options and the spacing are checked
  // along with the words.
  const std::string usage =
      "Usuage: KEL [options]\n"
      "options:\n"
      ".#     : set net number to #\n"
      "/F     : send full update if you are NC\n"
      "/S     : send SUBS.LST to net\n"
      "/P     : Ping Net\n"
      "/U     : send even if the network's files have errors\n"
      "/D     : only the files that differ from the last full update\n"
      "/B     : use Black and white\n"
      "/C     : use Color\n";
  build(two_network_bbs());
  // The help switch has to win wherever it stands, even behind /F, and with a dash in place of the
  // slash. The first element spells out its type because the list's element type is deduced from
  // it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/?"}, {"/?", "/F"}, {"/F", "-?", "/P", "/B"}}) {
    SCOPED_TRACE(args.front() + " ... " + args.back());
    // No keys are given, so a pause or a menu would run into the end of the input and turn the
    // exit code into 1.
    const auto result = run(args, "");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(result.out.find(usage), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(PAUSE_TEXT), std::string::npos) << result.out;
    EXPECT_FALSE(packets_written("NETS\\ALPHA\\")) << "no batch switch runs after /?";
    // If CONFIG.KEL is missing, a record of zeros takes its place: the read stays within bounds,
    // and the flags of 0 fail the comparison.
    EXPECT_EQ(
        u16_at(config_kel().value_or(std::string(SETTINGS_SIZE, '\0')), SETTINGS_FLAGS_OFFSET),
        SET_SEND_SSM | SET_FBACK_ON_UPDATE)
        << "/B after /? is not applied";
  }
}

TEST_F(Startup, QuestionMarkAloneIsNoSwitch) {
  build(two_network_bbs());
  // Without a slash or dash in front, the question mark is passed over and the run goes on to the
  // usual menu.
  const auto result = run({"?"}, QUIT_KEYS);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out.find("Usuage"), std::string::npos);
  EXPECT_NE(result.out.find(QUIT_QUESTION), std::string::npos) << result.out;
}

TEST_F(Startup, QuitQuestion) {
  struct Case {
    const char* keys;
    int exit_code;
    int questions;
  };
  // Small letters work like capitals, and Escape asks just as Q does. Enter counts as no: after Q
  // and Enter the second Q has to ask again, which makes two questions. In the last case the keys
  // run out after the N, back at the menu, hence exit code 1.
  for (const Case& c : {Case{" QY", 0, 1}, Case{" qy", 0, 1}, Case{" \033Y", 0, 1},
                        Case{" QNQY", 0, 2}, Case{" Q\rQY", 0, 2}, Case{" QN", 1, 1}}) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(fixture::fresh_dir(dir_));
    build(two_network_bbs());
    const auto result = run({}, c.keys);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
    int questions = 0;
    // Each search begins one character past the last hit, and the loop ends when no further
    // question is found.
    for (auto at = result.out.find(QUIT_QUESTION); at != std::string::npos;
         at = result.out.find(QUIT_QUESTION, at + 1))
      ++questions;
    EXPECT_EQ(questions, c.questions) << result.out;
  }
}

TEST_F(Startup, EndOfKeyboardInputEndsWithExitCode1AndStoresSettings) {
  build(two_network_bbs());
  // The single space passes the banner, and the input then ends at the main menu. By that time /B
  // has taken effect, so the stored record must hold SET_MONO although kel did not end normally.
  const auto result = run({"/B"}, " ");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "kel: keyboard input ended\n");
  EXPECT_EQ(config_kel(), default_settings_bytes(SET_SEND_SSM | SET_FBACK_ON_UPDATE | SET_MONO));
}

TEST_F(Startup, ColourSwitchesAreStoredForLaterRuns) {
  const uint16_t defaults = SET_SEND_SSM | SET_FBACK_ON_UPDATE;
  struct Step {
    std::vector<std::string> args;
    uint16_t stored;
  };
  // One BBS, run after run: what each run leaves is what the next starts with.
  const Step steps[] = {
      {{}, defaults},
      {{"/B"}, static_cast<uint16_t>(defaults | SET_MONO)},
      {{}, static_cast<uint16_t>(defaults | SET_MONO)},
      {{"/C"}, defaults},
      {{"/C"}, defaults},
      {{"/B", "/C"}, defaults},
      {{"-b"}, static_cast<uint16_t>(defaults | SET_MONO)},
  };
  // Built once, outside the loop: a fresh directory for each step would lose the stored flags that
  // the next step starts from.
  build(two_network_bbs());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.args.empty() ? "no switch" : step.args.front());
    const auto result = run(step.args, QUIT_KEYS);
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(config_kel(), default_settings_bytes(step.stored));
  }
}

TEST_F(Startup, UnreadableUserListChoosesOwnColours) {
  fixture::BbsSetup setup = two_network_bbs();
  // Without USER.LST kel cannot look up the user's colours there and turns on its own. The same
  // result is expected in the test of read-only files.
  setup.write_user_list = false;
  build(setup);
  const auto result = run({}, QUIT_KEYS);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(config_kel(),
            default_settings_bytes(SET_SEND_SSM | SET_FBACK_ON_UPDATE | SET_OWN_COLORS));
}

TEST_F(Startup, OlderSettingsFileIsConvertedOnce) {
  fixture::BbsSetup setup = two_network_bbs();
  // The old record is all zeros apart from the two bytes set below. The conversion must still give
  // a complete record of the current layout, with the two default flags and SET_EXPERT set.
  std::vector<uint8_t> old(OLD_SETTINGS_SIZE);
  old[SETTINGS_FLAGS_OFFSET] = 1;
  old[876] = 1;
  setup.config_kel = old;
  build(setup);
  auto result = run({}, QUIT_KEYS);
  EXPECT_NE(result.out.find("\nUpdating config.kel file\n"), std::string::npos) << result.out;
  EXPECT_EQ(config_kel(), default_settings_bytes(SET_SEND_SSM | SET_FBACK_ON_UPDATE | SET_EXPERT));
  // The same directory is used again, so this run finds the converted file and must not announce
  // an update.
  result = run({}, QUIT_KEYS);
  EXPECT_EQ(result.out.find("Updating config.kel file"), std::string::npos) << result.out;
}

// The main menu's prompt names the selected network.
TEST_F(Startup, NetworkFromEnvironmentAndCommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    const char* selected;
  };
  // With two numbers on the command line the first one counts, and a number there goes before
  // WWIV_NET, even .0. Numbers past the last network, negative ones and .x leave the first network
  // selected. In WWIV_NET leading blanks, a plus sign and trailing letters do no harm, and 65537
  // wraps to 1 in 16 bits.
  const Case cases[] = {
      {{}, {}, "AlphaNet"},
      {{".1"}, {}, "BetaNet"},
      {{".1", ".0"}, {}, "BetaNet"},
      {{".x"}, {}, "AlphaNet"},
      {{".2"}, {}, "AlphaNet"},
      {{".-1"}, {}, "AlphaNet"},
      {{}, {{"WWIV_NET", "1"}}, "BetaNet"},
      {{}, {{"WWIV_NET", "  +1xyz"}}, "BetaNet"},
      {{}, {{"WWIV_NET", "65537"}}, "BetaNet"},  // a 16-bit number, as the BBS passes it
      {{}, {{"WWIV_NET", "7"}}, "AlphaNet"},
      {{".1"}, {{"WWIV_NET", "7"}}, "BetaNet"},
      {{".0"}, {{"WWIV_NET", "1"}}, "AlphaNet"},
      {{"/B", ". 1"}, {}, "BetaNet"},
  };
  // One BBS serves all the cases, as the selection is not remembered: the case .x expects AlphaNet
  // right after two runs on BetaNet.
  build(two_network_bbs());
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    for (const auto& [k, v] : c.env) shown += " " + k + "=" + v;
    SCOPED_TRACE(shown);
    const auto result = run(c.args, QUIT_KEYS, c.env);
    ASSERT_EQ(result.exit_code, 0) << result.out;
    // The text before the last quit question takes in the main menu's prompt. The selected network
    // must be named in it and the other one not at all, so a brief switch to the wrong network
    // would also be noticed.
    const auto prompt = result.out.rfind(QUIT_QUESTION);
    ASSERT_NE(prompt, std::string::npos) << result.out;
    const std::string before = result.out.substr(0, prompt);
    const std::string other = std::string(c.selected) == "AlphaNet" ? "BetaNet" : "AlphaNet";
    EXPECT_NE(before.rfind(c.selected), std::string::npos) << result.out;
    EXPECT_EQ(before.rfind(other), std::string::npos) << result.out;
  }
}

TEST_F(Startup, BatchSwitchesRunInTheirOwnOrderAndEnd) {
  build(two_network_bbs());
  // The switches are given with /S's counterpart first, yet the full update must be sent first. No
  // keys are needed, since a batch run ends without showing the menu.
  const auto result = run({"-s", "/f"}, "");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.find(PAUSE_TEXT), std::string::npos) << "no banner";
  EXPECT_EQ(result.out.find('\f'), std::string::npos) << "the screen is not cleared";
  const auto path = find_file(host_dir("NETS\\ALPHA\\"), "P2.NET");
  ASSERT_TRUE(path.has_value());
  const std::string packets = fixture::read_file(*path).value_or("");
  // Both texts are looked up in the raw bytes of P2.NET. Packets are added at the end of the file,
  // so a lower offset means an earlier send.
  const auto list = packets.find(setup_.networks[0].files.at("BBSLIST.NET"));
  const auto subs = packets.find("subs of AlphaNet");
  ASSERT_NE(list, std::string::npos);
  ASSERT_NE(subs, std::string::npos);
  EXPECT_LT(list, subs) << "the full update goes first";
}

TEST_F(Startup, FullUpdateRefusedOffTheCoordinatorEndsWithExitCode1) {
  build(two_network_bbs());
  // .1 selects BetaNet, where this node is not the NC. At the menu such a refusal leads back to
  // the main menu, but in a batch run it has to show in the exit code, and no packet may have been
  // written.
  const auto result = run({".1", "/F"}, "");
  EXPECT_EQ(result.exit_code, 1) << result.out;
  EXPECT_NE(result.out.find("This is for network NCs only"), std::string::npos) << result.out;
  EXPECT_FALSE(packets_written("NETS\\BETA\\"));
}

}  // namespace
