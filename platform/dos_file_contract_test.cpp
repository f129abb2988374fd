// What the file services promise on every system, run against each system's
// implementation: names matched whatever their case and new ones in lower
// case, the open modes, appends, seeks and positioned reads, identities,
// renames and replacements, listings, the write hook and the observer, the
// temporary files of processes, and running processes. The same source is
// built for Linux and for Windows; what only one system has is tested beside
// its implementation (posix/, windows/).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_file.h"
#include "testing/bbs_fixture.h"
#include "testing/host_files.h"
#include "testing/test_host.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// How each system does what the cases below need of it; the promises tested
// are the same.
#ifdef _WIN32

using ModifiedTime = FILETIME;

// The share mode of 0 asks for the file alone, so the open is refused while another handle to it
// is open. A caller closes its own dos::File first. On failure the time passed in stays as it was.
bool read_modified_time(const std::string& path, ModifiedTime& time) {
  const HANDLE handle =
      ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // The two null pointers skip the creation and access times. The result is kept in a variable so
  // that the handle is closed whether or not the query worked.
  const bool read = ::GetFileTime(handle, nullptr, nullptr, &time);
  ::CloseHandle(handle);
  return read;
}

// Setting a time needs the right to write attributes, not data, so the contents are not opened for
// writing. The null pointers leave the creation and access times alone.
bool put_modified_time(const std::string& path, const ModifiedTime& time) {
  const HANDLE handle =
      ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool put = ::SetFileTime(handle, nullptr, nullptr, &time);
  ::CloseHandle(handle);
  return put;
}

// A hidden file has the hidden attribute; its name as on disk.
std::string make_hidden_file(const std::string& dir, const std::string& bytes) {
  const std::string path = dir + "/SUBS.INF";
  // The attribute can be set once the file exists, so the write comes first. If either step fails
  // the result is an empty name, which the calling test takes as a failed setup.
  if (!fixture::write_file(path, bytes) ||
      !::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN))
    return "";
  return "SUBS.INF";
}

int system_process_id() {
  return static_cast<int>(::GetCurrentProcessId());
}

// A child of this test program that has ended; its handle is held, so that
// its id is not taken by another process meanwhile (and so that the id names
// a process that the system still knows, though it no longer runs).
class EndedChild {
 public:
  // Runs this same executable with a filter that excludes every test, so the child starts, finds
  // nothing to run and ends, and cannot start children of its own. Each early return leaves the id
  // at -1.
  EndedChild() {
    char program[MAX_PATH] = {};
    if (::GetModuleFileNameA(nullptr, program, MAX_PATH) == 0) return;
    // The quotes keep a program path with spaces in it together as one argument. The command is a
    // std::string because CreateProcessA takes a pointer to non-const characters here.
    std::string command = std::string("\"") + program + "\" --gtest_filter=-*";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput =
        ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    PROCESS_INFORMATION child{};
    const bool started = ::CreateProcessA(program, command.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &startup, &child);
    ::CloseHandle(startup.hStdOutput);
    if (!started) return;
    ::CloseHandle(child.hThread);
    // Stored before the wait, so that the destructor closes the handle even when the wait runs
    // out. The id is set only once the child is known to have ended, within 60,000 ms.
    process_ = child.hProcess;
    if (::WaitForSingleObject(process_, 60000) == WAIT_OBJECT_0)
      pid_ = static_cast<int>(child.dwProcessId);
  }
  ~EndedChild() {
    // From here on the system may give the id to a new process, so an EndedChild has to stay in
    // scope for as long as a test uses its id.
    if (process_ != nullptr) ::CloseHandle(process_);
  }
  // A copy would hold the same handle, and the two destructors would close it twice.
  EndedChild(const EndedChild&) = delete;
  EndedChild& operator=(const EndedChild&) = delete;
  // -1 when no child could be started and waited for.
  int pid() const { return pid_; }

 private:
  HANDLE process_ = nullptr;
  int pid_ = -1;
};

#else

using ModifiedTime = timespec;

// Takes the time with its nanoseconds, so that put_modified_time can set back exactly the same
// value. On failure the time passed in is left as it was.
bool read_modified_time(const std::string& path, ModifiedTime& time) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  time = st.st_mtim;
  return true;
}

