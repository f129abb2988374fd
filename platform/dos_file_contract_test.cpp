// What the file services promise on every system, run against each system's
// implementation: renames that never replace, listings without the dot
// entries, running processes, names found whatever their case, positioned
// reads and the identities of files. What only one system has is tested
// beside its implementation (posix/, windows/).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "testing/bbs_fixture.h"

namespace {

namespace fs = std::filesystem;

class FileServices : public testing::Test {
 protected:
  void TearDown() override {
    dos::set_write_hook(nullptr);
    dos::set_rename_hook(nullptr);
    dos::set_file_observer(nullptr);
  }

  // The directory as a DOS prefix: a host path as it stands, with the
  // separators of the system's DOS paths.
  std::string prefix() const {
    std::string text = dir_.path() + "/";
#ifdef _WIN32
    for (char& c : text) c = c == '/' ? '\\' : c;
#endif
    return text;
  }
  std::string host(const std::string& name) const {
    return dir_.path() + "/" + name;
  }
  std::string content(const std::string& name) const {
    return fixture::read_file(host(name)).value_or("<missing>");
  }
  std::set<std::string> names() const {
    std::set<std::string> result;
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      result.insert(entry.path().filename().string());
    return result;
  }

  fixture::TempDir dir_;
};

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
  dos::set_file_observer([&](const dos::FileOperation& operation) {
    seen.push_back(operation.kind);
    EXPECT_EQ(operation.path, host("kel-1.tmp"));
    EXPECT_EQ(operation.to, host("p2.net"));
  });
  EXPECT_EQ(dos::rename_no_replace(host("kel-1.tmp"), host("p2.net")), dos::RenameResult::renamed);
  EXPECT_EQ(seen, std::vector<dos::FileOperation::Kind>{dos::FileOperation::Kind::rename});
  dos::set_file_observer(nullptr);
  EXPECT_EQ(content("p2.net"), "new");
  EXPECT_EQ(content("kel-1.tmp"), "<missing>");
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
  dos::set_rename_hook([&](const std::string& from, const std::string& to) {
    asked.push_back(from + " " + to);
    return asked.size() != 1;
  });
  EXPECT_FALSE(dos::replace_file(host("a.tmp"), host("a.net")));
  EXPECT_EQ(content("a.net"), "old a");
  EXPECT_EQ(content("a.tmp"), "new a");
  EXPECT_TRUE(dos::replace_file(host("a.tmp"), host("a.net")));
  EXPECT_EQ(content("a.net"), "new a");
  dos::set_rename_hook([](const std::string&, const std::string&) { return false; });
  EXPECT_EQ(dos::rename_no_replace(host("b.tmp"), host("b.net")), dos::RenameResult::failed);
  EXPECT_EQ(names(), (std::set<std::string>{"a.net", "b.tmp"}));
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
  for (const std::string& dir : {*host_dir, dir_.path(), dir_.path() + "/"}) {
    const auto listed = dos::list_directory(dir);
    ASSERT_TRUE(listed.has_value()) << dir;
    EXPECT_EQ(std::multiset<std::string>(listed->begin(), listed->end()),
              (std::multiset<std::string>{".hidden", "DATA", "P1.NET", "bbslist.net"}))
        << dir;
  }
  const auto empty = dos::list_directory(host("DATA"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, std::vector<std::string>{}) << "not even . and ..";
  EXPECT_FALSE(dos::list_directory(host("MISSING")).has_value());
  EXPECT_FALSE(dos::list_directory(host("P1.NET")).has_value()) << "a file";
  EXPECT_EQ(dos::resolve_directory(""), ".");
  EXPECT_EQ(dos::resolve_directory(std::string("\0C:\\", 4)), ".") << "the path ends at its NUL";
}

// The processes that left temporary files behind are told by these: this
// one runs, ids that no process has never do. (A process of another user,
// and one that has ended, need each system's own ways: posix/, windows/.)
TEST(Processes, ThisProcessRunsAndNoProcessHasIdZeroOrBelow) {
  EXPECT_GT(dos::process_id(), 0);
  EXPECT_TRUE(dos::process_exists(dos::process_id()));
  for (const int pid : {0, -1, -12345}) EXPECT_FALSE(dos::process_exists(pid)) << pid;
}

TEST_F(FileServices, AFileIsFoundWhateverTheCaseOfItsNameAndKeepsIt) {
  ASSERT_TRUE(fs::create_directory(host("Data")));
  ASSERT_TRUE(fixture::write_file(host("Data/BbsList.Net"), std::string("list")));
  for (const char* spelling : {"DATA\\BBSLIST.NET", "data\\bbslist.net", "Data\\BbsList.Net"}) {
    dos::File file;
    ASSERT_TRUE(file.open(prefix() + spelling, dos::OpenMode::read_write_create)) << spelling;
    char bytes[4] = {};
    EXPECT_EQ(file.read(bytes, 4), 4) << spelling;
    EXPECT_EQ(std::string(bytes, 4), "list") << spelling;
    EXPECT_TRUE(dos::file_exists(prefix() + spelling)) << spelling;
    EXPECT_TRUE(dos::directory_exists(prefix() + std::string(spelling).substr(0, 4))) << spelling;
  }
  EXPECT_EQ(names(), std::set<std::string>{"Data"});
  std::set<std::string> in_data;
  for (const auto& entry : fs::directory_iterator(host("Data")))
    in_data.insert(entry.path().filename().string());
  EXPECT_EQ(in_data, std::set<std::string>{"BbsList.Net"}) << "opened, not created again";
}

TEST_F(FileServices, NamesAreMatchedWithoutRegardToCase) {
  ASSERT_TRUE(fixture::write_file(host("BBSDATA.NET"), std::string("nodes")));
  for (const char* name : {"BBSDATA.NET", "bbsdata.net", "BbsData.Net"}) {
    dos::File file;
    EXPECT_TRUE(file.open(prefix() + name, dos::OpenMode::read_write)) << name;
    EXPECT_EQ(file.length(), 5) << name;
    EXPECT_TRUE(dos::file_exists(prefix() + name)) << name;
  }
  // Opened for creation, the existing file keeps its name.
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "bbsdata.net", dos::OpenMode::read_write_create));
  EXPECT_EQ(file.length(), 5);
  EXPECT_EQ(names(), std::set<std::string>{"BBSDATA.NET"});
}

