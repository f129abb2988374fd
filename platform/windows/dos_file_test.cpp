// DOS paths and files on Windows, what the contract suite does not cover:
// paths as they stand, names without regard to case, exclusive creation, the
// write hook, identities, renames and processes.
#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "testing/bbs_fixture.h"

namespace {

namespace fs = std::filesystem;

// Exercises the DOS file services on real files in a temporary directory. The tests usually place
// a file by its host path, reach it through a backslashed DOS path, often in another letter case,
// and then check the results, the directory or the contents. Where a state cannot be reached
// through the services, such as a hidden file or a last write time put back, they call the Windows
// API directly. The write hook is shared by the whole process, so it must be cleared before the
// next test. Process ids are tested outside the fixture, with a real child process.
class WindowsFiles : public testing::Test {
 protected:
  // Runs even when a failed ASSERT leaves the test early; a hook left behind would still refer to
  // that test's local variables.
  void TearDown() override { dos::set_write_hook(nullptr); }

  // The directory as a DOS prefix with backslashes: "C:\...\kel-test-x\".
  std::string prefix() const {
    // Ends in a separator, so a name can be appended directly. With the slashes turned round,
    // opening by this prefix also exercises the conversion back to forward slashes.
    std::string text = dir_.path() + "\\";
    for (char& c : text) c = c == '/' ? '\\' : c;
    return text;
  }
  // The names in the case the disk holds. The set compares with regard to case, so finding
  // "new.log" proves that the name was created in lower case.
  std::set<std::string> names() const {
    std::set<std::string> result;
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      result.insert(entry.path().filename().string());
    return result;
  }
  // A file that cannot be read yields "<missing>", so a comparison fails with a readable message.
  std::string content(const std::string& name) const {
    return fixture::read_file(dir_.path() + "/" + name).value_or("<missing>");
  }

  fixture::TempDir dir_;
};

TEST_F(WindowsFiles, ADrivePathIsUsedAsItStandsWithoutAnyMapping) {
  ::SetEnvironmentVariableA("KEL_DRIVE_C", nullptr);
  // A network path such as \\server\share would have no drive letter for this test to be about.
  ASSERT_EQ(prefix().substr(1, 2), ":\\") << "the temporary directory is on a drive";
  ASSERT_TRUE(fixture::write_file(dir_.path() + "/CONFIG.DAT", std::string("bbs")));
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "CONFIG.DAT", dos::OpenMode::read_only));
  char bytes[3];
  EXPECT_EQ(file.read(bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 3), "bbs");
  // Neither path has to exist: when nothing is to be created only the separators change, and the
  // upper case stays.
  EXPECT_EQ(dos::resolve_path("C:\\WWIV\\DATA\\CONFIG.KEL"), "C:/WWIV/DATA/CONFIG.KEL");
  EXPECT_EQ(dos::resolve_path("DATA\\USER.LST"), "DATA/USER.LST");
}

TEST_F(WindowsFiles, PathsEndAtTheirFirstNulAndAnEmptyPathIsNone) {
  // The length of 12 takes the NUL and "junk" into the string; without it the constructor would
  // stop at the NUL itself. The first 7 characters remain as the path.
  EXPECT_EQ(dos::resolve_path(std::string("C:\\BBS\\\0junk", 12)), "C:/BBS/");
  EXPECT_FALSE(dos::resolve_path(""));
  // The NUL comes first, so nothing is left before it and the path counts as empty.
  EXPECT_FALSE(dos::resolve_path(std::string("\0C:\\", 4)));
}

TEST_F(WindowsFiles, CreateTruncateEmptiesAHiddenFileToo) {
  const std::string path = dir_.path() + "/SUBS.INF";
  ASSERT_TRUE(fixture::write_file(path, std::string("old subs")));
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(dos::file_exists(prefix() + "subs.inf")) << "hidden files count";
  dos::File file;
  // The existing file is opened and cut to 0 bytes through its handle, so the 8 bytes of "old
  // subs" go although the file is hidden.
  ASSERT_TRUE(file.open(prefix() + "SUBS.INF", dos::OpenMode::create_truncate));
  EXPECT_EQ(file.length(), 0);
}