bool put_modified_time(const std::string& path, const ModifiedTime& time) {
  // The first entry is the access time, which UTIME_OMIT leaves alone, and the second the
  // modification time. The kernel moves the change time on with this very call, and no call sets
  // it back. The identity test for a rewritten file rests on that.
  const timespec times[2] = {{0, UTIME_OMIT}, time};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// A hidden file's name begins with a dot; its name as on disk.
std::string make_hidden_file(const std::string& dir, const std::string& bytes) {
  // The mixed case makes both the upper-case and the lower-case spelling differ from the name on
  // disk, so the test that uses it also covers the matching of case.
  return fixture::write_file(dir + "/.Hidden", bytes) ? ".Hidden" : "";
}

int system_process_id() {
  return static_cast<int>(::getpid());
}

// A child of this test that has ended and been waited for.
class EndedChild {
 public:
  EndedChild() {
    const pid_t child = ::fork();
    // _exit rather than exit: the child has copies of the parent's output buffers and exit
    // handlers, and must neither print the former again nor run the latter.
    if (child == 0) ::_exit(0);
    int status = 0;
    // A failed fork gives -1 and skips the wait. The wait matters: until it is collected, an ended
    // child stays in the process table as a zombie, and its id still counts as taken.
    if (child > 0 && ::waitpid(child, &status, 0) == child) pid_ = static_cast<int>(child);
  }
  // -1 when no child could be started and waited for.
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
};

#endif

// Changes the ASCII letters a to z and nothing else, whatever the locale: ".Hidden" becomes
// ".HIDDEN".
std::string upper(std::string text) {
  for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

// Gives each test its own directory and clears the hooks afterwards. Tests prepare and check files
// through host(), content() and names(), which go round the case matching of the services, and
// mostly call the services with prefix() plus a name in some other case.
class FileServices : public testing::Test {
 protected:
  // The hooks and the observer are set for the whole process, and those the tests install mostly
  // hold references to local variables. Left in place, they would be called in the next test with
  // those variables gone. This also runs when an ASSERT has ended the test early.
  void TearDown() override {
    dos::set_write_hook(nullptr);
    dos::set_rename_hook(nullptr);
    dos::set_file_observer(nullptr);
  }

  // The directory as a DOS prefix: a host path as it stands, with the
  // separators of the system's DOS paths.
  std::string prefix() const {
    // The separator at the end is part of the result, so tests append a name directly to it.
    std::string text = dir_.path() + "/";
#ifdef _WIN32
    // Only the prefix is converted. Names appended to it may still bring forward slashes, so one
    // path can hold both kinds.
    for (char& c : text) c = c == '/' ? '\\' : c;
#endif
    return text;
  }
  // The exact path on disk: on a system that tells cases apart, the name has to be spelled as the
  // file was created.
  std::string host(const std::string& name) const {
    return dir_.path() + "/" + name;
  }
  std::string content(const std::string& name) const {
    // A file that cannot be read yields a text no test writes, so a comparison fails with a
    // readable message, and a test can ask for "<missing>" to show that a file is gone.
    return fixture::read_file(host(name)).value_or("<missing>");
  }
  // The names as the directory holds them (a test of existence by name
  // would not tell the cases apart on Windows).
  std::set<std::string> names(const std::string& subdirectory = "") const {
    return fixture::entry_names(subdirectory.empty() ? dir_.path() : host(subdirectory));
  }

  fixture::TempDir dir_;
};

// Relative DOS paths, in the working directory: Data/SUB/Config.KEL holds
// "settings".
class FilesInTheWorkingDirectory : public FileServices {
 protected:
  // The old directory is noted before the change, so that TearDown can go back. The tree mixes the
  // case of its names so that no single-case spelling matches all of it. If the last step fails,
  // googletest skips the test body but still runs TearDown.
  void SetUp() override {
    old_cwd_ = fs::current_path();
    fs::current_path(dir_.path());
    fs::create_directories(host("Data/SUB"));
    ASSERT_TRUE(fixture::write_file(host("Data/SUB/Config.KEL"), std::string("settings")));
  }
  // Leaves the directory before dir_ is destroyed, as Windows does not remove a directory that is
  // some process's working directory. The base version has to be called by name, since this one
  // overrides it and the hooks would otherwise stay set.
  void TearDown() override {
    fs::current_path(old_cwd_);
    FileServices::TearDown();
  }

  fs::path old_cwd_;
};

// The target is tried as a file, as a directory and as a free name. A plain POSIX rename would
// silently replace the file, so the contents of both source and target are checked after the
// refusals.
TEST_F(FileServices, RenamesNeverReplaceAnEntry) {
  ASSERT_TRUE(fixture::write_file(host("kel-1.tmp"), std::string("new")));
  ASSERT_TRUE(fixture::write_file(host("p0.net"), std::string("old")));
  ASSERT_TRUE(fs::create_directory(host("p1.net")));
  EXPECT_EQ(dos::rename_no_replace(host("kel-1.tmp"), host("p0.net")),
            dos::RenameResult::target_exists);
  EXPECT_EQ(dos::rename_no_replace(host("kel-1.tmp"), host("p1.net")),
            dos::RenameResult::target_exists)
      << "a directory";
  EXPECT_EQ(content("p0.net"), "old");
  EXPECT_EQ(content("kel-1.tmp"), "new");

  std::vector<dos::FileOperation::Kind> seen;
  // Installed after the two refused renames, so the list holds the one that follows. The paths are
  // compared inside the callback, against the full host paths passed to the rename.
  dos::set_file_observer([&](const dos::FileOperation& operation) {
    seen.push_back(operation.kind);
    EXPECT_EQ(operation.path, host("kel-1.tmp"));
    EXPECT_EQ(operation.to, host("p2.net"));
  });
  EXPECT_EQ(dos::rename_no_replace(host("kel-1.tmp"), host("p2.net")), dos::RenameResult::renamed);
  EXPECT_EQ(seen, std::vector<dos::FileOperation::Kind>{dos::FileOperation::Kind::rename});
  // Taken away before the next rename, which goes to p3.net and so does not fit the path the
  // callback expects.
  dos::set_file_observer(nullptr);
  EXPECT_EQ(content("p2.net"), "new");
  EXPECT_EQ(content("kel-1.tmp"), "<missing>");
  // p3.net is free, so the missing source is the only reason left, and it has to be told apart
  // from target_exists.
  EXPECT_EQ(dos::rename_no_replace(host("kel-1.tmp"), host("p3.net")), dos::RenameResult::failed)
      << "no source";
  EXPECT_EQ(names(), (std::set<std::string>{"p0.net", "p1.net", "p2.net"}));
}

// The rename hook fails the one call it refuses, as a file system would,
// and lets the next through.
TEST_F(FileServices, TheRenameHookFailsTheRenamesItRefuses) {
  ASSERT_TRUE(fixture::write_file(host("a.tmp"), std::string("new a")));
  ASSERT_TRUE(fixture::write_file(host("b.tmp"), std::string("new b")));
  ASSERT_TRUE(fixture::write_file(host("a.net"), std::string("old a")));
  std::vector<std::string> asked;
  // The call is recorded before the answer is given, so the size is 1 at the first call, which is
  // refused, and 2 at the second, which goes through.
  dos::set_rename_hook([&](const std::string& from, const std::string& to) {
    asked.push_back(from + " " + to);
    return asked.size() != 1;
  });
  EXPECT_FALSE(dos::replace_file(host("a.tmp"), host("a.net")));
  EXPECT_EQ(content("a.net"), "old a");
  EXPECT_EQ(content("a.tmp"), "new a");
  EXPECT_TRUE(dos::replace_file(host("a.tmp"), host("a.net")));
  EXPECT_EQ(content("a.net"), "new a");
  // This second hook refuses everything and records nothing. Its refusal comes back as failed and
  // not as target_exists, since b.net is free.
  dos::set_rename_hook([](const std::string&, const std::string&) { return false; });
  EXPECT_EQ(dos::rename_no_replace(host("b.tmp"), host("b.net")), dos::RenameResult::failed);
  EXPECT_EQ(names(), (std::set<std::string>{"a.net", "b.tmp"}));
  // Two entries with the same pair: the hook is asked again when the replacement is tried again,
  // and it is given the host paths as they were passed in.
  EXPECT_EQ(asked, (std::vector<std::string>{host("a.tmp") + " " + host("a.net"),
                                             host("a.tmp") + " " + host("a.net")}));
}

TEST_F(FileServices, DirectoriesListTheirNamesWithoutDotEntries) {
  ASSERT_TRUE(fixture::write_file(host("P1.NET"), std::string("1")));
  ASSERT_TRUE(fixture::write_file(host("bbslist.net"), std::string("2")));
  ASSERT_TRUE(fixture::write_file(host(".hidden"), std::string("3")));
  ASSERT_TRUE(fs::create_directory(host("DATA")));
  const auto host_dir = dos::resolve_directory(prefix());
  ASSERT_TRUE(host_dir.has_value());
  // The same directory with and without a separator at its end, and as resolve_directory gives it,
  // must list alike.
  for (const std::string& dir : {*host_dir, dir_.path(), dir_.path() + "/"}) {
    const auto listed = dos::list_directory(dir);
    ASSERT_TRUE(listed.has_value()) << dir;
    // A multiset leaves the order open but would show a name listed twice, which a set would hide.
    EXPECT_EQ(std::multiset<std::string>(listed->begin(), listed->end()),
              (std::multiset<std::string>{".hidden", "DATA", "P1.NET", "bbslist.net"}))
        << dir;
  }
  const auto empty = dos::list_directory(host("DATA"));
  // An empty directory gives a list with nothing in it, while a missing one and a plain file give
  // no list at all. A caller can therefore tell "nothing there" from "could not look".
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, std::vector<std::string>{}) << "not even . and ..";
  EXPECT_FALSE(dos::list_directory(host("MISSING")).has_value());
  EXPECT_FALSE(dos::list_directory(host("P1.NET")).has_value()) << "a file";
  EXPECT_EQ(dos::resolve_directory(""), ".");
  // The length of 4 keeps the leading NUL in the string, where a plain literal would end at it.
  // What stands before the NUL is empty, so the result is the same as for an empty path.
  EXPECT_EQ(dos::resolve_directory(std::string("\0C:\\", 4)), ".") << "the path ends at its NUL";
}

// The processes that left temporary files behind are told by these: this
// one runs, ids that no process has never do, and a child that has ended is
// gone. (A process of another user needs Linux's own ways: posix/.)
TEST(Processes, ThisProcessRunsAndNoProcessHasIdZeroOrBelow) {
  EXPECT_GT(dos::process_id(), 0);
  EXPECT_EQ(dos::process_id(), system_process_id());
  EXPECT_TRUE(dos::process_exists(dos::process_id()));
  // On POSIX, signalling 0 or a negative id addresses whole groups of processes, so a bare probe
  // with kill could succeed for these. They have to be turned down before any such probe.
  for (const int pid : {0, -1, -12345}) EXPECT_FALSE(dos::process_exists(pid)) << pid;
}

TEST(Processes, AProcessThatHasEndedIsGone) {
  // Kept in a variable up to the end of the test: its destructor may give up the hold on the id
  // that the last check uses.
  const EndedChild child;
  ASSERT_GT(child.pid(), 0) << "no child could be started and waited for";
  EXPECT_FALSE(dos::process_exists(child.pid()));
}

TEST_F(FileServices, AFileIsFoundWhateverTheCaseOfItsNameAndKeepsIt) {
  ASSERT_TRUE(fs::create_directory(host("Data")));
  ASSERT_TRUE(fixture::write_file(host("Data/BbsList.Net"), std::string("list")));
  for (const char* spelling : {"DATA\\BBSLIST.NET", "data\\bbslist.net", "Data\\BbsList.Net"}) {
    dos::File file;
    // A mode that creates is used on purpose: a spelling that was not matched would open a new,
    // empty file. The read would then fall short of 4 bytes, and the listing at the end would show
    // a second name.
    ASSERT_TRUE(file.open(prefix() + spelling, dos::OpenMode::read_write_create)) << spelling;
    char bytes[4] = {};
    EXPECT_EQ(file.read(bytes, 4), 4) << spelling;
    EXPECT_EQ(std::string(bytes, 4), "list") << spelling;
    EXPECT_TRUE(dos::file_exists(prefix() + spelling)) << spelling;
    // The first four characters are the directory part of each spelling: "DATA", "data" and
    // "Data".
    EXPECT_TRUE(dos::directory_exists(prefix() + std::string(spelling).substr(0, 4))) << spelling;
  }
  EXPECT_EQ(names(), std::set<std::string>{"Data"});
  EXPECT_EQ(names("Data"), std::set<std::string>{"BbsList.Net"}) << "opened, not created again";
}

TEST_F(FileServices, NamesAreMatchedWithoutRegardToCase) {
  ASSERT_TRUE(fixture::write_file(host("BBSDATA.NET"), std::string("nodes")));
  for (const char* name : {"BBSDATA.NET", "bbsdata.net", "BbsData.Net"}) {
    dos::File file;
    EXPECT_TRUE(file.open(prefix() + name, dos::OpenMode::read_write)) << name;
    // Five bytes are the "nodes" written above, which shows that the existing file was opened and
    // not an empty one.
    EXPECT_EQ(file.length(), 5) << name;
    EXPECT_TRUE(dos::file_exists(prefix() + name)) << name;
  }
  // Opened for creation, the existing file keeps its name.
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "bbsdata.net", dos::OpenMode::read_write_create));
  EXPECT_EQ(file.length(), 5);
  EXPECT_EQ(names(), std::set<std::string>{"BBSDATA.NET"});
}