TEST_F(FileServices, ANewFileGetsItsNameInLowerCase) {
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "P2.NET", dos::OpenMode::read_write_create));
  EXPECT_EQ(file.write("pk", 2), 2);
  file.close();
  EXPECT_EQ(names(), std::set<std::string>{"p2.net"});
  EXPECT_EQ(content("p2.net"), "pk");
}

TEST_F(FileServices, PositionedReadsLeaveThePositionForTheNextWrite) {
  dos::File file;
  ASSERT_TRUE(file.open(prefix() + "P9.NET", dos::OpenMode::create_truncate));
  ASSERT_EQ(file.write("0123456789", 10), 10);
  EXPECT_EQ(file.seek(1), 1);
  char bytes[8] = {};
  EXPECT_EQ(file.read_at(6, bytes, 8), 4) << "as far as the file reaches";
  EXPECT_EQ(std::string(bytes, 4), "6789");
  EXPECT_EQ(file.read_at(0, bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 3), "012");
  EXPECT_EQ(file.read_at(12, bytes, 2), 0);
  EXPECT_EQ(file.read_at(-1, bytes, 2), -1);
  EXPECT_EQ(file.tell(), 1);
  EXPECT_EQ(file.write("ab", 2), 2);
  file.close();
  EXPECT_EQ(content("p9.net"), "0ab3456789");
  EXPECT_EQ(file.read_at(0, bytes, 1), -1) << "closed";
}

TEST_F(FileServices, IdentityIsTheSameUntilTheFileChanges) {
  ASSERT_TRUE(fixture::write_file(host("bbsdata.net"), std::string("first")));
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
    const auto open_identity = file.identity();
    ASSERT_TRUE(open_identity.has_value());
    EXPECT_EQ(open_identity->size, 6) << "of the open file, as it is now";
  }
  const auto grown = identity_now();
  ASSERT_TRUE(grown.has_value());
  EXPECT_NE(grown, before);
  EXPECT_EQ(grown->inode, before->inode) << "the same file";
  EXPECT_EQ(grown->device, before->device);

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

}  // namespace
