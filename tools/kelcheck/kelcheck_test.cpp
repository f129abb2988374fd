// kelcheck's command line and its check of one directory; the built program
// is run in tests/toolbox/kelcheck_test.cpp.

#include "tools/kelcheck/kelcheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

// Builds an argv as main gets it: the program name first, because the parser starts at index 1,
// and a null pointer last that argc does not count. The pointers lead into the strings of `args`,
// so nothing may be added to `args` once they are taken; the by-value parameter keeps them alive
// through the call.
kelcheck::CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "kelcheck");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return kelcheck::parse_command_line(static_cast<int>(args.size()), argv.data());
}

// The cases pin that --werror counts before or after a directory, that a lone "-" is a directory,
// and that after "--" even --werror is a directory and leaves the flag unset.
TEST(KelcheckCommandLine, TakesTheDirectoriesAndWerror) {
  const struct {
    std::vector<std::string> args;
    bool werror;
    std::vector<std::string> directories;
  } cases[] = {
      {{"."}, false, {"."}},
      {{"--werror", "a", "b"}, true, {"a", "b"}},
      {{"a", "--werror"}, true, {"a"}},
      {{"-"}, false, {"-"}},
      {{"--", "--werror", "-x"}, false, {"--werror", "-x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const kelcheck::CommandLine command_line = parse(c.args);
    ASSERT_TRUE(command_line.options.has_value()) << command_line.complaint;
    EXPECT_EQ(command_line.options->werror, c.werror);
    EXPECT_EQ(command_line.options->directories, c.directories);
  }
}

// "--Werror" shows that option names are matched with case. "--" alone names no directory, so it
// fails as an empty command line does.
TEST(KelcheckCommandLine, RefusesUnknownOptionsAndNoDirectory) {
  const struct {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{}, "kelcheck: no directory to check"},
      {{"--werror"}, "kelcheck: no directory to check"},
      {{"--Werror", "."}, "kelcheck: unknown option --Werror"},
      {{".", "-x"}, "kelcheck: unknown option -x"},
      {{"--"}, "kelcheck: no directory to check"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const kelcheck::CommandLine command_line = parse(c.args);
    EXPECT_FALSE(command_line.options.has_value());
    EXPECT_EQ(command_line.exit_code, kelcheck::EXIT_USAGE);
    // The whole complaint is compared: the reason on its first line, then the full usage text.
    EXPECT_EQ(command_line.complaint, c.first_line + "\n" + kelcheck::USAGE);
  }
}

// Opening the stream this way empties a file that is already there, so a test can replace one that
// SetUp wrote. Binary mode keeps each "\n" a single byte.
void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A network of two nodes linked both ways, @1 its NC.
class KelcheckDirectory : public testing::Test {
 protected:
  void SetUp() override {
    write(dir.path() + "/bbslist.net", "@1 *555-555-0001 &\"Hub\"\n@2 *555-555-0002 \"Two\"\n");
    write(dir.path() + "/connect.net", "@1 2=0\n@2 1=0\n");
  }
  fixture::TempDir dir;
};

// There is no BINKP.NET here and that alone is no finding, so both settings of werror must pass.
TEST_F(KelcheckDirectory, CleanDirectoryPrintsOnlyItsSummary) {
  for (const bool werror : {false, true}) {
    const kelcheck::DirectoryCheck check = kelcheck::check_directory(dir.path(), werror);
    EXPECT_EQ(check.out, "no findings in " + dir.path() + "\n");
    EXPECT_EQ(check.err, "");
    EXPECT_FALSE(check.failed);
  }
}

TEST_F(KelcheckDirectory, WarningsFailOnlyWithWerror) {
  // Once this file exists, @2 is missing from it, which gives exactly one warning. The text must
  // be the same with and without werror; only `failed` may differ.
  write(dir.path() + "/BINKP.NET", "@1 hub.example.net\n");
  const std::string out =
      "bbslist.net:2: warning: @2 has no entry in BINKP.NET\n1 warning in " + dir.path() + "\n";
  const kelcheck::DirectoryCheck plain = kelcheck::check_directory(dir.path(), false);
  EXPECT_EQ(plain.out, out);
  EXPECT_FALSE(plain.failed);
  const kelcheck::DirectoryCheck strict = kelcheck::check_directory(dir.path(), true);
  EXPECT_EQ(strict.out, out);
  EXPECT_TRUE(strict.failed);
}

TEST_F(KelcheckDirectory, ErrorsFailAndNameTheFileAsOnDisk) {
  // "1.0" has no '=', so the line of @2 is dropped as an error. That also takes away the route
  // from @1 to @2, hence the warning beside it. The error alone fails the check, as werror is off.
  write(dir.path() + "/connect.net", "@1 2=0\n@2 1.0\n");
  const kelcheck::DirectoryCheck check = kelcheck::check_directory(dir.path(), false);
  EXPECT_EQ(check.out,
            "bbslist.net:2: warning: no route from the NC @1 reaches @2: it gets no update\n"
            "connect.net:2: error: the nodes drop the line of @2: entry \"1.0\" is not "
            "NODE=COST, and every connection of @2 with it\n"
            "1 error, 1 warning in " +
                dir.path() + "\n");
  EXPECT_TRUE(check.failed);
}

// The parent directory exists and only the last part of the path does not. Standard output must
// stay empty, without even a summary line.
TEST(KelcheckDirectoryMissing, SaysSoOnStandardErrorAndFails) {
  fixture::TempDir dir;
  const std::string missing = dir.path() + "/no-such-network";
  const kelcheck::DirectoryCheck check = kelcheck::check_directory(missing, false);
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(check.err, "kelcheck: " + missing + " cannot be read\n");
  EXPECT_TRUE(check.failed);
}

}  // namespace