TEST_F(FilesInTheWorkingDirectory, EveryComponentOfARelativePathMatchesWithoutRegardToCase) {
  const fs::path want = fs::path("Data") / "SUB" / "Config.KEL";
  // The fourth spelling uses forward slashes, which separate components just as backslashes do.
  // The last has a leading ".\" and a doubled backslash, and neither may count as a component of
  // its own.
  for (const char* spelling :
       {"DATA\\SUB\\CONFIG.KEL", "data\\sub\\config.kel", "Data\\SUB\\Config.KEL",
        "dAtA/Sub/cOnFiG.kEl", ".\\DATA\\\\SUB\\CONFIG.KEL"}) {
    const auto host_path = dos::resolve_path(spelling);
    ASSERT_TRUE(host_path) << spelling;
    // Compares the files and not the texts, because the resolved path may be spelled differently
    // and still lead to the same file.
    EXPECT_TRUE(fs::equivalent(*host_path, want)) << spelling << " -> " << *host_path;
    dos::File file;
    ASSERT_TRUE(file.open(spelling, dos::OpenMode::read_only)) << spelling;
    char buffer[16] = {};
    // The file's 8 bytes fill half of a zeroed buffer of 16, so the string built from it below
    // ends where the file did.
    EXPECT_EQ(file.read(buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(buffer), "settings");
  }
}

TEST_F(FilesInTheWorkingDirectory, AnAbsolutePrefixMatchesWithoutRegardToCaseToo) {
  dos::File file;
  // On Windows this path has backslashes from the prefix and forward slashes from the rest, and
  // has to resolve all the same.
  ASSERT_TRUE(file.open(prefix() + "DATA/sub/CONFIG.KEL", dos::OpenMode::read_only));
  EXPECT_EQ(file.length(), 8);
}

TEST_F(FilesInTheWorkingDirectory, MissingDirectoriesAreNotCreated) {
  dos::File file;
  // The create modes make the file and nothing above it. A missing directory makes the open fail,
  // and the listing shows that nothing was left behind.
  EXPECT_FALSE(file.open("NOWHERE\\P2.NET", dos::OpenMode::read_write_create));
  EXPECT_EQ(names(), std::set<std::string>{"Data"});
}

TEST_F(FilesInTheWorkingDirectory, ANulEndsThePathAndAnEmptyPathIsNone) {
  // 27 is 19 characters of path, the NUL and 7 of "garbage". The count is given so that the string
  // really carries what follows the NUL, and the file is found because that part is ignored.
  EXPECT_TRUE(dos::file_exists(std::string("DATA\\SUB\\CONFIG.KEL\0garbage", 27)));
  EXPECT_FALSE(dos::resolve_path(""));
  // With a NUL in front the path counts as empty and gives no result, whereas resolve_directory
  // turns the same text into ".".
  EXPECT_FALSE(dos::resolve_path(std::string("\0C:\\", 4)));
}

// Every mode that creates gives a file created where none of that name stands
// (in any case) a lower-case name.
TEST_F(FileServices, ANewFileGetsItsNameInLowerCase) {
  for (const auto mode : {dos::OpenMode::read_write_create, dos::OpenMode::create_truncate,
                          dos::OpenMode::create_exclusive, dos::OpenMode::append_create}) {
    const int number = static_cast<int>(mode);
    dos::File file;
    ASSERT_TRUE(file.open(prefix() + "P2.NET", mode)) << number;
    EXPECT_EQ(file.write("pk", 2), 2) << number;
    // Closed before the content is read back and the file removed, so that neither step depends on
    // what may be done with an open file.
    file.close();
    EXPECT_EQ(names(), std::set<std::string>{"p2.net"}) << number;
    EXPECT_EQ(content("p2.net"), "pk") << number;
    // Each mode has to start with no such file: otherwise create_exclusive would be refused, and
    // the other modes would open the file left by the pass before.
    ASSERT_TRUE(dos::remove_file(prefix() + "p2.net")) << number;
  }
}

TEST_F(FilesInTheWorkingDirectory, OpenModesCreateAndTruncateAsNamed) {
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
    // Clears what the previous pass created. Its File objects went out of scope at the end of that
    // pass, so the file is closed by now; on the first pass there is nothing to remove, which is
    // no error here.
    fs::remove(host("new.dat"));
    dos::File missing;
    EXPECT_EQ(missing.open("NEW.DAT", c.mode), c.opens_missing) << mode;
    EXPECT_EQ(fs::exists(host("new.dat")), c.opens_missing) << mode;

    // Written afresh on each pass, because create_truncate leaves it with 0 bytes. For
    // create_exclusive the expected length is 8, as a refused open must not have emptied the file
    // either.
    ASSERT_TRUE(fixture::write_file(host("OLD.DAT"), std::string("12345678")));
    dos::File existing;
    EXPECT_EQ(existing.open("old.dat", c.mode), c.opens_existing) << mode;
    EXPECT_EQ(static_cast<long>(fs::file_size(host("OLD.DAT"))), c.length_after_open) << mode;
  }
}