TEST_F(WindowsFiles, ExclusiveCreationRefusesAnyEntryAtTheName) {
  ASSERT_TRUE(fixture::write_file(dir_.path() + "/SUBS.LST", std::string("kept")));
  dos::File file;
  EXPECT_FALSE(file.open(prefix() + "subs.lst", dos::OpenMode::create_exclusive));
  EXPECT_EQ(content("SUBS.LST"), "kept");
  ASSERT_TRUE(fs::create_directory(dir_.path() + "/ERROR.TXT"));
  // A directory holds the name just as a file does.
  EXPECT_FALSE(file.open(prefix() + "ERROR.TXT", dos::OpenMode::create_exclusive));
  // The same File can be tried again after a refusal, since opening starts by closing whatever it
  // held. No entry has this name, so it is created in lower case.
  EXPECT_TRUE(file.open(prefix() + "BBSLIST.NET", dos::OpenMode::create_exclusive));
  EXPECT_TRUE(names().count("bbslist.net"));
}

TEST_F(WindowsFiles, AppendedWritesGoAtTheEndWhateverOthersWroteMeanwhile) {
  ASSERT_TRUE(fixture::write_file(dir_.path() + "/KEL.LOG", std::string("old\n")));
  dos::File first;
  dos::File second;
  ASSERT_TRUE(first.open(prefix() + "kel.log", dos::OpenMode::append_create));
  ASSERT_TRUE(second.open(prefix() + "KEL.LOG", dos::OpenMode::append_create));
  EXPECT_EQ(first.write("one\n", 4), 4);
  EXPECT_EQ(second.write("two\n", 4), 4);
  // The first handle's own last write ended at offset 8, but the second has since written up to
  // 12. Append access puts "three" at 12, where a remembered position would have overwritten
  // "two".
  EXPECT_EQ(first.write("three\n", 6), 6);
  EXPECT_EQ(content("KEL.LOG"), "old\none\ntwo\nthree\n");
  ASSERT_TRUE(first.open(prefix() + "NEW.LOG", dos::OpenMode::append_create));
  EXPECT_TRUE(names().count("new.log"));
}

TEST_F(WindowsFiles, ExclusiveCreationNeverFollowsASymbolicLink) {
  fixture::TempDir elsewhere;
  const std::string target = elsewhere.path() + "/precious";
  ASSERT_TRUE(fixture::write_file(target, std::string("not to be touched")));
  std::error_code error;
  fs::create_symlink(target, dir_.path() + "/subs.lst", error);
  // Windows may refuse to make symbolic links without a privilege or developer mode, which says
  // nothing about the code under test.
  if (error) GTEST_SKIP() << "symbolic links cannot be made here: " << error.message();
  dos::File file;
  // The link itself occupies the name, so CREATE_NEW fails without its target being opened.
  EXPECT_FALSE(file.open(prefix() + "SUBS.LST", dos::OpenMode::create_exclusive));
  EXPECT_EQ(fixture::read_file(target), "not to be touched");
}

TEST_F(WindowsFiles, DirectoriesAndDevicesAreNoFiles) {
  ASSERT_TRUE(fs::create_directory(dir_.path() + "/DATA"));
  dos::File file;
  EXPECT_FALSE(file.open(prefix() + "DATA", dos::OpenMode::read_only));
  EXPECT_FALSE(dos::file_exists(prefix() + "DATA"));
  // NUL can be opened, but its handle is not of the disk type, so open_host closes it again and
  // reports failure.
  EXPECT_FALSE(file.open("NUL", dos::OpenMode::read_write));
  EXPECT_FALSE(file.open(prefix() + "MISSING.DAT", dos::OpenMode::read_only));
  // Read-write without create opens existing files only, so a missing one is not made.
  EXPECT_FALSE(file.open(prefix() + "MISSING.DAT", dos::OpenMode::read_write));
}

TEST_F(WindowsFiles, SeekLengthAndTruncateKeepThePosition) {
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "P4.NET", dos::OpenMode::create_truncate));
  ASSERT_EQ(file.write("0123456789", 10), 10);
  EXPECT_EQ(file.length(), 10);
  EXPECT_EQ(file.seek(-3, dos::Origin::end), 7);
  // Cutting moves the file position to 4 to set the end there, then puts it back to 7. That is now
  // past the end, which Windows allows.
  EXPECT_TRUE(file.truncate(4));
  EXPECT_EQ(file.tell(), 7);
  EXPECT_EQ(file.length(), 4);
  EXPECT_EQ(file.seek(1), 1);
  char bytes[8];
  // Reading from 1 in a file of 4 bytes gives 3 of the 8 asked for; the end of the file makes a
  // short count, not an error.
  EXPECT_EQ(file.read(bytes, sizeof bytes), 3);
  EXPECT_EQ(std::string(bytes, 3), "123");
  EXPECT_FALSE(file.truncate(-1));
}

