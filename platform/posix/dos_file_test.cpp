// DOS paths on the host file system, the open modes and the write hook.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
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

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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
    dos::set_file_observer(nullptr);
    ::unsetenv("KEL_DRIVE_C");
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  fs::path root_;
  fs::path old_cwd_;
};

TEST_F(DosFiles, EveryComponentMatchesWithoutRegardToCase) {
  const fs::path want = fs::path("Data") / "SUB" / "Config.KEL";
  for (const char* spelling :
       {"DATA\\SUB\\CONFIG.KEL", "data\\sub\\config.kel", "Data\\SUB\\Config.KEL",
        "dAtA/Sub/cOnFiG.kEl", ".\\DATA\\\\SUB\\CONFIG.KEL"}) {
    const auto host = dos::resolve_path(spelling);
    ASSERT_TRUE(host) << spelling;
    EXPECT_TRUE(fs::equivalent(*host, want)) << spelling << " -> " << *host;
    dos::File file;
    ASSERT_TRUE(file.open(spelling, dos::OpenMode::read_only)) << spelling;
    char buffer[16] = {};
    EXPECT_EQ(file.read(buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(buffer), "settings");
  }
}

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
  const Case cases[] = {
      {{"cONFIG.KEL", "Config.KEL", "CONFIG.kel"}, "config.kel", "CONFIG.kel"},
      {{"bbslist.NET", "BBSLIST.net", "BbsList.Net"}, "bbsList.net", "BBSLIST.net"},
      {{"subs.lsT", "Subs.lst", "sUBS.LST"}, "SUBS.LST", "Subs.lst"},
      {{"p1.neT", "p1.nEt", "p1.Net"}, "P1.NET", "p1.Net"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> order = c.on_disk;
    std::sort(order.begin(), order.end());
    do {
      char pattern[] = "/tmp/kel_case_XXXXXX";
      ASSERT_NE(::mkdtemp(pattern), nullptr);
      const fs::path root = pattern;
      for (const std::string& name : order) {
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

TEST_F(DosFiles, CreatedFilesGetLowerCaseNamesInTheDirectoryOnDisk) {
  for (const auto mode : {dos::OpenMode::read_write_create, dos::OpenMode::create_truncate,
                          dos::OpenMode::create_exclusive}) {
    fs::remove(root_ / "Data" / "p2.net");
    dos::File file;
    ASSERT_TRUE(file.open("DATA\\P2.NET", mode));
    EXPECT_EQ(file.host_path(), "Data/p2.net");
    EXPECT_TRUE(fs::exists(root_ / "Data" / "p2.net"));
    EXPECT_FALSE(fs::exists(root_ / "Data" / "P2.NET"));
  }
}

TEST_F(DosFiles, AFileThatExistsInAnotherCaseIsOpenedNotCreatedAgain) {
  write_whole(root_ / "Data" / "P7.NET", "packets");
  dos::File file;
  ASSERT_TRUE(file.open("data\\p7.net", dos::OpenMode::read_write_create));
  EXPECT_EQ(file.length(), 7);
  EXPECT_FALSE(fs::exists(root_ / "Data" / "p7.net") &&
               !fs::equivalent(root_ / "Data" / "p7.net", root_ / "Data" / "P7.NET"));
}

TEST_F(DosFiles, MissingDirectoriesAreNotCreated) {
  dos::File file;
  EXPECT_FALSE(file.open("NOWHERE\\P2.NET", dos::OpenMode::read_write_create));
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));
  EXPECT_FALSE(fs::exists(root_ / "NOWHERE"));
}

TEST_F(DosFiles, AbsoluteHostPrefixIsUsedAsItIs) {
  const std::string path = (root_ / "DATA" / "sub").string() + "/CONFIG.KEL";
  dos::File file;
  ASSERT_TRUE(file.open(path, dos::OpenMode::read_only));
  EXPECT_EQ(file.length(), 8);
}

TEST_F(DosFiles, DriveLettersAndALeadingBackslashGoThroughTheDriveMapping) {
  ::setenv("KEL_DRIVE_C", root_.c_str(), 1);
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

void use_unmapped_drive_q() {
  ::unsetenv("KEL_DRIVE_Q");
  dos::File file;
  const bool any = dos::resolve_path("Q:\\WWIV\\CONFIG.DAT").has_value() ||
                   file.open("Q:\\WWIV\\CONFIG.DAT", dos::OpenMode::read_write_create) ||
                   dos::file_exists("q:\\wwiv\\config.dat");
  std::exit(any ? 2 : 0);
}

TEST(DosFilesDeathTest, AnUnmappedDriveNamesItsVariableOnceAndCannotBeOpened) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(use_unmapped_drive_q(), testing::ExitedWithCode(0),
              "^kel: [^\n]*KEL_DRIVE_Q[^\n]*\n$");
}

void resolve_on_unmapped_drive_c() {
  ::unsetenv("KEL_DRIVE_C");
  std::exit(dos::resolve_path("\\WWIV\\DATA\\CONFIG.KEL") ? 2 : 0);
}

TEST(DosFilesDeathTest, LeadingBackslashWithoutMappingAsksForDriveC) {
  // A fresh process: the message is given once per run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(resolve_on_unmapped_drive_c(), testing::ExitedWithCode(0), "KEL_DRIVE_C");
}

TEST_F(DosFiles, ANulEndsThePath) {
  const std::string path("DATA\\SUB\\CONFIG.KEL\0garbage", 27);
  EXPECT_TRUE(dos::file_exists(path));
}

TEST_F(DosFiles, OpenModesCreateAndTruncateAsNamed) {
  const struct {
    dos::OpenMode mode;
    bool opens_missing;
    bool opens_existing;
    long length_after_open;  // of an existing 8-byte file
  } cases[] = {
      {dos::OpenMode::read_only, false, true, 8},
      {dos::OpenMode::read_write, false, true, 8},
      {dos::OpenMode::read_write_create, true, true, 8},
      {dos::OpenMode::create_truncate, true, true, 0},
      {dos::OpenMode::create_exclusive, true, false, 8},
      {dos::OpenMode::append_create, true, true, 8},
  };
  for (const auto& c : cases) {
    const int mode = static_cast<int>(c.mode);
    fs::remove(root_ / "new.dat");
    dos::File missing;
    EXPECT_EQ(missing.open("NEW.DAT", c.mode), c.opens_missing) << mode;
    EXPECT_EQ(fs::exists(root_ / "new.dat"), c.opens_missing) << mode;

    write_whole(root_ / "OLD.DAT", "12345678");
    dos::File existing;
    EXPECT_EQ(existing.open("old.dat", c.mode), c.opens_existing) << mode;
    EXPECT_EQ(static_cast<long>(fs::file_size(root_ / "OLD.DAT")), c.length_after_open) << mode;
  }
}

TEST_F(DosFiles, AppendedWritesGoAtTheEndWhateverOthersWroteMeanwhile) {
  write_whole(root_ / "KEL.LOG", "old\n");
  dos::File first;
  dos::File second;
  ASSERT_TRUE(first.open("kel.log", dos::OpenMode::append_create));
  ASSERT_TRUE(second.open("KEL.LOG", dos::OpenMode::append_create));
  EXPECT_EQ(first.write("one\n", 4), 4);
  EXPECT_EQ(second.write("two\n", 4), 4);
  EXPECT_EQ(first.write("three\n", 6), 6);
  EXPECT_EQ(read_whole(root_ / "KEL.LOG"), "old\none\ntwo\nthree\n");
  EXPECT_FALSE(fs::exists(root_ / "kel.log")) << "the file in another case is the one appended to";
}

TEST_F(DosFiles, CreatedFilesAreReadableAndWritable) {
  dos::File file;
  ASSERT_TRUE(file.open("NEW.DAT", dos::OpenMode::read_write_create));
  struct stat st;
  ASSERT_EQ(::stat((root_ / "new.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0600, 0600);
}

TEST_F(DosFiles, ExclusiveCreationRefusesSymbolicLinks) {
  fs::create_symlink(root_ / "target.dat", root_ / "link.dat");  // dangling
  dos::File file;
  EXPECT_FALSE(file.open("LINK.DAT", dos::OpenMode::create_exclusive));
  EXPECT_FALSE(fs::exists(root_ / "target.dat"));
}

TEST_F(DosFiles, DirectoriesAreNotFiles) {
  dos::File file;
  EXPECT_FALSE(file.open("DATA", dos::OpenMode::read_only));
  EXPECT_FALSE(dos::file_exists("DATA"));
  EXPECT_FALSE(dos::remove_file("DATA\\SUB"));
  EXPECT_TRUE(fs::exists(root_ / "Data" / "SUB"));
}

TEST_F(DosFiles, HiddenFilesExistAndCanBeRemoved) {
  write_whole(root_ / ".Hidden", "x");
  EXPECT_TRUE(dos::file_exists(".HIDDEN"));
  EXPECT_TRUE(dos::remove_file(".hidden"));
  EXPECT_FALSE(fs::exists(root_ / ".Hidden"));
  EXPECT_FALSE(dos::remove_file(".hidden"));
}

TEST_F(DosFiles, SeekTellLengthTruncate) {
  dos::File file;
  ASSERT_TRUE(file.open("DATA\\REC.DAT", dos::OpenMode::create_truncate));
  EXPECT_EQ(file.write("0123456789", 10), 10);
  EXPECT_EQ(file.length(), 10);
  EXPECT_EQ(file.seek(-3, dos::Origin::end), 7);
  char buffer[8] = {};
  EXPECT_EQ(file.read(buffer, 8), 3);
  EXPECT_EQ(std::string(buffer), "789");
  EXPECT_EQ(file.read(buffer, 8), 0);
  EXPECT_EQ(file.seek(2), 2);
  EXPECT_EQ(file.seek(3, dos::Origin::current), 5);
  EXPECT_EQ(file.tell(), 5);
  EXPECT_TRUE(file.truncate(4));
  EXPECT_EQ(file.length(), 4);
  EXPECT_EQ(file.seek(-1), -1);
  file.close();
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(file.read(buffer, 1), -1);
  EXPECT_EQ(file.write("x", 1), -1);
}

TEST_F(DosFiles, IdentityChangesWithEveryChangeOfTheContents) {
  const fs::path path = root_ / "Data" / "LIST.NET";
  write_whole(path, "first");
  const auto identity_now = [] {
    dos::File file;
    return file.open("DATA\\LIST.NET", dos::OpenMode::read_only) ? file.identity() : std::nullopt;
  };
  const auto before = identity_now();
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->size, 5);
  EXPECT_EQ(identity_now(), before) << "nothing changed";

  write_whole(path, "other");  // same size, same inode: the times tell
  struct timespec times[2] = {{0, 0}, {before->modified_ns / 1000000000, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);  // even with the old seconds of mtime
  EXPECT_NE(identity_now(), before);

  const auto rewritten = identity_now();
  write_whole(root_ / "Data" / "NEW.NET", "other");
  fs::rename(root_ / "Data" / "NEW.NET", path);  // replaced: another inode
  EXPECT_NE(identity_now(), rewritten);

  dos::File closed;
  EXPECT_FALSE(closed.identity().has_value());
}

TEST_F(DosFiles, SameFileIsTheOpenFileItselfNotWhatNowStandsAtItsPath) {
  write_whole(root_ / "Data" / "SUBS.LST", "s");
  fs::create_symlink(root_ / "Data" / "SUBS.LST", root_ / "Data" / "link.lst");
  dos::File file;
  ASSERT_TRUE(file.open("DATA\\SUBS.LST", dos::OpenMode::read_only));
  EXPECT_TRUE(dos::is_same_file(file, "data\\subs.lst"));
  EXPECT_FALSE(dos::is_same_file(file, "DATA\\LINK.LST")) << "a symbolic link is not followed";
  EXPECT_FALSE(dos::is_same_file(file, "DATA\\SUB\\CONFIG.KEL"));
  EXPECT_FALSE(dos::is_same_file(file, "DATA\\NONE.LST"));
  EXPECT_FALSE(dos::is_same_file(dos::File{}, "DATA\\SUBS.LST"));
  write_whole(root_ / "Data" / "new.lst", "n");
  fs::rename(root_ / "Data" / "new.lst", root_ / "Data" / "SUBS.LST");
  EXPECT_FALSE(dos::is_same_file(file, "DATA\\SUBS.LST")) << "another file renamed over it";
}

TEST_F(DosFiles, MovingAFileHandsOverTheDescriptor) {
  dos::File first;
  ASSERT_TRUE(first.open("DATA\\SUB\\CONFIG.KEL", dos::OpenMode::read_only));
  dos::File second(std::move(first));
  EXPECT_FALSE(first.is_open());
  EXPECT_EQ(second.length(), 8);
  dos::File third;
  third = std::move(second);
  EXPECT_FALSE(second.is_open());
  EXPECT_EQ(third.length(), 8);
}

TEST_F(DosFiles, WriteHookFailsOrShortensWritesAndSeesTheHostPath) {
  std::string seen_path;
  std::size_t seen_count = 0;
  dos::File file;
  ASSERT_TRUE(file.open("DATA\\P2.NET", dos::OpenMode::create_truncate));
  dos::set_write_hook([&](const std::string& path, std::size_t count) -> long {
    seen_path = path;
    seen_count = count;
    return count > 4 ? 4 : -1;
  });
  EXPECT_EQ(file.write("abcdefgh", 8), 4);
  EXPECT_EQ(seen_path, "Data/p2.net");
  EXPECT_EQ(seen_count, 8u);
  EXPECT_EQ(file.write("xy", 2), -1);
  dos::set_write_hook(nullptr);
  EXPECT_EQ(file.write("Z", 1), 1);
  file.close();
  EXPECT_EQ(read_whole(root_ / "Data" / "p2.net"), "abcdZ");
}

TEST_F(DosFiles, ReplaceFileReplacesTheTargetWholeAndFailsWithoutASource) {
  const std::string from = (root_ / "Data" / "new.tmp").string();
  const std::string to = (root_ / "Data" / "SUB" / "Config.KEL").string();
  write_whole(from, "new settings");
  EXPECT_TRUE(dos::replace_file(from, to));
  EXPECT_EQ(read_whole(to), "new settings");
  EXPECT_FALSE(fs::exists(from));
  EXPECT_FALSE(dos::replace_file(from, to));
  EXPECT_EQ(read_whole(to), "new settings");
}

// The observer sees what reached the file system, in program order, with a
// write's place and bytes; what failed is not seen.
TEST_F(DosFiles, FileObserverSeesEachOperationThatSucceeded) {
  std::vector<std::string> seen;
  dos::set_file_observer([&](const dos::FileOperation& op) {
    const std::string name = fs::path(op.path).filename().string();
    switch (op.kind) {
      case dos::FileOperation::Kind::create:
        seen.push_back("create " + name);
        break;
      case dos::FileOperation::Kind::write:
        seen.push_back("write " + name + " " + std::to_string(op.offset) + " " +
                       std::string(op.data));
        break;
      case dos::FileOperation::Kind::truncate:
        seen.push_back("truncate " + name + " " + std::to_string(op.length));
        break;
      case dos::FileOperation::Kind::sync:
        seen.push_back("sync " + name);
        break;
      case dos::FileOperation::Kind::rename:
      case dos::FileOperation::Kind::replace:
        seen.push_back(
            std::string(op.kind == dos::FileOperation::Kind::rename ? "rename " : "replace ") +
            name + " " + fs::path(op.to).filename().string());
        break;
      case dos::FileOperation::Kind::remove:
        seen.push_back("remove " + name);
        break;
    }
  });
  const std::string dir = (root_ / "Data").string();
  {
    dos::File file;
    ASSERT_TRUE(file.open_host(dir + "/a.tmp", dos::OpenMode::create_exclusive));
    EXPECT_EQ(file.write("abc", 3), 3);
    EXPECT_EQ(file.write("de", 2), 2);
    EXPECT_TRUE(file.truncate(4));
    EXPECT_TRUE(file.sync());
  }
  dos::set_write_hook([](const std::string&, std::size_t) -> long { return -1; });
  {
    dos::File file;
    ASSERT_TRUE(file.open_host(dir + "/a.tmp", dos::OpenMode::read_write));
    EXPECT_EQ(file.write("x", 1), -1);
  }
  dos::set_write_hook(nullptr);
  EXPECT_EQ(dos::rename_no_replace(dir + "/a.tmp", dir + "/b.net"), dos::RenameResult::renamed);
  write_whole(dir + "/c.tmp", "c");
  EXPECT_TRUE(dos::replace_file(dir + "/c.tmp", dir + "/b.net"));
  EXPECT_TRUE(dos::remove_host_file(dir + "/b.net"));
  EXPECT_FALSE(dos::remove_host_file(dir + "/b.net"));
  const std::vector<std::string> expected = {
      "create a.tmp", "write a.tmp 0 abc",  "write a.tmp 3 de",    "truncate a.tmp 4",
      "sync a.tmp",   "rename a.tmp b.net", "replace c.tmp b.net", "remove b.net"};
  EXPECT_EQ(seen, expected);
}

// A process of another user exists though no signal may be sent to it: the
// test's child takes another user's id and asks after its parent.
TEST(DosProcesses, AProcessOfAnotherUserExists) {
  if (::geteuid() != 0 && !(::kill(1, 0) != 0 && errno == EPERM))
    GTEST_SKIP() << "neither root nor a process of another user to ask after";
  const int other = ::geteuid() == 0 ? static_cast<int>(::getpid()) : 1;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const bool refused = ::kill(other, 0) != 0 && errno == EPERM;
    if (!refused) ::_exit(4);
    ::_exit(dos::process_exists(other) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "could not take another user's id";
  ASSERT_NE(WEXITSTATUS(status), 4) << "the process was no other user's";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "refused a signal, so taken for gone";
}

TEST(DosProcesses, AProcessThatHasEndedIsGone) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(dos::process_exists(static_cast<int>(child)));
}

}  // namespace