TEST_F(FileServices, CreatedFilesAreReadableAndWritable) {
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "NEW.DAT", dos::OpenMode::read_write_create));
  // Only the owner's bits are looked at, since those of the group and of others vary with the
  // umask on POSIX systems.
  const fs::perms perms = fs::status(host("new.dat")).permissions();
  EXPECT_NE(perms & fs::perms::owner_read, fs::perms::none);
  EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
}

TEST_F(FileServices, AppendedWritesGoAtTheEndWhateverOthersWroteMeanwhile) {
  ASSERT_TRUE(fixture::write_file(host("KEL.LOG"), std::string("old\n")));
  dos::File first;
  dos::File second;
  ASSERT_TRUE(first.open(prefix() + "kel.log", dos::OpenMode::append_create));
  ASSERT_TRUE(second.open(prefix() + "KEL.LOG", dos::OpenMode::append_create));
  EXPECT_EQ(first.write("one\n", 4), 4);
  EXPECT_EQ(second.write("two\n", 4), 4);
  // The first file's own writing ended at byte 8 (4 of "old\n" and 4 of "one\n"), but the second
  // has since written up to byte 12. A write at the remembered position would destroy "two\n", so
  // the end has to be found again at each write.
  EXPECT_EQ(first.write("three\n", 6), 6);
  EXPECT_EQ(content("KEL.LOG"), "old\none\ntwo\nthree\n");
  EXPECT_EQ(names(), std::set<std::string>{"KEL.LOG"})
      << "the file in another case is the one appended to";
}