TEST_F(WindowsFiles, TheWriteHookShortensAndFailsWrites) {
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "P7.NET", dos::OpenMode::create_truncate));
  std::string seen;
  // The hook's result takes the place of the count: 8 bytes are shortened to 4, and 2 bytes fail
  // with -1. It captures a local by reference, so it must not outlive this test.
  dos::set_write_hook([&seen](const std::string& host, std::size_t count) -> long {
    seen = host;
    return count > 4 ? 4 : -1;
  });
  EXPECT_EQ(file.write("abcdefgh", 8), 4);
  EXPECT_EQ(seen, file.host_path());
  EXPECT_EQ(file.write("ab", 2), -1);
  dos::set_write_hook(nullptr);
  // The failed write added nothing to the 4 bytes of the shortened one.
  EXPECT_EQ(file.length(), 4);
}

TEST_F(WindowsFiles, SameFileIsKnownWhateverTheCaseOfItsName) {
  ASSERT_TRUE(fixture::write_file(dir_.path() + "/SUBS.LST", std::string("s")));
  ASSERT_TRUE(fixture::write_file(dir_.path() + "/OTHER.LST", std::string("o")));
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "SUBS.LST", dos::OpenMode::read_only));
  // Files are compared by volume serial number and file index, not by name, so case plays no part.
  EXPECT_TRUE(dos::is_same_file(file, prefix() + "subs.lst"));
  EXPECT_FALSE(dos::is_same_file(file, prefix() + "OTHER.LST"));
  // A missing entry has no identity, and neither has a File that is not open; both count as not
  // the same.
  EXPECT_FALSE(dos::is_same_file(file, prefix() + "NONE.LST"));
  EXPECT_FALSE(dos::is_same_file(dos::File{}, prefix() + "SUBS.LST"));
}

// The open file moved away and another put at its name, which is what
// Windows allows of a file that is open.
TEST_F(WindowsFiles, SameFileIsNotAnotherPutAtItsNameSince) {
  const std::string path = dir_.path() + "/SUBS.LST";
  ASSERT_TRUE(fixture::write_file(path, std::string("s")));
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "SUBS.LST", dos::OpenMode::read_only));
  // Works while the file is open because it was opened with delete sharing, which covers renaming.
  ASSERT_TRUE(::MoveFileExA(path.c_str(), (dir_.path() + "/OLD.LST").c_str(), 0));
  ASSERT_TRUE(fixture::write_file(path, std::string("n")));
  // The handle stays with the file it opened, now OLD.LST, and the new file at the old name has
  // another index.
  EXPECT_FALSE(dos::is_same_file(file, prefix() + "SUBS.LST"));
  EXPECT_TRUE(dos::is_same_file(file, prefix() + "OLD.LST"));
}

TEST_F(WindowsFiles, AnOpenFileCanBeRemoved) {
  ASSERT_TRUE(fixture::write_file(dir_.path() + "/A1B2C3D4.0", std::string("message")));
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "a1b2c3d4.0", dos::OpenMode::read_only));
  EXPECT_TRUE(dos::remove_file(prefix() + "A1B2C3D4.0"));
  // Windows may keep the entry of a deleted file until its last handle is closed, so the check
  // that it is gone comes after this.
  file.close();
  EXPECT_FALSE(dos::file_exists(prefix() + "A1B2C3D4.0"));
  EXPECT_FALSE(dos::remove_file(prefix() + "A1B2C3D4.0"));
}

