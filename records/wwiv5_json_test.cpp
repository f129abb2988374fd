// config.json and networks.json as kel reads them.

#include "records/wwiv5_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "records/bbs_path.h"
#include "testing/bbs_fixture.h"

namespace records {

namespace {

// A value that is missing, of the wrong type or out of range empties only its own field, and the
// text still counts as parsed. Only text that is not JSON, or has no object under "config", gives
// no settings at all.
TEST(ParseConfigJson, TakesEachKeyWithAUsableValue) {
  struct Case {
    const char* name;
    std::string text;
    bool parsed;
    // What the three fields should hold. They are not compared when `parsed` is false.
    std::optional<std::string> data_dir, gfiles_dir;
    std::optional<int16_t> length;
  };
  const Case cases[] = {
      {"as WWIV 5 writes it", fixture::config_json_text({"data", "gfiles", 1024}), true, "data",
       "gfiles", 1024},
      {"absolute and DOS paths", R"({"config":{"datadir":"C:\\wwiv\\data","gfilesdir":"/srv/g"}})",
       true, "C:\\wwiv\\data", "/srv/g", std::nullopt},
      {"keys missing", fixture::config_json_text({std::nullopt, "gfiles", std::nullopt}), true,
       std::nullopt, "gfiles", std::nullopt},
      {"wrong types", R"({"config":{"datadir":5,"gfilesdir":["g"],"userreclen":"1024"}})", true,
       std::nullopt, std::nullopt, std::nullopt},
      {"record length out of range", R"({"config":{"userreclen":70000}})", true, std::nullopt,
       std::nullopt, std::nullopt},
      {"record length not positive", R"({"config":{"userreclen":0}})", true, std::nullopt,
       std::nullopt, std::nullopt},
      {"no config object", R"({"config":[1,2]})", false, {}, {}, {}},
      {"an array", "[1]", false, {}, {}, {}},
      {"not JSON", "{\"config\": {\"datadir\": \"da", false, {}, {}, {}},
      {"empty", "", false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto settings = parse_config_json(c.text);
    ASSERT_EQ(settings.has_value(), c.parsed);
    // The assertion above has already matched the outcome to the case, so no settings here means a
    // text that was rightly refused, and there is nothing to dereference.
    if (!settings) continue;
    EXPECT_EQ(settings->data_dir, c.data_dir);
    EXPECT_EQ(settings->gfiles_dir, c.gfiles_dir);
    EXPECT_EQ(settings->user_record_length, c.length);
  }
}

TEST(ParseNetworksJson, EachEntryBecomesTheRecordNetworksDatHolds) {
  // The raw string is closed and reopened in the last entry so that a directory of 68 characters
  // can be spliced in. That is the longest one accepted, as the 15 characters of "FifteenChars123"
  // are for a name.
  const NetworksJson parsed = parse_networks_json(R"({"networks": [
      {"type": "wwivnet", "name": "WWIVnet", "dir": "nets/wwivnet", "sysnum": 1, "uuid": "x"},
      {"type": "fido", "name": "FidoNet", "dir": "/srv/bbs/fido/", "sysnum": 1},
      {"type": "ftn", "name": "fsxNet", "dir": "C:\\bbs\\fsx\\", "sysnum": 65535},
      {"type": "internet", "name": "Internet", "dir": "inet", "sysnum": 0},
      {"type": "news", "name": "Usenet", "dir": "news", "sysnum": 2},
      {"name": "Untyped", "dir": "untyped", "sysnum": 3},
      {"type": 1, "name": "Numbered", "dir": "numbered", "sysnum": 4},
      {"type": -1, "name": "Minus", "dir": "minus", "sysnum": 4},
      {"type": "wwivnet", "name": "FifteenChars123", "dir": ")" +
                                                  std::string(68, 'd') + R"(", "sysnum": 9}
    ]})");
  // One bad entry empties the whole list, so the fault is checked first: its text names the entry
  // and what is wrong with it, where a wrong size would not.
  ASSERT_EQ(parsed.fault, "");
  struct Expected {
    uint8_t type;
    const char* name;
    std::string dir;
    uint16_t own_node;
  };
  // In the order of the entries above. Type -1 is compared as a 64-bit number before any
  // narrowing, so it ends as 2 and not as 255. "Internet" may have node 0 because its type is 2,
  // while the WWIV and Fidonet types need at least 1. An entry without a type counts as a WWIV
  // one.
  const Expected expected[] = {
      {NET_TYPE_WWIV, "WWIVnet", "nets/wwivnet", 1},
      {NET_TYPE_FIDONET, "FidoNet", "/srv/bbs/fido/", 1},
      {NET_TYPE_FIDONET, "fsxNet", "C:\\bbs\\fsx\\", 65535},
      {2, "Internet", "inet", 0},
      {2, "Usenet", "news", 2},
      {NET_TYPE_WWIV, "Untyped", "untyped", 3},
      {NET_TYPE_FIDONET, "Numbered", "numbered", 4},
      {2, "Minus", "minus", 4},
      {NET_TYPE_WWIV, "FifteenChars123", std::string(68, 'd'), 9},
  };
  // The loop below indexes both lists by the same number, so a shorter result has to stop the test
  // here.
  ASSERT_EQ(parsed.networks.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    const NetworkRecord& record = parsed.networks[i];
    EXPECT_EQ(record.type, expected[i].type);
    EXPECT_EQ(field_text(record.name), expected[i].name);
    EXPECT_EQ(field_text(record.directory), expected[i].dir);
    EXPECT_EQ(record.own_node, expected[i].own_node);
    // The directory of 68 characters fills the field up to its last byte, which must stay NUL for
    // the field to read as a string.
    EXPECT_EQ(record.directory[sizeof record.directory - 1], '\0');
    // The record is zeroed before its fields are filled in, so bytes that no JSON key supplies are
    // written as zeros and not as leftovers.
    EXPECT_EQ(std::count(std::begin(record.unused_88), std::end(record.unused_88), 0), 12);
  }
  // An empty array is a usable file that lists no networks, unlike a missing one, which is a
  // fault.
  EXPECT_EQ(parse_networks_json(R"({"networks": []})").fault, "");
  EXPECT_TRUE(parse_networks_json(R"({"networks": []})").networks.empty());
}

TEST(ParseNetworksJson, SaysWhatMakesItUnusable) {
  // Puts a good network before the one under test. The fault must then name network 1, counted
  // from 0, and the good network must be dropped along with the bad one.
  const auto entry = [](const std::string& fields) {
    return R"({"networks": [{"type": "wwivnet", "name": "Good", "dir": "good", "sysnum": 1}, {)" +
           fields + "}]}";
  };
  // The checks run in the order name, dir, type, sysnum and stop at the first fault, so a case has
  // to be right in the fields checked before the one it breaks. Entries without a type count as
  // WWIV ones, hence the range from 1; "news" is of neither kind, and its message gives the range
  // from 0.
  const struct {
    std::string text;
    std::string fault;
  } cases[] = {
      {"", "not valid JSON"},
      {R"({"networks": [)", "not valid JSON"},
      {R"([{"name": "x"}])", "not a JSON object"},
      {R"({"network": []})", "no \"networks\" array"},
      {R"({"networks": {"name": "x"}})", "no \"networks\" array"},
      {R"({"networks": [5]})", "network 0 is not an object"},
      {entry(R"("dir": "d", "sysnum": 1)"), "network 1 has no \"name\""},
      {entry(R"("name": "", "dir": "d", "sysnum": 1)"), "network 1 has an empty \"name\""},
      {entry(R"("name": "SixteenChars1234", "dir": "d", "sysnum": 1)"),
       "network 1 has a \"name\" longer than 15 characters"},
      {entry(R"("name": "\u0000x", "dir": "d", "sysnum": 1)"),
       "network 1 has a \"name\" with a NUL in it"},
      {entry(R"("name": "n", "dir": "nets\u0000/x", "sysnum": 1)"),
       "network 1 has a \"dir\" with a NUL in it"},
      {entry(R"("name": "n", "sysnum": 1)"), "network 1 has no \"dir\""},
      {entry(R"("name": "n", "dir": ["d"], "sysnum": 1)"),
       "network 1 has a \"dir\" that is not text"},
      {entry(R"("name": "n", "dir": ")" + std::string(69, 'd') + R"(", "sysnum": 1)"),
       "network 1 has a \"dir\" longer than 68 characters"},
      {entry(R"("name": "n", "dir": "d")"), "network 1 has no \"sysnum\""},
      {entry(R"("name": "n", "dir": "d", "sysnum": 70000)"),
       "network 1 has a \"sysnum\" that is not a node number (1 to 65535)"},
      {entry(R"("name": "n", "dir": "d", "sysnum": 0)"),
       "network 1 has a \"sysnum\" that is not a node number (1 to 65535)"},
      {entry(R"("type": "news", "name": "n", "dir": "d", "sysnum": -1)"),
       "network 1 has a \"sysnum\" that is not a node number (0 to 65535)"},
      {entry(R"("name": "n", "dir": "d", "sysnum": "5")"),
       "network 1 has a \"sysnum\" that is not a node number (1 to 65535)"},
      {entry(R"("type": ["wwivnet"], "name": "n", "dir": "d", "sysnum": 5)"),
       "network 1 has a \"type\" that is neither a word nor a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const NetworksJson parsed = parse_networks_json(c.text);
    EXPECT_EQ(parsed.fault, c.fault);
    EXPECT_TRUE(parsed.networks.empty());
  }
}

}  // namespace

}  // namespace records