TEST_F(FileServices, ExclusiveCreationRefusesAnyEntryAtTheName) {
  ASSERT_TRUE(fixture::write_file(host("SUBS.LST"), std::string("kept")));
  dos::File file;
  // The entry on disk is SUBS.LST: exclusive creation has to look for the name in any case, or
  // Linux would let a second file stand beside it.
  EXPECT_FALSE(file.open(prefix() + "subs.lst", dos::OpenMode::create_exclusive));
  EXPECT_EQ(content("SUBS.LST"), "kept");
  ASSERT_TRUE(fs::create_directory(host("ERROR.TXT")));
  EXPECT_FALSE(file.open(prefix() + "ERROR.TXT", dos::OpenMode::create_exclusive));
  // The same object is used after two refused opens, so a failed open must leave it fit for
  // another try. The new file gets its lower-case name in this mode too.
  EXPECT_TRUE(file.open(prefix() + "BBSLIST.NET", dos::OpenMode::create_exclusive));
  EXPECT_EQ(names(), (std::set<std::string>{"ERROR.TXT", "SUBS.LST", "bbslist.net"}));
}

// A link to a file that does not exist yet and one to a file that does: the
// creation refuses both and leaves the targets as they were.
TEST_F(FileServices, ExclusiveCreationNeverFollowsASymbolicLink) {
  // The targets lie in a directory of their own, so the creation could reach them only through the
  // links.
  fixture::TempDir elsewhere;
  const std::string precious = elsewhere.path() + "/precious";
  const std::string missing = elsewhere.path() + "/missing";
  ASSERT_TRUE(fixture::write_file(precious, std::string("not to be touched")));
  // Some systems let only privileged users make links. The test is then skipped, because nothing
  // about the services has been shown either way.
  if (!test_host::make_symbolic_link(precious, host("subs.lst")) ||
      !test_host::make_symbolic_link(missing, host("link.dat")))
    GTEST_SKIP() << "symbolic links cannot be made here";
  dos::File file;
  EXPECT_FALSE(file.open(prefix() + "SUBS.LST", dos::OpenMode::create_exclusive));
  EXPECT_EQ(fixture::read_file(precious), "not to be touched");
  EXPECT_FALSE(file.open(prefix() + "LINK.DAT", dos::OpenMode::create_exclusive));
  // An open that followed the dangling link would create its target, so the absence of the target
  // is checked as well as the refusal.
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(FileServices, DirectoriesAreNotFiles) {
  ASSERT_TRUE(fs::create_directories(host("DATA/SUB")));
  dos::File file;
  // POSIX lets a directory be opened for reading, so refusing it takes a check of what was opened
  // and not just a successful open.
  EXPECT_FALSE(file.open(prefix() + "DATA", dos::OpenMode::read_only));
  // On a system that tells cases apart, a file "data" could be created next to the directory
  // "DATA". The listing at the end would show it.
  EXPECT_FALSE(file.open(prefix() + "data", dos::OpenMode::read_write_create));
  EXPECT_FALSE(dos::file_exists(prefix() + "DATA"));
  EXPECT_FALSE(dos::remove_file(prefix() + "DATA\\SUB"));
  EXPECT_TRUE(fs::is_directory(host("DATA/SUB")));
  EXPECT_FALSE(file.open(prefix() + "MISSING.DAT", dos::OpenMode::read_only));
  EXPECT_FALSE(file.open(prefix() + "MISSING.DAT", dos::OpenMode::read_write));
  EXPECT_EQ(names(), std::set<std::string>{"DATA"});
}

// Hidden as each system hides a file: a name beginning with a dot on Linux,
// the hidden attribute on Windows.
TEST_F(FileServices, HiddenFilesExistAreEmptiedAndRemovedLikeAnyOther) {
  const std::string name = make_hidden_file(dir_.path(), "old subs");
  ASSERT_FALSE(name.empty());
  EXPECT_TRUE(dos::file_exists(prefix() + upper(name))) << "hidden files count";
  {
    dos::File file;
    // Windows refuses CREATE_ALWAYS on a hidden file unless the hidden attribute is given with it,
    // so emptying such a file is a case of its own there.
    ASSERT_TRUE(file.open(prefix() + upper(name), dos::OpenMode::create_truncate));
    EXPECT_EQ(file.length(), 0);
  }
  EXPECT_EQ(names(), std::set<std::string>{name}) << "the hidden file itself was emptied";
  // Removed by the lower-case spelling after being opened by the upper-case one, and gone
  // afterwards under both.
  EXPECT_TRUE(dos::remove_file(prefix() + fixture::lower(name)));
  EXPECT_EQ(names(), std::set<std::string>{});
  EXPECT_FALSE(dos::file_exists(prefix() + upper(name)));
  EXPECT_FALSE(dos::remove_file(prefix() + upper(name)));
}

TEST_F(FileServices, SeekTellLengthAndTruncateKeepThePosition) {
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "REC.DAT", dos::OpenMode::create_truncate));
  EXPECT_EQ(file.write("0123456789", 10), 10);
  EXPECT_EQ(file.length(), 10);
  // Three back from the end of 10 bytes is 7, so the read that asks for 8 gets the 3 bytes "789",
  // and the next one, at the end, gets 0.
  EXPECT_EQ(file.seek(-3, dos::Origin::end), 7);
  char buffer[8] = {};
  EXPECT_EQ(file.read(buffer, 8), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(file.read(buffer, 8), 0);
  // Without an origin the offset counts from the start: the position was 10 and is now 2. Three on
  // from there gives 5.
  EXPECT_EQ(file.seek(2), 2);
  EXPECT_EQ(file.seek(3, dos::Origin::current), 5);
  EXPECT_EQ(file.tell(), 5);
  // Cuts the file to 4 bytes while the position is 5, so the position now lies past the end and
  // must not be pulled back to it. From 1, the next read finds the 3 bytes "123".
  EXPECT_TRUE(file.truncate(4));
  EXPECT_EQ(file.tell(), 5) << "the position stays where it was";
  EXPECT_EQ(file.length(), 4);
  EXPECT_EQ(file.seek(1), 1);
  EXPECT_EQ(file.read(buffer, 8), 3);
  EXPECT_EQ(std::string(buffer, 3), "123");
  // Negative lengths and positions are refused with a result of their own instead of being brought
  // up to 0.
  EXPECT_FALSE(file.truncate(-1));
  EXPECT_EQ(file.seek(-1), -1);
  file.close();
  EXPECT_FALSE(file.is_open());
  // A closed file answers -1, which differs from the 0 that a read at the end of an open file
  // gives.
  EXPECT_EQ(file.read(buffer, 1), -1);
  EXPECT_EQ(file.write("x", 1), -1);
}

