// fixture::run_program on Windows: input, arguments, environment, working
// directory and exit code, a hung child, a child that stops reading.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "testing/bbs_fixture.h"

namespace fixture {
namespace {

std::string working_directory_of(const std::string& path) {
  char full[MAX_PATH + 1];
  const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return std::string(full, length);
}

TEST(RunProgram, PassesInputArgumentsEnvironmentAndExitCode) {
  TempDir dir;
  ::SetEnvironmentVariableA("WWIV_NET", "4");
  const RunResult result =
      run_program(KEL_RUN_PROBE, {"echo"}, dir.path(), "typed keys\r\n\x1a more", {{"X", "y z"}});
  ::SetEnvironmentVariableA("WWIV_NET", nullptr);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.out, working_directory_of(dir.path()) + "\ntyped keys\r\n\x1a more");
  EXPECT_EQ(result.err, "[][y z]\n");
}

TEST(RunProgram, KillsAHungChild) {
  TempDir dir;
  const RunResult result = run_program(KEL_RUN_PROBE, {"sleep"}, dir.path(), "", {}, 1);
  EXPECT_TRUE(result.timed_out);
  EXPECT_NE(result.exit_code, 0);
}

TEST(RunProgram, LargeInputToAChildThatStopsReading) {
  TempDir dir;
  const RunResult result =
      run_program(KEL_RUN_PROBE, {"head5"}, dir.path(), std::string(1 << 20, 'k'));
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "kkkkk");
}

// The command line is split by the child's C runtime: blanks, quotes and
// backslashes must come through as they were given.
TEST(RunProgram, ArgumentsArriveAsGiven) {
  TempDir dir;
  const RunResult result = run_program(
      KEL_RUN_PROBE, {"echo", "a b", "q\"uote", "back\\slash\\", "", "C:\\BBS\\"}, dir.path(), "");
  EXPECT_EQ(result.out,
            working_directory_of(dir.path()) + "<a b><q\"uote><back\\slash\\><><C:\\BBS\\>\n");
  const RunResult missing = run_program(bin_dir() + "/no-such-program", {}, dir.path(), "");
  EXPECT_EQ(missing.exit_code, -1);
}

}  // namespace
}  // namespace fixture
