/*
 * Drives the menus with scripted keys and checks the transcript they leave. A test calls
 * install_bbs to lay out a small BBS with the first network selected; run then feeds keys to one
 * menu function, keeps what it wrote in shown and reports how it ended. The string and screen
 * files are made up here, so that a prompt or a screen tells which menu wrote it. Settings and the
 * selected network are state that a run may change, so the tests that loop over cases install the
 * BBS anew for each case.
 */
#include "app/menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/network.h"
#include "app/program.h"
#include "app/settings.h"
#include "app/startup.h"
#include "resources/screens.h"
#include "resources/string_file.h"
#include "terminal/keys.h"
#include "testing/host_files.h"
#include "testing/program_network_fixture.h"
#include "testing/settings_bytes.h"
#include "testing/text_lines.h"

namespace app {

using records::NET_TYPE_FIDONET;
using records::NetworkRecord;
using records::NODE_NC;
using records::SET_EXPERT;
using records::SET_FBACK_ON_UPDATE;
using records::SET_OWN_COLORS;
using records::SET_SEND_SSM;
using resources::build_section_index;
using resources::SectionIndexResult;
using resources::string_file;
using term::set_answer_word_hook;
using term::set_help_hook;
using term::terminal;

namespace {

using fixture::NetworkSetup;

// A text in string_file_bytes must fit in this length: replacing the start of a record with a
// longer one would grow that record and shift the start of those after it.
constexpr int RECORD_LENGTH = 60;
constexpr char QUIT[] = "Are you sure you want to quit? ";
const std::string ESC_GLYPH = "\xE2\x86\x90";  // how the transcript shows Escape

// Texts of KEL.STR that tell the menus apart.
std::string string_file_bytes() {
  // The numbers are record numbers, counted from 1. In the prompts %u and %s take the own node and
  // the network name, so record 2 reads "main @1 ALPHA:" on ALPHA. On a Fidonet network the main
  // menu shows record 45 in its place, "other FIDO:".
  const std::map<int, std::string> texts = {
      {2, "main @%u %s:"}, {3, "bye"},        {4, "Name:"},       {5, "Dir:"},
      {6, "Node:"},        {7, "gc @%u %s:"}, {19, "nc @%u %s:"}, {20, "sc @%u %s:"},
      {21, "info:"},       {24, "about 24"},  {25, "about 25"},   {26, "about 26"},
      {27, "about 27"},    {28, "about 28"},  {29, "about 29"},   {30, "about 30"},
      {32, "%s: new %s"},  {33, "options:"},  {34, "Yes"},        {35, "No"},
      {37, "Count:"},      {38, "Phone:"},    {39, "System:"},    {40, "Group:"},
      {41, "Area:"},       {42, "AC:"},       {43, "GC:"},        {44, "NC:"},
      {45, "other %s:"}};
  // A header of three bytes, the last being the record length, so record n starts at offset 3 + 60
  // * (n - 1): record 2 at 63.
  std::string bytes = {'\xFF', '\xFF', static_cast<char>(RECORD_LENGTH)};
  for (int n = 1; n <= 45; ++n) {
    std::string record(RECORD_LENGTH, '\0');
    // A number without a text keeps its record of zero bytes; leaving the record out would
    // renumber those that follow.
    if (auto it = texts.find(n); it != texts.end())
      record.replace(0, it->second.size(), it->second);
    bytes += record;
  }
  return bytes;
}

// Section n of both screen files is the line "MENU n" or "HELP n".
std::string screen_file(const char* word) {
  std::string file;
  // A section opens with a backquote and its number on a line of its own. The main menu uses
  // section 0, the GC, NC and SC menus 1 to 3, information 4 and options 5.
  for (int n = 0; n <= 5; ++n)
    file += "`" + std::to_string(n) + "\r\n" + word + " " + std::to_string(n) + "\r\n";
  return file;
}

// The screen's CR LF reaches the transcript unchanged, while the menus' own line ends appear there
// as a bare "\n"; expected texts therefore mix the two.
std::string menu_screen(int n) {
  return "MENU " + std::to_string(n) + "\r\n";
}

// Builds a network of two nodes, the own one and node 9. Only the own node carries the given role
// flags.
NetworkSetup wwiv_network(const std::string& name, uint16_t own, uint16_t flags) {
  NetworkSetup net;
  net.name = name;
  net.directory = "NETS\\" + name + "\\";
  net.own_node = own;
  // The information screen shows group 200 as -56, that is 200 - 256, and takes area 306 from the
  // start of the phone number. Own node 42 has to move behind node 9, while own node 1 stays
  // first.
  net.nodes = {{own, "306-555-0101", name + " home", 200, flags},
               {9, "555-555-0009", "Nine", 1, 0}};
  // In rising order, as the node-list compiler writes BBSDATA.NET.
  std::sort(
      net.nodes.begin(), net.nodes.end(),
      [](const fixture::NodeSetup& a, const fixture::NodeSetup& b) { return a.node < b.node; });
  // Assigning the list replaces what it held, so the fixture adds its node files afterwards. The
  // NC menu's test reads BBSLIST.NET and CONNECT.NET back from this list to know what was sent.
  net.files = {{"SUBS.LST", "subs"}, {"FBACKHDR.NET", "fback"}};
  fixture::give_clean_node_files(net);
  return net;
}

// How a run of the menus ended.
enum class End { returned, quit, keys_ran_out };

// Holds the program under test and the transcript of its last run. The menus are called as plain
// functions, so a test can enter a sub-menu directly or reach it through the main menu, where the
// entry test applies.
class MenusTest : public fixture::ProgramNetworkFixture {
 protected:
  void SetUp() override {
    ProgramNetworkFixture::SetUp();
    install_program_hooks(program_);
  }
  // The hooks belong to the terminal, not to the fixture, so they are cleared before the base
  // class takes down the program they were installed for.
  void TearDown() override {
    set_answer_word_hook(nullptr);
    set_help_hook(nullptr);
    ProgramNetworkFixture::TearDown();
  }