TEST_F(FileServices, PositionedReadsLeaveThePositionForTheNextWrite) {
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "P9.NET", dos::OpenMode::create_truncate));
  ASSERT_EQ(file.write("0123456789", 10), 10);
  // The mark for the rest of the test: whatever the positioned reads do, the position must still
  // be 1 when the write comes.
  EXPECT_EQ(file.seek(1), 1);
  char bytes[8] = {};
  // Eight bytes are asked for at 6, and 10 - 6 = 4 are there. On Windows a read at a given offset
  // also moves the file pointer of an ordinary handle, so keeping the position takes extra work
  // there.
  EXPECT_EQ(file.read_at(6, bytes, 8), 4) << "as far as the file reaches";
  EXPECT_EQ(std::string(bytes, 4), "6789");
  EXPECT_EQ(file.read_at(0, bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 3), "012");
  // An offset past the end is no error and reads 0 bytes, while a negative offset gives -1.
  EXPECT_EQ(file.read_at(12, bytes, 2), 0);
  EXPECT_EQ(file.read_at(-1, bytes, 2), -1);
  EXPECT_EQ(file.tell(), 1);
  // Lands on bytes 1 and 2, turning "0123456789" into "0ab3456789".
  EXPECT_EQ(file.write("ab", 2), 2);
  file.close();
  EXPECT_EQ(content("p9.net"), "0ab3456789");
  EXPECT_EQ(file.read_at(0, bytes, 1), -1) << "closed";
}

TEST_F(FileServices, MovingAFileHandsOverItsHandle) {
  ASSERT_TRUE(fixture::write_file(host("CONFIG.KEL"), std::string("settings")));
  dos::File first;
  ASSERT_TRUE(first.open(prefix() + "CONFIG.KEL", dos::OpenMode::read_only));
  dos::File second(std::move(first));
  // Looking at an object after it was moved from is intended here: it has to count as closed, so
  // that only one object ever closes the handle. Move construction and move assignment are both
  // tried.
  EXPECT_FALSE(first.is_open());
  EXPECT_EQ(second.length(), 8);
  dos::File third;
  third = std::move(second);
  EXPECT_FALSE(second.is_open());
  EXPECT_EQ(third.length(), 8);
}

TEST_F(FileServices, IdentityIsTheSameUntilTheFileChanges) {
  ASSERT_TRUE(fixture::write_file(host("bbsdata.net"), std::string("first")));
  // Opens the file anew at each call and closes it on return, so the identities compared come from
  // separate handles.
  const auto identity_now = [this] {
    dos::File file;
    return file.open(prefix() + "BBSDATA.NET", dos::OpenMode::read_only) ? file.identity()
                                                                         : std::nullopt;
  };
  const auto before = identity_now();
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->size, 5);
  EXPECT_EQ(identity_now(), before) << "nothing changed";

  {
    dos::File file;
    ASSERT_TRUE(file.open(prefix() + "BBSDATA.NET", dos::OpenMode::append_create));
    ASSERT_EQ(file.write("+", 1), 1);
    // Taken from the open handle after the write, so it has to show the 5 + 1 = 6 bytes there are
    // now and not a value kept from the opening.
    const auto open_identity = file.identity();
    ASSERT_TRUE(open_identity.has_value());
    EXPECT_EQ(open_identity->size, 6) << "of the open file, as it is now";
  }
  const auto grown = identity_now();
  ASSERT_TRUE(grown.has_value());
  EXPECT_NE(grown, before);
  EXPECT_EQ(grown->inode, before->inode) << "the same file";
  EXPECT_EQ(grown->device, before->device);

  // Six bytes, as many as the grown file has, so the size cannot tell the two apart. Both files
  // exist side by side until the replacement, so they cannot share an inode number.
  ASSERT_TRUE(fixture::write_file(host("new.net"), std::string("other!")));
  ASSERT_TRUE(dos::replace_file(host("new.net"), host("bbsdata.net")));
  const auto replaced = identity_now();
  ASSERT_TRUE(replaced.has_value());
  EXPECT_NE(replaced->inode, grown->inode) << "another file of the same size";
  EXPECT_EQ(replaced->device, grown->device);
  EXPECT_EQ(content("bbsdata.net"), "other!");

  dos::File closed;
  EXPECT_FALSE(closed.identity().has_value());
}

