// --help and --version of every program, and kelstr's way back from a
// KEL.STR to its source.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/bbs_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs a program with no keyboard input, in a directory that the test chooses, so that the test
// can look afterwards at what was left there.
fixture::RunResult run(const std::string& program, const std::vector<std::string>& args,
                       const std::string& cwd) {
  return fixture::run_program(fixture::program_path(program), args, cwd, "");
}

// One string for each entry, its path and its size, with 0 for a directory. They are sorted
// because a directory may be read in any order. Equal results mean the same names and sizes;
// contents are not compared.
std::vector<std::string> tree(const std::string& root) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    entries.push_back(entry.path().string() + " " +
                      std::to_string(entry.is_regular_file() ? fs::file_size(entry) : 0));
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(Programs, AnswerHelpAndVersionInTheUsualForm) {
  fixture::TempDir dir;
  for (const char* program :
       {"kel", "kelrecv", "kelpkt", "kelstr", "kelsubs", "kelnode", "kelcheck"}) {
    SCOPED_TRACE(program);
    const auto help = run(program, {"--help"}, dir.path());
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out.rfind("Usage: " + std::string(program) + " ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const auto version = run(program, {"--version"}, dir.path());
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string(program) + " " KEL_VERSION "\n");
    EXPECT_EQ(version.err, "");
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// -h is --help in every program: the same usage text on standard output,
// exit code 0, whatever else the program takes for an option or an argument.
TEST(Programs, TakeMinusHForHelp) {
  fixture::TempDir dir;
  const struct {
    const char* program;
    std::vector<std::string> args;
  } cases[] = {
      {"kel", {"-h"}},
      {"kelrecv", {"-h"}},
      {"kelpkt", {"-h"}},
      {"kelpkt", {"-h", "P2.NET"}},
      {"kelstr", {"-h"}},
      {"kelsubs", {"-h"}},
      {"kelsubs", {"--dry-run", "-h"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args.front());
    const auto help = run(c.program, {"--help"}, dir.path());
    const auto h = run(c.program, c.args, dir.path());
    EXPECT_EQ(h.exit_code, 0);
    EXPECT_EQ(h.err, "");
    EXPECT_EQ(h.out.rfind("Usage: " + std::string(c.program) + " ", 0), 0u) << h.out;
    EXPECT_EQ(h.out, help.out);
    EXPECT_NE(h.out.find("-h, --help"), std::string::npos) << h.out;
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// kel answers before it reads or writes anything of the BBS: no CONFIG.KEL
// made, no farewell line, whatever the other arguments ask.
TEST(Programs, KelAnswersHelpBeforeTouchingTheBbs) {
  fixture::TempDir bbs;
  fixture::BbsSetup setup;
  setup.networks.push_back(fixture::numbered_network("TESTNET", "NETS\\TESTNET\\", 3));
  ASSERT_TRUE(fixture::build_bbs(bbs.path(), setup));
  // Taken once before the first run, so each answer is measured against the untouched BBS and not
  // against what the run before it left.
  const auto before = tree(bbs.path());
  // The request counts in any position. In the last list --version wins although /? stands before
  // it, which the absent farewell shows.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"/F", "--help"}, {"--version", "/P"}, {".1", "/?", "--version"}}) {
    const auto answer = run("kel", args, bbs.path());
    EXPECT_EQ(answer.exit_code, 0) << args[0];
    EXPECT_EQ(answer.err, "");
    EXPECT_EQ(answer.out.find("Good-bye"), std::string::npos) << answer.out;
    EXPECT_EQ(tree(bbs.path()), before) << args[0];
  }
  // /? keeps its own text, with the farewell of a normal end.
  const auto usage = run("kel", {"/?"}, bbs.path());
  EXPECT_EQ(usage.exit_code, 0);
  // "Usuage" as the usage text has always been spelt.
  EXPECT_NE(usage.out.find("Usuage: KEL [options]"), std::string::npos) << usage.out;
}

// -h is the help, as in every other program on Linux, not a switch H.
TEST(Programs, KelTakesMinusHForHelp) {
  // An empty directory and no BBS, so the help must also come without a CONFIG.DAT to be found.
  fixture::TempDir dir;
  const auto help = run("kel", {"--help"}, dir.path());
  const auto h = run("kel", {"-h"}, dir.path());
  EXPECT_EQ(h.exit_code, 0);
  EXPECT_EQ(h.out, help.out);
  EXPECT_NE(h.out.find("-h, --help"), std::string::npos) << h.out;
}

// A batch run ends with 1 when a send was refused or failed; the help says so
// beside the other ends with 1.
TEST(Programs, KelHelpGivesTheExitStatusOfARefusedOrFailedSend) {
  fixture::TempDir dir;
  const auto help = run("kel", {"--help"}, dir.path());
  const std::size_t section = help.out.find("Exit status:");
  ASSERT_NE(section, std::string::npos) << help.out;
  std::string exit_status = help.out.substr(section);
  std::replace(exit_status.begin(), exit_status.end(), '\n', ' ');
  for (const char* words :
       {"1 for a batch run whose send was refused", "sending /F",
        "a packet file that cannot be used", "a write that failed", "a fatal start-up problem"})
    EXPECT_NE(exit_status.find(words), std::string::npos) << words << "\n" << exit_status;
}

// An argument that begins with '-' is no directory to make the demo BBS in.
TEST(MakeDemoBbs, RefusesAnOptionForADirectory) {
  fixture::TempDir dir;
  for (const char* argument : {"--help", "-h", "-x", "-"}) {
    SCOPED_TRACE(argument);
    const auto made = run("make_demo_bbs", {argument}, dir.path());
    EXPECT_EQ(made.exit_code, 2);
    EXPECT_EQ(made.out, "");
    EXPECT_EQ(made.err, "usage: make_demo_bbs DIR\n");
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // Such a name given as a path is a directory like any other.
  const auto made = run("make_demo_bbs", {"./-x"}, dir.path());
  EXPECT_EQ(made.exit_code, 0) << made.err;
  EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "-x" / "CONFIG.DAT"));
}

class KelstrRoundTrip : public ::testing::Test {
 protected:
  // Decompiles `bytes` and rebuilds the source with the command line that
  // its opening comment gives; the rebuilt bytes.
  std::string round_trip(const std::string& bytes) {
    const std::string input = dir.path() + "/KEL.STR";
    const std::string source = dir.path() + "/kel_str.txt";
    const std::string rebuilt = dir.path() + "/REBUILT.STR";
    EXPECT_TRUE(fixture::write_file(input, bytes));
    const auto decompiled = run("kelstr", {"--decompile", input, source}, dir.path());
    EXPECT_EQ(decompiled.exit_code, 0) << decompiled.err;
    EXPECT_EQ(decompiled.err, "");
    const std::string text = fixture::read_file(source).value_or("");
    // The fixed part of the command line in the source's opening comment. What follows it on that
    // line are the options needed to rebuild this particular file.
    const std::string marker = "#   kelstr strings THIS-FILE KEL.STR";
    const std::size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << text;
    // EXPECT_NE lets the function go on after a failure, and npos must not get into the arithmetic
    // below.
    if (at == std::string::npos) return "";
    // Real paths take the places of THIS-FILE and KEL.STR; the options are then added word by
    // word.
    std::vector<std::string> args = {"strings", source, rebuilt};
    // The length runs from the end of the marker to the end of its line. With the marker, 36
    // characters long, at 100 and the line break at 160, that is 160 - 100 - 36 = 24 characters.
    std::istringstream options(
        text.substr(at + marker.size(), text.find('\n', at) - at - marker.size()));
    for (std::string word; options >> word;) args.push_back(word);
    const auto built = run("kelstr", args, dir.path());
    EXPECT_EQ(built.exit_code, 0) << built.err;
    return fixture::read_file(rebuilt).value_or("");
  }

  fixture::TempDir dir;
};

TEST_F(KelstrRoundTrip, GivesTheSameBytesForTheShippedTexts) {
  const auto shipped = fixture::read_file(fixture::resource_dir() + "/KEL.STR");
  ASSERT_TRUE(shipped);
  // Compared inside EXPECT_TRUE, so a failure does not print two whole binary files as EXPECT_EQ
  // would.
  EXPECT_TRUE(round_trip(*shipped) == *shipped);

  // A second KEL.STR, built here from the source text with a record length given by hand, so the
  // way back is tried on a fresh file as well as on the shipped one.
  const std::string plain = dir.path() + "/PLAIN.STR";
  const auto built = run("kelstr",
                         {"strings", std::string(KEL_SOURCE_DIR) + "/resources/text/kel_str.txt",
                          plain, "--record-length", "127"},
                         dir.path());
  ASSERT_EQ(built.exit_code, 0) << built.err;
  const auto plain_bytes = fixture::read_file(plain);
  ASSERT_TRUE(plain_bytes);
  EXPECT_TRUE(round_trip(*plain_bytes) == *plain_bytes);
}

// Every byte a text can hold, and an empty record at the end, come back.
TEST_F(KelstrRoundTrip, KeepsEveryByteAndTheLastEmptyRecord) {
  // Written as lists of characters because a string made from a plain literal would end at its
  // first zero byte.
  std::string scrambled = {'\x00', '\xFF', '\xFF', '\x00', '\x10', '\x5A', '\x00'};
  std::string plain = {'\xFF', '\xFF', '\x10'};
  // Sixteen records hold the bytes 1 to 255: first goes 1, 17 and so on to 241, and the last
  // record has only 15 bytes. 0x5A is left out because XOR with itself makes it 0, which could not
  // be told from the padding. resize fills each text up to 16 bytes with zeros.
  for (int first = 1; first < 256; first += 16) {
    std::string text;
    for (int byte = first; byte < first + 16 && byte < 256; ++byte)
      if (byte != 0x5A) text += static_cast<char>(byte);
    text.resize(16, '\0');
    plain += text;
    // The padding stays zero in the scrambled form too; only the bytes of the text are changed.
    for (char& c : text)
      if (c != '\0') c = static_cast<char>(c ^ 0x5A);
    scrambled += text;
  }
  // The last record is nothing but zeros. A way back that dropped it as empty would return a file
  // 16 bytes shorter.
  plain += std::string(16, '\0');
  scrambled += std::string(16, '\0');
  EXPECT_EQ(round_trip(plain), plain);
  EXPECT_EQ(round_trip(scrambled), scrambled);
}

TEST_F(KelstrRoundTrip, SaysWhatCannotComeBack) {
  const std::string input = dir.path() + "/KEL.STR";
  // The count 9 is needed because of the zero byte inside: 3 opening bytes, a record of 4 with
  // "ab", a zero and a stray x, then 2 bytes of a next record. The literal is split after \x04
  // because a and b are hex digits and would be read as part of that number.
  ASSERT_TRUE(fixture::write_file(input, std::string("\xFF\xFF\x04"
                                                     "ab\0x"
                                                     "cd",
                                                     9)));
  const auto decompiled = run("kelstr", {"--decompile", input}, dir.path());
  // What cannot be kept is only reported on the error output, and the source is still printed with
  // exit code 0. An input file that does not exist gives 1, as the last line tests.
  EXPECT_EQ(decompiled.exit_code, 0);
  EXPECT_NE(decompiled.out.find("\n1 \"ab\"\n"), std::string::npos) << decompiled.out;
  EXPECT_NE(decompiled.err.find("record 1 holds bytes after its text"), std::string::npos);
  EXPECT_NE(decompiled.err.find("ends in part of a record"), std::string::npos);
  EXPECT_EQ(run("kelstr", {"--decompile", dir.path() + "/missing"}, dir.path()).exit_code, 1);
}

}  // namespace