  // Prepares what the menus need before their first prompt: the directories, the string file, both
  // section indexes and the selected network. A failed ASSERT leaves only this function, so the
  // first network then stays unselected.
  void select_first_network(const fixture::BbsSetup& setup) override {
    std::strncpy(program_.bbs_config.data_dir, setup.data_dir.c_str(),
                 sizeof program_.bbs_config.data_dir - 1);
    // The string file and the screens are looked up through gfiles_dir(program_), so the directory
    // has to be in place before they are opened.
    std::strncpy(program_.bbs_config.gfiles_dir, setup.gfiles_dir.c_str(),
                 sizeof program_.bbs_config.gfiles_dir - 1);
    ASSERT_TRUE(string_file.open(0, gfiles_dir(program_).c_str(), "KEL.STR"));
    ASSERT_EQ(build_section_index(gfiles_dir(program_), "MENUS.KEL", program_.screens.menus),
              SectionIndexResult::built);
    ASSERT_EQ(build_section_index(gfiles_dir(program_), "HELP.KEL", program_.screens.help),
              SectionIndexResult::built);
    select_network(program_, 0);
  }

  // ALPHA: this node is its NC; BETA: node 42, no role; FIDO: a Fidonet one.
  void install_bbs(std::vector<NetworkSetup> networks = {}) {
    if (networks.empty()) {
      // The tests rely on this order. From ALPHA at index 0, + goes to BETA at 1, while - wraps
      // round to FIDO at 2. ALPHA's operator is NC but not GC, and the GC menu still admits him.
      networks = {wwiv_network("ALPHA", 1, NODE_NC), wwiv_network("BETA", 42, 0)};
      NetworkSetup fido;
      fido.type = NET_TYPE_FIDONET;
      fido.name = "FIDO";
      fido.directory = "NETS\\FIDO\\";
      fido.own_node = 3;
      networks.push_back(fido);
    }
    fixture::BbsSetup setup;
    setup.resources = false;
    setup.networks = networks;
    // These files take the place of the fixture's own resources, under the names that
    // select_first_network opens.
    setup.extra_files = {{"GFILES/KEL.STR", string_file_bytes()},
                         {"GFILES/MENUS.KEL", screen_file("MENU")},
                         {"GFILES/HELP.KEL", screen_file("HELP")}};
    install(setup);
  }

  // Runs a menu on the keys; what it wrote is in `shown`.
  End run(MenuEnd (*menu)(Program&), const std::string& keys) {
    // Starts from a clean slate: output written before the run is taken and dropped, and the line
    // counter goes back to zero, so an earlier run in the same test leaves no trace in this one.
    keyboard::script(keys);
    terminal.line_count = 0;
    display::take_transcript();
    const MenuEnd menu_end = menu(program_);
    const End end = menu_end == MenuEnd::back   ? End::returned
                    : menu_end == MenuEnd::quit ? End::quit
                                                : End::keys_ran_out;
    shown = display::take_transcript();
    // Catches a menu that ended too early, since the return value alone would not show that keys
    // were left unread.
    EXPECT_EQ(keyboard::script_remaining(), 0u) << "keys left over";
    return end;
  }