// The same size, the same file, and the time of the last write put back as
// it was: the change time tells. The modification time counts from 1970, as
// the system clock does.
TEST_F(FileServices, IdentityChangesWithARewriteThatKeepsSizeAndModificationTime) {
  const std::string path = host("BBSDATA.NET");
  ASSERT_TRUE(fixture::write_file(path, std::string("first")));
  const auto identity_now = [this] {
    dos::File file;
    return file.open(prefix() + "bbsdata.net", dos::OpenMode::read_only) ? file.identity()
                                                                         : std::nullopt;
  };
  const auto before = identity_now();
  ASSERT_TRUE(before.has_value());
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // The allowance is 60 seconds in nanoseconds. Windows file times count from 1601, so a value not
  // converted to 1970 would be off by centuries.
  EXPECT_LT(std::abs(now - before->modified_ns), int64_t{60'000'000'000});

  ModifiedTime written{};
  // The file has to be closed here, which it is, as identity_now closes it before returning. The
  // time is taken before the rewrite so that it can be put back afterwards.
  ASSERT_TRUE(read_modified_time(path, written));
  // File times advance in steps of some milliseconds on common systems. Without the pause the
  // rewrite could fall in the same step as the first write and leave the change time equal.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fixture::write_file(path, std::string("other")));
  ASSERT_TRUE(put_modified_time(path, written));
  const auto rewritten = identity_now();
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_EQ(rewritten->size, before->size);
  // Shows that putting the time back worked: size and modification time are now equal, so the
  // difference found next has to come from something else.
  EXPECT_EQ(rewritten->modified_ns, before->modified_ns);
  EXPECT_NE(rewritten, before);
}

TEST_F(FileServices, SameFileIsTheOpenFileItselfNotWhatNowStandsAtItsPath) {
  ASSERT_TRUE(fixture::write_file(host("SUBS.LST"), std::string("s")));
  ASSERT_TRUE(fixture::write_file(host("OTHER.LST"), std::string("o")));
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "SUBS.LST", dos::OpenMode::read_only));
  EXPECT_TRUE(dos::is_same_file(file, prefix() + "subs.lst"));
  EXPECT_FALSE(dos::is_same_file(file, prefix() + "OTHER.LST"));
  EXPECT_FALSE(dos::is_same_file(file, prefix() + "NONE.LST"));
  // A File that was never opened is the same as nothing, even when the path names an existing
  // file.
  EXPECT_FALSE(dos::is_same_file(dos::File{}, prefix() + "SUBS.LST"));
  // The open file moved away and another put at its name, which both
  // systems allow of a file that is open.
  fs::rename(host("SUBS.LST"), host("OLD.LST"));
  // The new file has the old one's name and size, so a comparison by either would wrongly call
  // them the same.
  ASSERT_TRUE(fixture::write_file(host("SUBS.LST"), std::string("n")));
  EXPECT_FALSE(dos::is_same_file(file, prefix() + "SUBS.LST")) << "another file at its name";
  EXPECT_TRUE(dos::is_same_file(file, prefix() + "OLD.LST"));
}

TEST_F(FileServices, SameFileDoesNotFollowASymbolicLink) {
  ASSERT_TRUE(fixture::write_file(host("SUBS.LST"), std::string("s")));
  if (!test_host::make_symbolic_link(host("SUBS.LST"), host("link.lst")))
    GTEST_SKIP() << "symbolic links cannot be made here";
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "SUBS.LST", dos::OpenMode::read_only));
  EXPECT_TRUE(dos::is_same_file(file, prefix() + "subs.lst"));
  // The link leads to the very file that is open, so a check that followed it would answer true.
  // The entry at the name itself is what counts.
  EXPECT_FALSE(dos::is_same_file(file, prefix() + "LINK.LST"));
}

TEST_F(FileServices, AnOpenFileCanBeRemoved) {
  ASSERT_TRUE(fixture::write_file(host("A1B2C3D4.0"), std::string("message")));
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "a1b2c3d4.0", dos::OpenMode::read_only));
  // Windows allows this only if the file was opened with delete sharing, and the name may then
  // linger until the last handle is closed. That is why its absence is checked after the close.
  EXPECT_TRUE(dos::remove_file(prefix() + "A1B2C3D4.0"));
  file.close();
  EXPECT_FALSE(dos::file_exists(prefix() + "A1B2C3D4.0"));
  EXPECT_FALSE(dos::remove_file(prefix() + "A1B2C3D4.0"));
}

TEST_F(FileServices, HostFilesAreCreatedWrittenDownAndRemovedByTheirHostPath) {
  const std::string path = host("kel-1234.tmp");
  dos::File file;
  // open_host takes the path as it stands, so host_path() gives back the same text.
  ASSERT_TRUE(file.open_host(path, dos::OpenMode::create_exclusive));
  EXPECT_EQ(file.host_path(), path);
  EXPECT_EQ(file.write("pk", 2), 2);
  EXPECT_TRUE(file.sync());
  file.close();
  EXPECT_FALSE(file.sync()) << "closed";
  EXPECT_FALSE(file.open_host(path, dos::OpenMode::create_exclusive));
  ASSERT_TRUE(file.open_host(path, dos::OpenMode::read_only));
  // Windows refuses to flush a handle without write access, but for a file opened to read this
  // still has to count as success.
  EXPECT_TRUE(file.sync()) << "nothing to put down";
  file.close();
  EXPECT_EQ(content("kel-1234.tmp"), "pk");
  EXPECT_TRUE(dos::remove_host_file(path));
  EXPECT_FALSE(dos::remove_host_file(path));
  EXPECT_FALSE(file.open_host(dir_.path(), dos::OpenMode::read_only)) << "a directory";
}

TEST_F(FileServices, WriteHookFailsOrShortensWritesAndSeesTheHostPath) {
  std::string seen_path;
  std::size_t seen_count = 0;
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "P2.NET", dos::OpenMode::create_truncate));
  // The hook's answer limits the write: 8 bytes are cut to 4, and 2 bytes fail with -1. It is
  // given the full count asked for and not the shortened one.
  dos::set_write_hook([&](const std::string& path, std::size_t count) -> long {
    seen_path = path;
    seen_count = count;
    return count > 4 ? 4 : -1;
  });
  EXPECT_EQ(file.write("abcdefgh", 8), 4);
  EXPECT_EQ(seen_path, file.host_path());
  EXPECT_EQ(seen_count, 8u);
  EXPECT_EQ(file.write("xy", 2), -1);
  dos::set_write_hook(nullptr);
  // Goes to offset 4, directly after "abcd": the shortened write moved the position by the bytes
  // it wrote, and the failed one did not move it.
  EXPECT_EQ(file.write("Z", 1), 1);
  file.close();
  EXPECT_EQ(content("p2.net"), "abcdZ");
}

TEST_F(FileServices, ReplaceFileReplacesTheTargetWholeAndFailsWithoutASource) {
  const std::string from = host("new.tmp");
  const std::string to = host("Config.KEL");
  // Deliberately longer than the new text, 20 bytes against 12: copying over it in place would
  // leave the tail of the old settings behind.
  ASSERT_TRUE(fixture::write_file(to, std::string("old settings, longer")));
  ASSERT_TRUE(fixture::write_file(from, std::string("new settings")));
  EXPECT_TRUE(dos::replace_file(from, to));
  EXPECT_EQ(content("Config.KEL"), "new settings");
  EXPECT_EQ(names(), std::set<std::string>{"Config.KEL"});
  // The source was used up by the first call, so this one has none. A failure must leave the
  // target as it is, and not remove it first.
  EXPECT_FALSE(dos::replace_file(from, to));
  EXPECT_EQ(content("Config.KEL"), "new settings");
}

