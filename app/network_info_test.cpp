#include "app/network_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "resources/string_file.h"
#include "terminal/keys.h"
#include "testing/bbs_fixture.h"
#include "testing/test_screen.h"

namespace app {

using records::CurrentNetwork;
using resources::string_file;
using term::set_answer_word_hook;
using term::terminal;

namespace {

constexpr int RECORD_LENGTH = 40;
constexpr int TEXT_COUNT = 45;

// A KEL.STR whose labels are easy to tell apart; text 40 holds a doubled
// percent sign, as a label that shows one must.
std::map<int, std::string> label_texts() {
  return {{4, "Name:"},   {5, "Dir:"},    {6, "Node:"},    {34, "yes"},          {35, "no"},
          {37, "Count:"}, {38, "Phone:"}, {39, "System:"}, {40, "Group 100%%:"}, {41, "Area:"},
          {42, "AC:"},    {43, "GC:"},    {44, "NC:"}};
}

std::string string_file_bytes(const std::map<int, std::string>& texts) {
  std::string bytes = {'\xFF', '\xFF', static_cast<char>(RECORD_LENGTH)};
  for (int n = 1; n <= TEXT_COUNT; ++n) {
    std::string record(RECORD_LENGTH, '\0');
    if (auto it = texts.find(n); it != texts.end())
      record.replace(0, it->second.size(), it->second);
    bytes += record;
  }
  return bytes;
}

std::string answer_word(bool yes) {
  return string_file.text(yes ? 34 : 35);
}

class NetworkInfoTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_TRUE(fixture::write_file(dir_.path() + "/KEL.STR", string_file_bytes(label_texts())));
    ASSERT_TRUE(string_file.open(0, dir_.path().c_str(), "KEL.STR"));
    set_answer_word_hook(answer_word);
  }
  void TearDown() override { set_answer_word_hook(nullptr); }

  static CurrentNetwork network(uint8_t type) {
    CurrentNetwork net;
    net.count = 1;
    net.record.type = type;
    std::strcpy(net.record.name, "PrairieNet");
    std::strcpy(net.record.directory, "NETS\\PRAIRIE\\");
    net.record.own_node = 7;
    net.own_node = 7;
    net.node_count = 12;
    std::memcpy(net.own_record.phone, "306-555-0101", 13);
    std::strcpy(net.own_record.system_name, "Prairie Point BBS");
    std::strcpy(net.area_code, "306");
    net.group = 3;
    return net;
  }

  static std::vector<std::string> lines_of(const std::string& transcript) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = transcript.find('\n', start)) != std::string::npos; start = at + 1)
      lines.push_back(transcript.substr(start, at - start));
    if (start < transcript.size()) lines.push_back(transcript.substr(start));
    return lines;
  }

  fixture::TempDir dir_;
};

TEST_F(NetworkInfoTest, WwivNetworkShowsEveryLineInItsOrder) {
  CurrentNetwork net = network(0);
  net.is_gc = 1;
  show_network_info(net);
  const std::vector<std::string> expected = {
      "",
      "Network Type  : WWIV",
      "Name: PrairieNet",
      "Dir: NETS\\PRAIRIE\\",
      "Node: @7",
      "Count: 12",
      "Phone: 306-555-0101",
      "System: Prairie Point BBS",
      "Group 100%: 3",
      "Area: 306",
      "NC: no",
      "GC: yes",
      "AC: no",
  };
  EXPECT_EQ(lines_of(display::take_transcript()), expected);
  EXPECT_EQ(keyboard::script_remaining(), 0u);
}

// The signed node and group are deliberate: the screen has always shown them so.
TEST_F(NetworkInfoTest, ValuesAreShownInTheirOwnSigns) {
  struct Case {
    const char* what;
    uint16_t own_node, node_count;
    uint8_t group;
    std::size_t line;
    std::string shown;
  };
  const Case cases[] = {
      {"missing index", 7, 0xFFFF, 3, 5, "Count: 65535"},
      {"group 200", 7, 12, 200, 8, "Group 100%: -56"},
      {"group 127", 7, 12, 127, 8, "Group 100%: 127"},
      {"group 128", 7, 12, 128, 8, "Group 100%: -128"},
      {"node 40000", 40000, 12, 3, 4, "Node: @-25536"},
      {"node 32767", 32767, 12, 3, 4, "Node: @32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal.line_count = 0;
    CurrentNetwork net = network(0);
    net.own_node = c.own_node;
    net.node_count = c.node_count;
    net.group = c.group;
    show_network_info(net);
    const auto lines = lines_of(display::take_transcript());
    ASSERT_GT(lines.size(), c.line);
    EXPECT_EQ(lines[c.line], c.shown);
  }
}

TEST_F(NetworkInfoTest, CoordinatorLinesFollowTheirOwnFlags) {
  struct Case {
    bool nc, gc, ac;
    const char *nc_line, *gc_line, *ac_line;
  };
  for (const Case& c : {Case{true, false, false, "NC: yes", "GC: no", "AC: no"},
                        Case{false, true, false, "NC: no", "GC: yes", "AC: no"},
                        Case{false, false, true, "NC: no", "GC: no", "AC: yes"},
                        Case{false, false, false, "NC: no", "GC: no", "AC: no"}}) {
    terminal.line_count = 0;
    CurrentNetwork net = network(0);
    net.is_nc = c.nc;
    net.is_gc = c.gc;
    net.is_ac = c.ac;
    show_network_info(net);
    const auto lines = lines_of(display::take_transcript());
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[10], c.nc_line);
    EXPECT_EQ(lines[11], c.gc_line);
    EXPECT_EQ(lines[12], c.ac_line);
  }
}

// The node's fields are read within their widths, terminated or not.
TEST_F(NetworkInfoTest, UnterminatedFieldsStopAtTheirWidth) {
  CurrentNetwork net = network(0);
  std::memset(net.own_record.phone, 'P', sizeof net.own_record.phone);
  std::memset(net.own_record.system_name, 'S', sizeof net.own_record.system_name);
  std::memset(net.record.name, 'N', sizeof net.record.name);
  show_network_info(net);
  const auto lines = lines_of(display::take_transcript());
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[2], "Name: " + std::string(16, 'N'));
  EXPECT_EQ(lines[6], "Phone: " + std::string(13, 'P'));
  EXPECT_EQ(lines[7], "System: " + std::string(40, 'S'));
}

TEST_F(NetworkInfoTest, OtherNetworkTypesShowThreeLinesAndNoNodeValues) {
  for (uint8_t type : {uint8_t{1}, uint8_t{2}, uint8_t{255}}) {
    SCOPED_TRACE(int{type});
    terminal.line_count = 0;
    CurrentNetwork net = network(type);
    net.is_nc = 1;
    show_network_info(net);
    const std::vector<std::string> expected = {"", "Network Type  : Fidonet", "Name: PrairieNet",
                                               "Dir: NETS\\PRAIRIE\\"};
    EXPECT_EQ(lines_of(display::take_transcript()), expected);
  }
}

}  // namespace

}  // namespace app