  // The main menu has no way back, so a script that never answers the quit question with yes ends
  // as keys_ran_out. That is the normal outcome in these tests, not a failure.
  End run_main(const std::string& keys) { return run(main_menu, keys); }

  // Counts from one character past each hit, so overlapping occurrences would count too.
  std::size_t count(const std::string& text) const {
    std::size_t n = 0;
    for (auto at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1)) ++n;
    return n;
  }

  // The fragments appear in this order.
  void expect_in_order(const std::vector<std::string>& fragments) const {
    fixture::expect_in_order(shown, fragments);
  }

  // A network's directory as NETWORKS.DAT holds it on this system.
  std::string stored_dir(const std::string& prefix) const {
    return fixture::stored_prefix(dir_.path(), prefix, sizeof NetworkRecord{}.directory);
  }

  // The centred prompt as the transcript shows it.
  static std::string prompt(const std::string& text) {
    // Centres on 80 columns, rounding half the length down: "main @1 ALPHA:" has 14 characters and
    // gets 40 - 7 = 33 spaces. The subtraction is unsigned, so a text must stay below 82
    // characters.
    return std::string(40 - text.size() / 2, ' ') + text;
  }

  // Replaced by each run; count and expect_in_order look only at the latest one.
  std::string shown;
};

// Keys are taken in either case and echoed in upper case. The menu screen comes back after ? and
// on return from a sub-menu; after the other keys here only the prompt is written again.
TEST_F(MenusTest, MainMenuKeys) {
  struct Case {
    const char* keys;
    std::vector<std::string> fragments;  // shown in this order after the first prompt
    std::size_t menu_screens;            // how often MENU 0 is shown in all
  };
  const std::string main_prompt = prompt("main @1 ALPHA:");
  // The cases with + go round the three networks: BETA, FIDO, then ALPHA again. Enter at the quit
  // question counts as no, and Escape puts one more blank line before the question than Q does.
  const Case cases[] = {
      {"A", {"A\n\n" + main_prompt}, 1},
      {"a", {"A\n\n" + main_prompt}, 1},
      {"?", {"?\n\n" + menu_screen(0) + "\n" + main_prompt}, 2},
      {"G", {"G\n" + menu_screen(1) + "\n" + prompt("gc @1 ALPHA:")}, 1},
      {"n", {"N\n" + menu_screen(2) + "\n" + prompt("nc @1 ALPHA:")}, 1},
      {"S", {"S\n" + menu_screen(3) + "\n" + prompt("sc @1 ALPHA:")}, 1},
      {"r", {"R\n" + menu_screen(4) + "\n" + prompt("info:")}, 1},
      {"O", {"O\n" + menu_screen(5) + "\n" + prompt("options:")}, 1},
      {"GQ", {"Q\n" + menu_screen(0) + "\n" + main_prompt}, 2},
      {"I",
       {"I\n\nNetwork Type  : WWIV\nName: ALPHA\n",
        "AC: No\nNetwork Files : no findings\n\n" + main_prompt},
       1},
      {"P",
       {"P\n\n", std::string("KEL v0.65 compiled on ") + BUILD_STAMP + "\n\n", "about 24\n",
        "about 26\n\n", "about 27\n", "about 30\n\n\n" + main_prompt},
       1},
      {"+", {"+\n\n" + prompt("main @42 BETA:")}, 1},
      {"-", {"-\n\n" + prompt("other FIDO:")}, 1},
      {"++-", {prompt("main @42 BETA:"), prompt("other FIDO:"), prompt("main @42 BETA:")}, 1},
      {"+++", {prompt("main @42 BETA:"), prompt("other FIDO:"), "+\n\n" + main_prompt}, 1},
      {"QN", {"Q\n\n" + std::string(QUIT) + "No\n\n" + main_prompt}, 1},
      {"q\r", {"Q\n\n" + std::string(QUIT) + "No\n\n" + main_prompt}, 1},
      {"\033n", {ESC_GLYPH + "\n\n\n" + QUIT + "No\n\n" + main_prompt}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    install_bbs();
    EXPECT_EQ(run_main(c.keys), End::keys_ran_out);
    std::vector<std::string> fragments = {menu_screen(0) + "\n" + main_prompt};
    fragments.insert(fragments.end(), c.fragments.begin(), c.fragments.end());
    expect_in_order(fragments);
    // The ordered fragments would not notice a screen drawn once too often, so its number is
    // checked apart.
    EXPECT_EQ(count(menu_screen(0)), c.menu_screens);
  }
}

// Keys the menu does not take, an arrow and Enter among them, are not echoed.
TEST_F(MenusTest, OtherKeysAreIgnoredAtThePrompt) {
  install_bbs();
  // The literal contains a zero byte, the first half of the arrow key, so its length of 7 is
  // given; without it the string would end after the line feed.
  EXPECT_EQ(run_main(std::string("xZ\r\n\0\x48\x7F", 7)), End::keys_ran_out);
  EXPECT_EQ(shown, menu_screen(0) + "\n" + prompt("main @1 ALPHA:"));
}

TEST_F(MenusTest, QuitEndsTheProgramWithExitCode0) {
  // Covers a no, or Enter, followed by a second question, and Escape inside three sub-menus. The
  // transcript has to stop at the answer, which proves that the main menu writes nothing after a
  // sub-menu reports the quit.
  for (const char* keys : {"QY", "qy", "\033Y", "QNQY", "Q\rqy", "G\033Y", "R\033y", "O\033Y"}) {
    SCOPED_TRACE(keys);
    install_bbs();
    EXPECT_EQ(run_main(keys), End::quit);
    EXPECT_TRUE(shown.ends_with(std::string(QUIT) + "Yes\n")) << shown;
  }
}

TEST_F(MenusTest, ExpertModeWritesABlankLineInsteadOfAMenuScreen) {
  install_bbs();
  settings.flags = SET_EXPERT;
  // Expert mode replaces only the screens shown unasked. The two ? keys still bring theirs, MENU 0
  // and then MENU 5, which accounts for the count of 2.
  EXPECT_EQ(run_main("GQ?O?Q"), End::keys_ran_out);
  EXPECT_EQ(count("MENU"), 2u) << shown;
  expect_in_order({"\n\n" + prompt("main @1 ALPHA:"), "G\n\n\n" + prompt("gc @1 ALPHA:"),
                   "Q\n\n\n" + prompt("main @1 ALPHA:"), "?\n\n" + menu_screen(0),
                   "O\n\n\n" + prompt("options:"), "?\n\n" + menu_screen(5),
                   "Q\n\n\n" + prompt("main @1 ALPHA:")});
}

TEST_F(MenusTest, SubsListIsNeverSentOnAFidonetNetworkChosenInTheScMenu) {
  // Built like a WWIV network so that SUBS.LST is there to send; the refusal can then come only
  // from the network's type.
  NetworkSetup fido = wwiv_network("FIDO", 3, 0);
  fido.type = NET_TYPE_FIDONET;
  install_bbs({wwiv_network("ALPHA", 1, NODE_NC), fido});
  // Into the SC menu on ALPHA, - to FIDO, S, and a key for the pause.
  EXPECT_EQ(run_main("S-S "), End::keys_ran_out);
  expect_in_order({prompt("sc @1 ALPHA:"),
                   "S\n\n" + prompt("These options only work for WWIV type networks"), "[PAUSE]"});
  // The role test in send_checked runs before the files are checked, so no reading may start and
  // no packet may be left in FIDO's directory.
  EXPECT_EQ(count("Reading File"), 0u);
  EXPECT_FALSE(fixture::find_file(dir_.path() + "/NETS/FIDO", "P2.NET").has_value());
}

TEST_F(MenusTest, EntryRefusals) {
  struct Case {
    const char* what;
    uint16_t flags;   // SET_EXPERT or 0
    int network;      // selected before
    const char* key;  // at the main menu
    std::string refusal;
    bool pause;
  };
  const std::string nc = "This is for network NCs only";
  const std::string gc = "This is for network GCs only";
  const std::string wwiv = "These options only work for WWIV type networks";
  const Case cases[] = {
      {"NC menu off the NC", 0, 1, "N", nc, true},
      {"GC menu off a GC", 0, 1, "G", gc, true},
      {"NC menu on Fidonet", 0, 2, "N", wwiv, true},
      {"GC menu on Fidonet", 0, 2, "G", wwiv, true},
      {"NC menu off the NC, expert", SET_EXPERT, 1, "N", nc, false},
      // The SC menu shows its screen, then its own message, and never pauses.
      {"SC menu on Fidonet", 0, 2, "S", wwiv, false},
      {"SC menu on Fidonet, expert", SET_EXPERT, 2, "S", wwiv, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install_bbs();
    settings.flags = c.flags;
    // Installing selects ALPHA, so the case's network is chosen afterwards: 1 is BETA, where the
    // operator has no role, and 2 is FIDO.
    select_network(program_, static_cast<int16_t>(c.network));
    // A key for the pause where there is one.
    EXPECT_EQ(run_main(std::string(c.key) + (c.pause ? " " : "")), End::keys_ran_out);
    const std::string echo = std::string(c.key) + "\n";
    const std::string centred = prompt(c.refusal) + "\n";
    // The NC and GC menus refuse before showing anything of their own, whereas the SC menu has
    // already written its screen, or a blank line in expert mode, when it refuses.
    if (c.key[0] == 'S') {
      const std::string screen = c.flags ? "\n" : menu_screen(3);
      expect_in_order({echo + screen + "\n" + centred + (c.flags ? "\n" : menu_screen(0))});
    } else if (c.pause) {
      expect_in_order({echo + "\n" + centred + "[PAUSE]", menu_screen(0)});
    } else {
      // Without a pause the refusal is followed directly by its line end and the blank line that
      // expert mode writes for the main menu's screen.
      expect_in_order({echo + "\n" + centred.substr(0, centred.size() - 1) + "\n\n"});
      EXPECT_EQ(count("[PAUSE]"), 0u);
    }
    // MENU 3 is left out of the sum because the SC menu shows it even when it refuses.
    EXPECT_EQ(count("MENU 1") + count("MENU 2"), 0u) << "no sub-menu entered";
    EXPECT_EQ(count(" sc @") + count(" nc @") + count(" gc @"), 0u) << "no sub-menu prompt";
  }
}

// Calls the sub-menus directly. Moving with + or - does not repeat the entry test: the GC menu
// stays open on BETA and the NC menu on FIDO, though neither would admit the operator from the
// main menu.
TEST_F(MenusTest, SubMenuKeys) {
  struct Case {
    const char* what;
    MenuEnd (*menu)(Program&);
    const char* keys;  // ends with Q
    std::vector<std::string> fragments;
  };
  const std::string gc_prompt = prompt("gc @1 ALPHA:");
  const std::string nc_prompt = prompt("nc @1 ALPHA:");
  const std::string sc_prompt = prompt("sc @1 ALPHA:");
  const std::string quit_no = std::string(QUIT) + "No\n\n";
  const Case cases[] = {
      {"GC letters echo",
       gc_menu,
       "PgNsQ",
       {"P\n\n" + gc_prompt, "G\n\n" + gc_prompt, "N\n\n" + gc_prompt, "S\n\n" + gc_prompt, "Q\n"}},
      {"GC ?", gc_menu, "?Q", {"?\n\n" + menu_screen(1) + "\n" + gc_prompt}},
      {"GC Esc asks after a blank line",
       gc_menu,
       "\033NQ",
       {ESC_GLYPH + "\n\n\n" + quit_no + gc_prompt}},
      {"GC +", gc_menu, "+Q", {"+\n\n" + prompt("gc @42 BETA:")}},
      {"NC ?", nc_menu, "?Q", {"?\n\n" + menu_screen(2) + "\n" + nc_prompt}},
      {"NC Esc asks at once", nc_menu, "\033nQ", {ESC_GLYPH + "\n\n" + quit_no + nc_prompt}},
      {"NC -", nc_menu, "-Q", {"-\n\n" + prompt("nc @3 FIDO:")}},
      {"SC ? after two blank lines",
       sc_menu,
       "?Q",
       {"?\n\n\n" + menu_screen(3) + "\n" + sc_prompt}},
      {"SC Esc asks at once", sc_menu, "\033\rQ", {ESC_GLYPH + "\n\n" + quit_no + sc_prompt}},
      {"SC +", sc_menu, "+q", {"+\n\n" + prompt("sc @42 BETA:")}},
      {"info V", info_menu, "VQ", {"V\n\nDurmaven v0.65\n\n\n" + prompt("info:")}},
      {"info ?", info_menu, "?Q", {"?\n\n" + menu_screen(4) + "\n" + prompt("info:")}},
      {"info Esc", info_menu, "\033NQ", {ESC_GLYPH + "\n\n\n" + quit_no + prompt("info:")}},
      {"options ?", options_menu, "?Q", {"?\n\n" + menu_screen(5) + "\n" + prompt("options:")}},
      {"options Esc",
       options_menu,
       "\033NQ",
       {ESC_GLYPH + "\n\n\n" + quit_no + prompt("options:")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install_bbs();
    EXPECT_EQ(run(c.menu, c.keys), End::returned);
    expect_in_order(c.fragments);
    EXPECT_TRUE(shown.ends_with("Q\n")) << "Q returns without a question: " << shown;
    // Only Escape leads to the quit question in a sub-menu, so a script with it must show the
    // question once and the others not at all.
    EXPECT_EQ(count(QUIT), std::string(c.keys).find('\033') != std::string::npos ? 1u : 0u);
  }
}

TEST_F(MenusTest, NetworkChosenInASubMenuStaysChosen) {
  install_bbs();
  // The selection lives in the program, not in the menu, so Q brings the main menu back on BETA,
  // with the own node that select_network loaded.
  EXPECT_EQ(run_main("G+Q"), End::keys_ran_out);
  EXPECT_TRUE(shown.ends_with(prompt("main @42 BETA:"))) << shown;
  EXPECT_EQ(current_network.index, 1);
  EXPECT_EQ(current_network.own_node, 42);
}

// The node that the operations send from is set where the network is
// selected (above, with +); drawing a prompt, even one that names the
// network, leaves it as it was.
TEST_F(MenusTest, PromptsLeaveTheSendingNodeAsSelected) {
  struct Case {
    const char* what;
    MenuEnd (*menu)(Program&);
  };
  const Case cases[] = {{"GC", gc_menu},
                        {"NC", nc_menu},
                        {"SC", sc_menu},
                        {"information", info_menu},
                        {"options", options_menu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install_bbs();
    // No network installed here has node 7 (they have 1, 42 and 3), so a prompt that set the node
    // from the record would be noticed.
    current_network.own_node = 7;
    EXPECT_EQ(run(c.menu, "Q"), End::returned);
    EXPECT_EQ(current_network.own_node, 7);
  }
}

TEST_F(MenusTest, NcMenuSendsAndTestsTheRoleAgain) {
  install_bbs();
  // With this flag the full update also sends FBACKHDR.NET: three packets from it and one from
  // sending that file alone make the four expected below.
  settings.flags = SET_FBACK_ON_UPDATE;
  EXPECT_EQ(run(nc_menu,
                "F"
                "S"
                "+F "
                "Q"),
            End::returned);
  // The + in the script left BETA selected, and packets_of looks in the directory of the selected
  // network.
  select_network(program_, 0);
  const auto updates = packets_of("P2.NET");
  ASSERT_EQ(updates.size(), 4u) << "BBSLIST.NET, CONNECT.NET, FBACKHDR.NET, then FBACKHDR.NET";
  const NetworkSetup alpha = wwiv_network("ALPHA", 1, NODE_NC);
  const std::vector<std::string> bodies = {alpha.files.at("BBSLIST.NET"),
                                           alpha.files.at("CONNECT.NET"), "fback", "fback"};
  for (std::size_t i = 0; i < updates.size(); ++i) {
    const auto content = updates[i].content();
    // Only the end is compared, because a packet's content may have more in front of the file it
    // carries.
    EXPECT_TRUE(std::string(content.begin(), content.end()).ends_with(bodies[i])) << i;
    EXPECT_EQ(updates[i].nodes(), (std::vector<uint16_t>{1, 9}));
  }
  EXPECT_EQ(count("This is for network NCs only"), 1u) << "F on BETA is refused";
  select_network(program_, 1);
  EXPECT_TRUE(packets_of("P2.NET").empty());
}

TEST_F(MenusTest, ScMenuPingsAndSendsTheSubsList) {
  install_bbs();
  select_network(program_, 1);
  // With SUBS.INF present the ping would ask whether to delete it, and that question would swallow
  // the S meant for the menu.
  remove_net_file("SUBS.INF");
  EXPECT_EQ(run(sc_menu, "PSQ"), End::returned);
  ASSERT_EQ(packets_of("P4.NET").size(), 1u);
  const auto updates = packets_of("P2.NET");
  ASSERT_EQ(updates.size(), 1u);
  const auto content = updates[0].content();
  EXPECT_TRUE(std::string(content.begin(), content.end()).ends_with("subs"));
  // The SC menu needs no role, so BETA's operator may send, and the packet carries BETA's node 42
  // as its sender.
  EXPECT_EQ(updates[0].from_system(), 42);
}

// The keys end at the ping's question about SUBS.INF: the ping stops there,
// sends nothing, and the menu writes nothing more before the run ends.
TEST_F(MenusTest, KeysEndingAtThePingsQuestionEndTheRunThere) {
  install_bbs();
  select_network(program_, 1);
  put_net_file("SUBS.INF", "kept");
  EXPECT_EQ(run(sc_menu, "P"), End::keys_ran_out);
  // run_action returns before reporting or logging once the keys have ended, so the question stays
  // the last thing written.
  EXPECT_TRUE(shown.ends_with("SUBS.INF exists, do you wish to delete it? ")) << shown;
  EXPECT_TRUE(packets_of("P4.NET").empty());
  const auto subs_inf = net_file("SUBS.INF");
  ASSERT_TRUE(subs_inf.has_value());
  EXPECT_EQ(std::string(subs_inf->begin(), subs_inf->end()), "kept");
}

TEST_F(MenusTest, InformationScreenOnBothKindsAndWithoutAnIndex) {
  NetworkSetup no_index = wwiv_network("NOIDX", 5, 0);
  // Without an index the count becomes 0xFFFF, shown as 65535, and the own node cannot be looked
  // up: its record stays zero, hence the empty phone and system, group 0 and no roles.
  no_index.write_index = false;
  install_bbs({wwiv_network("ALPHA", 1, NODE_NC), no_index});
  EXPECT_EQ(run_main("I+I"), End::keys_ran_out);
  expect_in_order({"Network Type  : WWIV\nName: ALPHA\nDir: " + stored_dir("NETS\\ALPHA\\") +
                       "\nNode: @1\nCount: 2\n"
                       "Phone: 306-555-0101\nSystem: ALPHA home\nGroup: -56\nArea: 306\n"
                       "NC: Yes\nGC: No\nAC: No\n",
                   "Node: @5\nCount: 65535\nPhone: \nSystem: \nGroup: 0\nArea: \nNC: No\n"});

  install_bbs();
  // The - wraps to FIDO. A Fidonet network has no node list read for it, and its screen stops
  // after the directory.
  EXPECT_EQ(run_main("-I"), End::keys_ran_out);
  expect_in_order(
      {"I\n\nNetwork Type  : Fidonet\nName: FIDO\nDir: " + stored_dir("NETS\\FIDO\\") + "\n\n"});
}

TEST_F(MenusTest, HelpKeyShowsThePageOfTheMenuInUse) {
  install_bbs();
  // The space after each help key answers the pause. The first page is that of the main menu,
  // section 0; after O the same key gives section 5.
  EXPECT_EQ(run_main(std::string("\x0F ") + "O\x0F Q"), End::keys_ran_out);
  expect_in_order({"HELP 0\r\n", "[PAUSE]", "O\n", "HELP 5\r\n", "[PAUSE]", "Q\n"});
}

TEST_F(MenusTest, OptionsAndColoursFromTheOptionsMenu) {
  install_bbs();
  settings.flags = SET_SEND_SSM;
  std::memcpy(settings.colors, fixture::DEFAULT_COLORS.data(), 10);
  // Options: set own colours and expert mode; then colour 2 as 0x9E.
  const std::string options = std::string("O") + "Y" + std::string("\0\x48", 2) + "Y\033";
  EXPECT_EQ(run(options_menu, options + "C"
                                        "261yyy"
                                        "Q"
                                        "Q"),
            End::returned);
  // The flag set beforehand must survive, since the options change only their own bits.
  EXPECT_EQ(settings.flags, SET_SEND_SSM | SET_OWN_COLORS | SET_EXPERT);
  // As a text attribute 0x9E is foreground 6 made bright by 8, giving 0xE, on background 1, giving
  // 0x10, with the blink bit 0x80.
  EXPECT_EQ(settings.colors[2], 0x9E);
  // The new colour has to reach the terminal's table as well as the settings, so that it shows
  // without a restart.
  EXPECT_EQ(terminal.color_table[2], 0x9E);
  EXPECT_EQ(count("Color Saved"), 1u);
}

}  // namespace

}  // namespace app