// The observer sees what reached the file system, in program order, with a
// write's place and bytes; what failed is not seen.
TEST_F(FileServices, FileObserverSeesEachOperationThatSucceeded) {
  std::vector<std::string> seen;
  // Turns each operation into one line of text, so that kind, order and details are compared at
  // once. Only file names are used, as the directory differs from run to run.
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
        // Both kinds carry a source and a target, so they share the text and differ in the first
        // word. Which one is reported depends on the call made, not on whether a target existed.
        seen.push_back(
            std::string(op.kind == dos::FileOperation::Kind::rename ? "rename " : "replace ") +
            name + " " + fs::path(op.to).filename().string());
        break;
      case dos::FileOperation::Kind::remove:
        seen.push_back("remove " + name);
        break;
    }
  });
  const std::string dir = dir_.path();
  {
    dos::File file;
    ASSERT_TRUE(file.open_host(dir + "/a.tmp", dos::OpenMode::create_exclusive));
    EXPECT_EQ(file.write("abc", 3), 3);
    EXPECT_EQ(file.write("de", 2), 2);
    EXPECT_TRUE(file.truncate(4));
    EXPECT_TRUE(file.sync());
  }
  // With every write refused, the next block must add nothing to the list: neither the failed
  // write nor the opening of a file that already exists.
  dos::set_write_hook([](const std::string&, std::size_t) -> long { return -1; });
  {
    dos::File file;
    ASSERT_TRUE(file.open_host(dir + "/a.tmp", dos::OpenMode::read_write));
    EXPECT_EQ(file.write("x", 1), -1);
  }
  dos::set_write_hook(nullptr);
  EXPECT_EQ(dos::rename_no_replace(dir + "/a.tmp", dir + "/b.net"), dos::RenameResult::renamed);
  // Written by the fixture and not through the services, so no "create c.tmp" is expected in the
  // list.
  ASSERT_TRUE(fixture::write_file(dir + "/c.tmp", std::string("c")));
  EXPECT_TRUE(dos::replace_file(dir + "/c.tmp", dir + "/b.net"));
  EXPECT_TRUE(dos::remove_host_file(dir + "/b.net"));
  EXPECT_FALSE(dos::remove_host_file(dir + "/b.net"));
  // The second write is reported at offset 3, where the first, "abc", ended. The second removal of
  // b.net fails and so has no line.
  const std::vector<std::string> expected = {
      "create a.tmp", "write a.tmp 0 abc",  "write a.tmp 3 de",    "truncate a.tmp 4",
      "sync a.tmp",   "rename a.tmp b.net", "replace c.tmp b.net", "remove b.net"};
  EXPECT_EQ(seen, expected);
}

TEST(HostPaths, TheDirectoryOfAPathIsWhatComesBeforeItsLastSeparator) {
  // Both kinds of separator count on every system, and the last of either decides. A name without
  // one lies in ".", and a file directly under the root keeps "/" rather than an empty text.
  const struct {
    const char* path;
    const char* directory;
  } cases[] = {
      {"/srv/bbs/p2.net", "/srv/bbs"},
      {"data/p2.net", "data"},
      {"p2.net", "."},
      {"/p2.net", "/"},
      {"C:\\BBS\\P2.NET", "C:\\BBS"},
      {"C:/BBS\\net/P2.NET", "C:/BBS\\net"},
      {"data/", "data"},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::host_directory(c.path), c.directory) << c.path;
}

TEST_F(FileServices, TemporaryFilesBesideAFileAreNamedForThisProcess) {
  const std::string own = "kel-repair-" + std::to_string(dos::process_id()) + ".tmp";
  EXPECT_EQ(dos::temp_path_beside(host("p2.net"), "kel-repair"), dir_.path() + "/" + own);
  // A bare name has "." as its directory, so the result begins with "./" and still lies beside the
  // file.
  EXPECT_EQ(dos::temp_path_beside("p2.net", "kel-repair"), "./" + own);
}

// Only what a process that no longer runs left under the stem goes: not this
// process's own, not a running process's, not other names.
TEST_F(FileServices, TemporaryFilesLeftByEndedProcessesAreRemoved) {
  // Has to live to the end of the test, since the file names below and the removal depend on its
  // id belonging to no running process.
  const EndedChild child;
  ASSERT_GT(child.pid(), 0) << "no child could be started and waited for";
  const std::string ended = std::to_string(child.pid());
  const int other = test_host::other_running_process_id();
  ASSERT_GT(other, 0);
  // Each name here misses the pattern in one way: the process still runs, the id is 0, has a
  // letter in it or is absent, the stem is another, or something follows ".tmp". An id of 0 is no
  // running process either, so it has to be ruled out as an id.
  const std::set<std::string> kept = {
      "kel-repair-" + std::to_string(dos::process_id()) + ".tmp",
      "kel-repair-" + std::to_string(other) + ".tmp",
      "kel-repair-0.tmp",
      "kel-repair-12x.tmp",
      "kel-repair-.tmp",
      "kel-other-" + ended + ".tmp",
      "kel-repair-" + ended + ".tmp.bak",
      "p2.net",
  };
  for (const std::string& name : kept) ASSERT_TRUE(fixture::write_file(host(name), name));
  ASSERT_TRUE(fixture::write_file(host("kel-repair-" + ended + ".tmp"), std::string("left")));
  // Upper case, to show that leftovers are matched in any case, with a 9 put before the id to make
  // another one: 4321 would give 94321.
  ASSERT_TRUE(fixture::write_file(host("KEL-REPAIR-9" + ended + ".TMP"), std::string("left")));
  // A condition of the test and not of the service: if that id were in use, the file would rightly
  // stay and the last check would fail for no fault.
  ASSERT_FALSE(dos::process_exists(std::stoi("9" + ended))) << "a process runs under that id";
  dos::remove_left_temp_files(dir_.path(), "kel-repair");
  // Equality checks both directions at once: the two leftovers are gone, and none of the names to
  // be kept went with them.
  EXPECT_EQ(names(), kept);
}

}  // namespace
