/*
 * Builds BBS trees in temporary directories and reads them back as raw bytes, so the expected
 * sizes and offsets stand apart from the code that writes them. The tree tests start from one
 * shared setup, whose numbers return in the expected values, and stored directory texts pass
 * through a helper because Windows and Linux hold them differently. The other tests run small
 * shell programs to check how input, output, environment, exit code and timeout travel, and check
 * the lifetime of a temporary directory.
 */
#include "testing/bbs_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fixture {
namespace {

// Reads the low byte first: A7 01 gives 0x01A7, which is 423. The casts to uint8_t keep a byte
// such as A7 from being sign-extended where char is signed, which would overwrite the high byte.
// Nothing checks the range, so offset + 1 must lie inside the string.
uint16_t word_at(const std::string& bytes, std::size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

// Each caller gets its own copy to change. There are two nodes, with the BBS's own node second, so
// that a test can look at a record that does not start at offset 0.
BbsSetup one_network_setup() {
  BbsSetup setup;
  setup.resources = false;
  setup.user_record_length = 700;
  setup.bbs_version = 423;
  setup.net_version = 38;
  NetworkSetup net;
  net.name = "TestNet";
  net.directory = "NETS\\TEST\\";
  net.own_node = 7;
  net.nodes = {{3, "123-555-0000", "Three", 2, 0x0010}, {7, "456-555-0000", "Seven", 4, 0x0200}};
  net.files = {{"BBSLIST.NET", "list"}};
  setup.networks = {net};
  return setup;
}

// A directory of the BBS as CONFIG.DAT and NETWORKS.DAT hold it: as given on
// Linux; on Windows, under the root's own drive path.
std::string drive_path(const std::string& root, const std::string& prefix) {
#ifdef _WIN32
  std::string path = root + "\\" + prefix;
  // The temporary root comes with forward slashes on Windows, while the stored text has
  // backslashes throughout.
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
#else
  (void)root;
  return prefix;
#endif
}

// Windows' drive paths written out; Linux stores every prefix as given.
TEST(StoredPrefix, OnlyARelativePrefixThatFitsBecomesADrivePath) {
  const std::string root = "C:/bbs";
  struct Case {
    std::string prefix;
    std::size_t field;
    std::string on_windows;
  };
  const Case cases[] = {
      {"DATA\\", 81, "C:\\bbs\\DATA\\"},
      {"NETS/TEST/", 81, "C:\\bbs\\NETS\\TEST\\"},
      {"\\ABS\\", 81, "\\ABS\\"},
      {"D:\\X\\", 81, "D:\\X\\"},
      {"", 81, ""},
      // "C:\bbs\DATA\" is 12 characters, and its NUL must fit.
      {"DATA\\", 13, "C:\\bbs\\DATA\\"},
      {"DATA\\", 12, "DATA\\"},
      {"DATA\\", 8, "DATA\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
#ifdef _WIN32
    EXPECT_EQ(stored_prefix(root, c.prefix, c.field), c.on_windows);
#else
    // On Linux the root and the field size make no difference to the expected text: each row must
    // come back as it was given.
    EXPECT_EQ(stored_prefix(root, c.prefix, c.field), c.prefix);
#endif
  }
}

TEST(BuildBbs, RecordsLandAtTheirOffsets) {
  TempDir dir;
  const BbsSetup setup = one_network_setup();
  ASSERT_TRUE(build_bbs(dir.path(), setup));
  const auto config = read_file(dir.path() + "/CONFIG.DAT");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->size(), 5660u);
  // Building the string from a pointer stops at the first NUL, so this compares the text and not
  // the rest of its field.
  EXPECT_EQ(std::string(config->c_str() + 123), drive_path(dir.path(), "GFILES\\"));
  EXPECT_EQ(std::string(config->c_str() + 204), drive_path(dir.path(), "DATA\\"));
  EXPECT_EQ(word_at(*config, 5313), 700);

  const auto status = read_file(dir.path() + "/DATA/STATUS.DAT");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->size(), 151u);
  EXPECT_EQ(word_at(*status, 100), 423);
  EXPECT_EQ(word_at(*status, 102), 38);

  const auto users = read_file(dir.path() + "/DATA/USER.LST");
  ASSERT_TRUE(users);
  // Two records of 700 bytes; the user checked below is record 1, which starts at byte 700.
  EXPECT_EQ(users->size(), 1400u);
  EXPECT_EQ(users->at(700 + 587), 0x07);
  EXPECT_EQ(users->at(700 + 588), 0x0B);
  // 0x8F is negative in a signed char, so it needs the cast; the two values above are below 0x80
  // and compare correctly without one.
  EXPECT_EQ(static_cast<uint8_t>(users->at(700 + 597 + 6)), 0x8F);
  EXPECT_EQ(users->at(587), 0) << "record 0 stays empty";

  const auto networks = read_file(dir.path() + "/DATA/NETWORKS.DAT");
  ASSERT_TRUE(networks);
  EXPECT_EQ(networks->size(), 100u);
  EXPECT_STREQ(networks->c_str() + 1, "TestNet");
  EXPECT_EQ(std::string(networks->c_str() + 17), drive_path(dir.path(), "NETS\\TEST\\"));
  EXPECT_EQ(word_at(*networks, 86), 7);

  const auto nodes = read_file(dir.path() + "/NETS/TEST/BBSDATA.NET");
  const auto index = read_file(dir.path() + "/NETS/TEST/BBSDATA.IND");
  ASSERT_TRUE(nodes && index);
  // Two nodes of 68 bytes each, so node 7, the second one given, starts at byte 68.
  EXPECT_EQ(nodes->size(), 136u);
  EXPECT_EQ(word_at(*nodes, 68), 7);
  EXPECT_STREQ(nodes->c_str() + 68 + 2, "456-555-0000");
  EXPECT_STREQ(nodes->c_str() + 68 + 15, "Seven");
  EXPECT_EQ(nodes->at(68 + 55), 4);
  EXPECT_EQ(word_at(*nodes, 68 + 58), 0x0200);
  // The index holds the node numbers 3 and 7 as words, low byte first. The length 4 is given
  // because the string would otherwise end at the first zero byte.
  EXPECT_EQ(*index, std::string("\x03\x00\x07\x00", 4));
  EXPECT_EQ(read_file(dir.path() + "/NETS/TEST/BBSLIST.NET"), "list");
}

TEST(BuildBbs, FullWidthTextFillsItsFieldWithoutTerminator) {
  NetworkSetup net;
  // Exactly 16 characters, which take up bytes 1 to 16 of the record. Byte 17 begins the
  // directory, empty here, so a terminator is not what makes it zero.
  net.name = "SixteenCharsLong";
  const auto bytes = networks_dat_bytes({net});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 1, 16), "SixteenCharsLong");
  EXPECT_EQ(bytes[17], 0);
}