TEST_F(WindowsFiles, IdentityChangesWithEveryChangeOfTheContents) {
  const std::string path = dir_.path() + "/BBSDATA.NET";
  ASSERT_TRUE(fixture::write_file(path, std::string("first")));
  // Opens the file anew at each call, so the identity is that of whatever has the name at the
  // moment.
  const auto identity_now = [this] {
    dos::File file;
    return file.open(prefix() + "BBSDATA.NET", dos::OpenMode::read_only) ? file.identity()
                                                                         : std::nullopt;
  };
  const auto before = identity_now();
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->size, 5);
  // Nanoseconds since 1970, as the system clock counts them.
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // Allows 60 seconds between the two clocks' readings. Ticks still counted from 1601 would be
  // centuries off.
  EXPECT_LT(std::abs(now - before->modified_ns), int64_t{60'000'000'000});
  EXPECT_EQ(identity_now(), before) << "nothing changed";

  // Same size, same file, the time of the last write put back: the change
  // time tells.
  FILETIME written{};
  {
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, 0,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::GetFileTime(handle, nullptr, nullptr, &written));
    ::CloseHandle(handle);
  }
  ::Sleep(20);
  // "other" is five bytes long like "first", so the size cannot give the change away.
  ASSERT_TRUE(fixture::write_file(path, std::string("other")));
  {
    const HANDLE handle =
        ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // Sets the last write time alone. SetFileTime takes creation, access and write times, so the
    // change time cannot be put back this way.
    ASSERT_TRUE(::SetFileTime(handle, nullptr, nullptr, &written));
    ::CloseHandle(handle);
  }
  const auto rewritten = identity_now();
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_EQ(rewritten->modified_ns, before->modified_ns);
  EXPECT_NE(rewritten, before);

  // Replaced by another file of the same size: another file index.
  ASSERT_TRUE(fixture::write_file(dir_.path() + "/NEW.NET", std::string("other")));
  // The name now belongs to what was NEW.NET, which brings its own file index; the volume stays
  // the same.
  ASSERT_TRUE(
      ::MoveFileExA((dir_.path() + "/NEW.NET").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
  const auto replaced = identity_now();
  ASSERT_TRUE(replaced.has_value());
  EXPECT_NE(replaced->inode, rewritten->inode);
  EXPECT_EQ(replaced->device, rewritten->device);

  dos::File closed;
  EXPECT_FALSE(closed.identity().has_value());
}

TEST_F(WindowsFiles, HostFilesAreCreatedWrittenDownAndRemovedByTheirHostPath) {
  const std::string path = dir_.path() + "/kel-1234.tmp";
  dos::File file;
  ASSERT_TRUE(file.open_host(path, dos::OpenMode::create_exclusive));
  EXPECT_EQ(file.host_path(), path);
  EXPECT_EQ(file.write("pk", 2), 2);
  EXPECT_TRUE(file.sync());
  file.close();
  EXPECT_FALSE(file.sync()) << "closed";
  // The file from the first creation is still there, so a second exclusive one must fail.
  EXPECT_FALSE(file.open_host(path, dos::OpenMode::create_exclusive));
  ASSERT_TRUE(file.open_host(path, dos::OpenMode::read_only));
  // Windows denies flushing a handle without write access, and sync counts that particular error
  // as success.
  EXPECT_TRUE(file.sync()) << "nothing to put down";
  file.close();
  EXPECT_EQ(content("kel-1234.tmp"), "pk");
  EXPECT_TRUE(dos::remove_host_file(path));
  EXPECT_FALSE(dos::remove_host_file(path));
  EXPECT_FALSE(file.open_host(dir_.path(), dos::OpenMode::read_only)) << "a directory";
}

// The rest of what renames promise is in the contract suite.
TEST_F(WindowsFiles, RenamesRefuseTheSameNameInAnotherCase) {
  const std::string from = dir_.path() + "/kel-1.tmp", to = dir_.path() + "/p0.net";
  ASSERT_TRUE(fixture::write_file(from, std::string("new")));
  ASSERT_TRUE(fixture::write_file(to, std::string("old")));
  // The system finds p0.net for P0.NET and refuses, and that must be reported as an existing
  // target rather than as a general failure. Both files keep their contents.
  EXPECT_EQ(dos::rename_no_replace(from, dir_.path() + "/P0.NET"), dos::RenameResult::target_exists)
      << "the same name in another case";
  EXPECT_EQ(content("p0.net"), "old");
  EXPECT_EQ(content("kel-1.tmp"), "new");
}

// A child that has ended still has its id while its handle is held: the id
// names no running process.
TEST(WindowsProcesses, OnlyARunningProcessExists) {
  EXPECT_EQ(dos::process_id(), static_cast<int>(::GetCurrentProcessId()));
  EXPECT_TRUE(dos::process_exists(dos::process_id()));
  // Zero and negative ids are turned away before the system is asked.
  EXPECT_FALSE(dos::process_exists(0));
  EXPECT_FALSE(dos::process_exists(-1));

  char program[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
  // The child is this test program again, with a filter that excludes every test, so it ends
  // without starting children of its own. The quotes keep a path with spaces in one piece.
  std::string command = std::string("\"") + program + "\" --gtest_filter=-*";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput =
      ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  PROCESS_INFORMATION child{};
  // The command line is passed through data() because the parameter is a pointer to writable
  // characters.
  ASSERT_TRUE(::CreateProcessA(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &child));
  ASSERT_EQ(::WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
  // The process handle is still open here, so the id can still be looked up; the exit code is what
  // shows that the child has ended. Closing the handles first would leave that case untested.
  EXPECT_FALSE(dos::process_exists(static_cast<int>(child.dwProcessId)));
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  ::CloseHandle(startup.hStdOutput);
}

}  // namespace
