// DOS paths on a Linux file system, what the contract suite does not cover:
// names that differ only in case side by side, the host paths' spelling, the
// drive mapping, and a process of another user.
#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Goes past dos::File, so neither the write hook nor the observer sees these writes. An existing
// file is emptied and rewritten in place, keeping its inode. The temporary stream closes at the
// end of the statement, so the bytes are in the file on return.
void write_whole(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A scratch BBS directory that is also the working directory, so relative
// DOS paths land in it.
class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kel_dos_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    old_cwd_ = fs::current_path();
    fs::current_path(root_);
    fs::create_directories(root_ / "Data" / "SUB");
    write_whole(root_ / "Data" / "SUB" / "Config.KEL", "settings");
  }
  void TearDown() override {
    dos::set_write_hook(nullptr);
    ::unsetenv("KEL_DRIVE_C");
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  fs::path root_;
  fs::path old_cwd_;
};

// "DATA" is not on disk as spelled, so the whole-path look fails and the components are searched.
// The directory is found by ignoring case, but "P2.NET" exists exactly and is taken before any
// search among the variants.
TEST_F(DosFiles, ExactNameWinsOverOneThatDiffersInCase) {
  write_whole(root_ / "Data" / "p2.net", "lower");
  write_whole(root_ / "Data" / "P2.NET", "upper");
  dos::File file;
  ASSERT_TRUE(file.open("DATA\\P2.NET", dos::OpenMode::read_only));
  char buffer[8] = {};
  file.read(buffer, 5);
  EXPECT_EQ(std::string(buffer), "upper");
}