TEST(BuildBbs, LowerCaseNamesAndOptionalFiles) {
  TempDir dir;
  BbsSetup setup = one_network_setup();
  setup.lower_case_names = true;
  setup.write_status = false;
  setup.write_user_list = false;
  setup.networks[0].write_index = false;
  setup.config_kel = std::vector<uint8_t>{1, 2, 3};
  // This names a file that the builder also makes from the network list. One network gives 100
  // bytes, so finding 250 below shows that the extra file is the one that remains.
  setup.extra_files = {{"data/networks.dat", std::string(250, 'x')}};
  ASSERT_TRUE(build_bbs(dir.path(), setup));
  namespace fs = std::filesystem;
  EXPECT_TRUE(fs::exists(dir.path() + "/config.dat"));
  EXPECT_FALSE(fs::exists(dir.path() + "/data/status.dat"));
  EXPECT_FALSE(fs::exists(dir.path() + "/data/user.lst"));
  EXPECT_TRUE(fs::exists(dir.path() + "/nets/test/bbsdata.net"));
  EXPECT_FALSE(fs::exists(dir.path() + "/nets/test/bbsdata.ind"));
  EXPECT_EQ(read_file(dir.path() + "/data/config.kel"), std::string("\1\2\3"));
  EXPECT_EQ(read_file(dir.path() + "/data/networks.dat")->size(), 250u);
  EXPECT_EQ(host_path(dir.path(), setup, "DATA\\CONFIG.KEL"), dir.path() + "/data/config.kel");
}

// The Windows build runs programs of its own instead (windows/run_program_test.cpp).
#ifndef _WIN32
TEST(RunProgram, PassesInputArgumentsEnvironmentAndExitCode) {
  TempDir dir;
  const RunResult result =
      run_program("/bin/sh", {"-c", "pwd; cat; echo \"[$WWIV_NET][$X]\" >&2; exit 3"}, dir.path(),
                  "typed keys", {{"X", "y"}});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 3);
  // canonical() resolves symbolic links in the temporary path, to match the directory that pwd
  // prints. cat adds no newline, so the output ends right after the input.
  EXPECT_EQ(result.out, std::filesystem::canonical(dir.path()).string() + "\ntyped keys");
  // An unset variable expands to nothing, so the first brackets must be empty, while X arrives
  // from the map.
  EXPECT_EQ(result.err, "[][y]\n");
}

TEST(RunProgram, KillsAHungChild) {
  TempDir dir;
  // The child would sleep for 30 seconds and the limit is 1, so only the kill can end it this
  // early.
  const RunResult result = run_program("/bin/sleep", {"30"}, dir.path(), "", {}, 1);
  EXPECT_TRUE(result.timed_out);
  EXPECT_EQ(result.exit_code, 128 + 9);
}

TEST(RunProgram, LargeInputToAChildThatStopsReading) {
  TempDir dir;
  // One mebibyte is more than a pipe normally holds, so the input cannot all be written before the
  // child leaves. The run must drop the rest and still report the child's own output and exit
  // code.
  const RunResult result =
      run_program("/bin/sh", {"-c", "head -c 5; exit 0"}, dir.path(), std::string(1 << 20, 'k'));
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "kkkkk");
}

#endif

TEST(TempDir, IsPrivateAndRemoved) {
  std::string path;
  {
    // The inner block ends the directory's life before the last check, while the path string
    // outlives it. The file written inside makes the removal deal with a directory that is not
    // empty.
    TempDir dir;
    path = dir.path();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(write_file(path + "/f", std::string("x")));
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::none);
#endif
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace fixture