// Where none is the exact spelling, the smallest of the names (by byte) is
// taken, whatever order the directory holds them in: every set of names is
// made in each order, in a directory of its own.
TEST(DosFileNames, TheSmallestOfNamesThatDifferOnlyInCaseIsChosen) {
  struct Case {
    std::vector<std::string> on_disk;
    const char* spelling;
    std::string chosen;
  };
  // Upper-case letters come before lower-case ones by byte. In the first row "CONFIG.kel" beats
  // "Config.KEL" at the second letter, 'O' before 'o', and "cONFIG.KEL" loses at the first. No
  // spelling asked for is itself on disk, or the exact name would win.
  const Case cases[] = {
      {{"cONFIG.KEL", "Config.KEL", "CONFIG.kel"}, "config.kel", "CONFIG.kel"},
      {{"bbslist.NET", "BBSLIST.net", "BbsList.Net"}, "bbsList.net", "BBSLIST.net"},
      {{"subs.lsT", "Subs.lst", "sUBS.LST"}, "SUBS.LST", "Subs.lst"},
      {{"p1.neT", "p1.nEt", "p1.Net"}, "P1.NET", "p1.Net"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> order = c.on_disk;
    // next_permutation stops once it wraps round to the sorted order, so starting sorted is what
    // makes the loop visit all six orders of three names.
    std::sort(order.begin(), order.end());
    do {
      char pattern[] = "/tmp/kel_case_XXXXXX";
      ASSERT_NE(::mkdtemp(pattern), nullptr);
      const fs::path root = pattern;
      for (const std::string& name : order) {
        // The "d" in front lets a directory and a file of the same spelling stand side by side,
        // and leaves the byte order among the directories unchanged.
        fs::create_directory(root / ("d" + name));
        write_whole(root / name, name);
      }
      const std::string where =
          c.spelling + std::string(" among ") + order[0] + " " + order[1] + " " + order[2];
      const auto file = dos::resolve_path(root.string() + "/" + c.spelling);
      EXPECT_EQ(file, (root / c.chosen).string()) << where;
      const auto dir = dos::resolve_directory(root.string() + "/d" + c.spelling);
      EXPECT_EQ(dir, (root / ("d" + c.chosen)).string()) << "a directory: " << where;
      fs::remove_all(root);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// A host path spells every component as the directory holds it, and a new
// file's name in lower case: what messages show and the write hook sees.
TEST_F(DosFiles, HostPathsSpellEachComponentAsOnDisk) {
  for (const auto mode : {dos::OpenMode::read_write_create, dos::OpenMode::create_truncate,
                          dos::OpenMode::create_exclusive, dos::OpenMode::append_create}) {
    fs::remove(root_ / "Data" / "p2.net");
    dos::File file;
    ASSERT_TRUE(file.open("DATA\\P2.NET", mode));
    EXPECT_EQ(file.host_path(), "Data/p2.net");
  }
  dos::File file;
  ASSERT_TRUE(file.open("data\\sub\\config.kel", dos::OpenMode::read_only));
  EXPECT_EQ(file.host_path(), "Data/SUB/Config.KEL");
  EXPECT_EQ(dos::resolve_path("DATA\\SUB\\NEW.DAT", true), "Data/SUB/new.dat");
  EXPECT_EQ(dos::resolve_path("DATA\\SUB\\NEW.DAT"), "Data/SUB/NEW.DAT")
      << "not for creation: as it is written";
}

TEST_F(DosFiles, DriveLettersAndALeadingBackslashGoThroughTheDriveMapping) {
  ::setenv("KEL_DRIVE_C", root_.c_str(), 1);
  // The drive letter is put in upper case before the variable is looked up, so "c:" reads
  // KEL_DRIVE_C too. "C:DATA" without a separator starts at the mapped directory just as "C:\DATA"
  // does, there being no current directory per drive.
  for (const char* spelling : {"C:\\DATA\\SUB\\CONFIG.KEL", "c:\\data\\sub\\config.kel",
                               "\\DATA\\SUB\\CONFIG.KEL", "C:DATA\\SUB\\CONFIG.KEL"}) {
    const auto host = dos::resolve_path(spelling);
    ASSERT_TRUE(host) << spelling;
    EXPECT_TRUE(fs::equivalent(*host, root_ / "Data" / "SUB" / "Config.KEL")) << spelling;
  }
}

// A message names a DOS path in the host's form: slashes, the names on disk,
// a new file's name in lower case; an unmapped drive's path as it stands.
TEST_F(DosFiles, AShownPathIsInTheHostsForm) {
  ::setenv("KEL_DRIVE_C", root_.c_str(), 1);
  ::unsetenv("KEL_DRIVE_Q");
  const struct {
    const char* dos_path;
    std::string shown;
  } cases[] = {
      {"DATA\\SUB\\CONFIG.KEL", "Data/SUB/Config.KEL"},
      {"DATA\\kel.log", "Data/kel.log"},
      {"data\\sub\\KEL.LOG", "Data/SUB/kel.log"},
      {"NOWHERE\\KEL.LOG", "NOWHERE/kel.log"},
      {"C:\\DATA\\KEL.LOG", root_.string() + "/Data/kel.log"},
      {"Q:\\WWIV\\DATA\\KEL.LOG", "Q:\\WWIV\\DATA\\KEL.LOG"},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::shown_path(c.dos_path), c.shown) << c.dos_path;
}

// Runs in the death test's child and ends it. The || goes on only while each attempt fails, so
// exit code 0 means that all three were tried and none succeeded.
void use_unmapped_drive_q() {
  ::unsetenv("KEL_DRIVE_Q");
  dos::File file;
  const bool any = dos::resolve_path("Q:\\WWIV\\CONFIG.DAT").has_value() ||
                   file.open("Q:\\WWIV\\CONFIG.DAT", dos::OpenMode::read_write_create) ||
                   dos::file_exists("q:\\wwiv\\config.dat");
  std::exit(any ? 2 : 0);
}

TEST(DosFilesDeathTest, AnUnmappedDriveNamesItsVariableOnceAndCannotBeOpened) {
  // This style starts the test program afresh for the child, so the set of drives already reported
  // is empty there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The anchors and the [^\n] parts allow exactly one line of output; a second message from the
  // later attempts would break the match.
  EXPECT_EXIT(use_unmapped_drive_q(), testing::ExitedWithCode(0),
              "^kel: [^\n]*KEL_DRIVE_Q[^\n]*\n$");
}

// A leading backslash without a drive letter is looked up on drive C, so leaving that variable
// unset makes the path unresolvable.
void resolve_on_unmapped_drive_c() {
  ::unsetenv("KEL_DRIVE_C");
  std::exit(dos::resolve_path("\\WWIV\\DATA\\CONFIG.KEL") ? 2 : 0);
}

TEST(DosFilesDeathTest, LeadingBackslashWithoutMappingAsksForDriveC) {
  // A fresh process: the message is given once per run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(resolve_on_unmapped_drive_c(), testing::ExitedWithCode(0), "KEL_DRIVE_C");
}

// A process of another user exists though no signal may be sent to it: the
// test's child takes another user's id and asks after its parent.
TEST(DosProcesses, AProcessOfAnotherUserExists) {
  // The test needs a process that refuses its signal: root can make such a case by changing the
  // child's id, anyone else needs process 1 to answer EPERM.
  if (::geteuid() != 0 && !(::kill(1, 0) != 0 && errno == EPERM))
    GTEST_SKIP() << "neither root nor a process of another user to ask after";
  const int other = ::geteuid() == 0 ? static_cast<int>(::getpid()) : 1;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, because after setuid the process no longer has the right to do
    // it. Exit codes 3 and 4 mark a failed setup, apart from 1 for a wrong answer.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    // Confirms with a direct call that the signal is refused for lack of permission; otherwise
    // process_exists could return true without its EPERM case being tried.
    const bool refused = ::kill(other, 0) != 0 && errno == EPERM;
    if (!refused) ::_exit(4);
    ::_exit(dos::process_exists(other) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code means something only if the child exited by itself and was not killed by a
  // signal.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "could not take another user's id";
  ASSERT_NE(WEXITSTATUS(status), 4) << "the process was no other user's";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "refused a signal, so taken for gone";
}

}  // namespace
