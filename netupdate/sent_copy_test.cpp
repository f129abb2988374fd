// kel's copy of the last full update that went: written whole file by file
// and then its list, read back only when every file matches the list, and
// else damaged; named after the network.

#include "netupdate/sent_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "testing/bbs_fixture.h"
#include "testing/host_files.h"

namespace netupdate {

using records::CurrentNetwork;

namespace {

namespace fs = std::filesystem;

// The path is relative to the working directory, which SetUp moves into the temporary folder, so
// each test writes under its own DATA.
const std::string COPY = "DATA\\kelsent\\TESTNET\\";
const FileTexts FIRST{{"BBSLIST.NET", "@1 *1 #9600 <& \"One\"\r\n"},
                      {"CONNECT.NET", "@1 2=1\r\n"},
                      {"FBACKHDR.NET", "feedback\r\n"}};
// Keeps the lengths of FIRST's two texts (One becomes Uno, 2=1 becomes 3=1) and drops
// FBACKHDR.NET. Old and new files therefore differ only in their bytes, so a check of sizes alone
// could not tell them apart.
const FileTexts SECOND{{"BBSLIST.NET", "@1 *1 #9600 <& \"Uno\"\r\n"},
                       {"CONNECT.NET", "@1 3=1\r\n"}};

class SentCopyTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    // Saved before the chdir, since TearDown needs it to leave the temporary folder again.
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    // Only DATA is made here; kelsent and the network's folder are left for write_sent_copy to
    // create.
    ASSERT_TRUE(fs::create_directory(dir_.path() + "/DATA"));
  }
  void TearDown() override {
    // The observer set in the sync test captures that test's local vectors by reference and is not
    // taken off there. Without this reset it would outlive them.
    dos::set_write_hook(nullptr);
    dos::set_file_observer(nullptr);
    EXPECT_EQ(chdir(old_cwd_), 0);
  }

  // New folders get lower-case names.
  std::string copy_host() const { return dir_.path() + "/DATA/kelsent/testnet"; }

  fixture::TempDir dir_;
  char old_cwd_[PATH_MAX] = {};
};

TEST_F(SentCopyTest, WhatIsWrittenIsReadBack) {
  EXPECT_EQ(read_sent_copy(COPY).state, CopyState::none) << "no folder yet";
  ASSERT_TRUE(write_sent_copy(COPY, views_of(FIRST)));
  const SentCopy copy = read_sent_copy(COPY);
  EXPECT_EQ(copy.state, CopyState::kept);
  EXPECT_EQ(copy.files, FIRST);
  EXPECT_TRUE(fs::is_directory(copy_host()));
}

TEST_F(SentCopyTest, AnEmptyFolderIsNoCopy) {
  ASSERT_TRUE(fs::create_directories(copy_host()));
  // A folder without list or files counts as none, not as damaged: a missing list is damage only
  // when copy files stand beside it.
  EXPECT_EQ(read_sent_copy(COPY).state, CopyState::none);
}

TEST_F(SentCopyTest, AFileInTheFoldersPlaceIsADamagedCopyThatCannotBeReplaced) {
  ASSERT_TRUE(fs::create_directories(dir_.path() + "/DATA/kelsent"));
  ASSERT_TRUE(fixture::write_file(copy_host(), "not a folder"));
  // Something stands at the copy's path, so the answer is damaged and not none. The write has to
  // fail without removing what is there.
  EXPECT_EQ(read_sent_copy(COPY).state, CopyState::damaged);
  EXPECT_FALSE(write_sent_copy(COPY, views_of(FIRST)));
  EXPECT_EQ(fixture::read_file(copy_host()), "not a folder");
}

TEST_F(SentCopyTest, ANewCopyReplacesTheOldWhole) {
  ASSERT_TRUE(write_sent_copy(COPY, views_of(FIRST)));
  ASSERT_TRUE(write_sent_copy(COPY, views_of(SECOND)));
  const SentCopy copy = read_sent_copy(COPY);
  EXPECT_EQ(copy.state, CopyState::kept);
  EXPECT_EQ(copy.files, SECOND);
  // FIRST had this file and SECOND has not, so replacing the shared names is not enough: the
  // leftover has to be removed too.
  EXPECT_FALSE(fixture::find_file(copy_host(), "FBACKHDR.NET").has_value())
      << "what the new copy lacks is gone";
}

TEST_F(SentCopyTest, ACopyThatDoesNotMatchItsListIsDamaged) {
  // Looks the file up at each call and dereferences the result unchecked, so it may run only once
  // the copy has been written. The cases call it from inside their damage functions for that
  // reason.
  const auto file = [&](const std::string& name) { return *fixture::find_file(copy_host(), name); };
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"a byte changed", [&] { fixture::write_file(file("CONNECT.NET"), "@1 2=2\r\n"); }},
      {"a file cut short", [&] { fs::resize_file(file("BBSLIST.NET"), 3); }},
      {"a file gone", [&] { fs::remove(file("FBACKHDR.NET")); }},
      {"a directory in a file's place",
       [&] {
         // The path is kept before the removal, because a lookup afterwards would find no file to
         // name.
         const std::string path = file("CONNECT.NET");
         fs::remove(path);
         fs::create_directory(path);
       }},
      {"the list gone", [&] { fs::remove(file(SENT_COPY_LIST)); }},
      {"the list of another kind",
       [&] { fixture::write_file(file(SENT_COPY_LIST), "kelsent 2\nBBSLIST.NET 1 0\n"); }},
      {"the list cut short", [&] { fs::resize_file(file(SENT_COPY_LIST), 20); }},
      {"a sum that is no number",
       [&] {
         std::string list = *fixture::read_file(file(SENT_COPY_LIST));
         // With a one-character line end, the last character but one is the end of the last sum.
         // The list keeps its length and only that number becomes unreadable.
         list[list.size() - 2] = 'x';
         fixture::write_file(file(SENT_COPY_LIST), list);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from no copy at all, so neither the damage nor the SECOND copy of the case
    // before can affect it.
    fs::remove_all(dir_.path() + "/DATA/kelsent");
    ASSERT_TRUE(write_sent_copy(COPY, views_of(FIRST)));
    c.damage();
    const SentCopy copy = read_sent_copy(COPY);
    EXPECT_EQ(copy.state, CopyState::damaged);
    EXPECT_TRUE(copy.files.empty());
    // The next copy written is whole again.
    fs::remove_all(copy_host() + "/connect.net");
    // What stood at connect.net has just been cleared, which in one case is a directory. The other
    // damage is still there, and this write has to replace it without help.
    ASSERT_TRUE(write_sent_copy(COPY, views_of(SECOND)));
    EXPECT_EQ(read_sent_copy(COPY).files, SECOND);
  }
}

// Against the files as they are now, a copy file of their size is read in
// blocks and held whole only when its bytes differ; either way its size and
// sum are those of the list, or the copy is damaged.
TEST_F(SentCopyTest, ACopyReadAgainstTheCurrentFilesIsHeldWholeOnlyWhereItDiffers) {
  // Three blocks and a part, not a whole number of 8-byte words.
  std::string big(200003, 'x');
  // Puts a letter on every seventh byte (a at 0, h at 7, o at 14, c at 28). The pattern repeats
  // only after 182 bytes, so neighbouring words and blocks do not all look alike.
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  const FileTexts kept{{"BBSLIST.NET", big}, {"CONNECT.NET", "@1 2=1\r\n"}};
  const auto list_path = [&] { return *fixture::find_file(copy_host(), SENT_COPY_LIST); };
  const auto changed_at = [](std::string text, std::size_t at) {
    // The new byte differs from the old one whatever it was: y becomes z and anything else becomes
    // y. The text is taken by value, so big itself stays as it is.
    text[at] = text[at] == 'y' ? 'z' : 'y';
    return text;
  };
  struct Case {
    const char* name;
    std::string now;               // BBSLIST.NET as it is now
    std::function<void()> damage;  // done to the copy after it is written
    CopyState state;
    bool same;  // BBSLIST.NET holds now's bytes
  };
  const Case cases[] = {
      {"the same bytes", big, [] {}, CopyState::kept, true},
      {"a byte changed now past the first block", changed_at(big, 150000), [] {}, CopyState::kept,
       false},
      {"shorter now", big.substr(0, big.size() - 1), [] {}, CopyState::kept, false},
      {"longer now", big + "y", [] {}, CopyState::kept, false},
      {"the same bytes, a sum in the list that is not theirs", big,
       [&] {
         std::string list = *fixture::read_file(list_path());
         // Skips the name, the size 200003 and their spaces, 19 characters, to reach the first
         // digit of the sum.
         const std::size_t digit = list.find("BBSLIST.NET") + std::strlen("BBSLIST.NET 200003 ");
         // Swaps one digit for another, so the list still reads as a valid one and only the
         // comparison of sums can find the damage.
         list[digit] = list[digit] == '0' ? '1' : '0';
         fixture::write_file(list_path(), list);
       },
       CopyState::damaged, false},
      {"a byte of the copy changed past the first block", big,
       [&] {
         const std::string path = *fixture::find_file(copy_host(), "BBSLIST.NET");
         // The length stays 200003, so the size still agrees with the list. The copy now also
         // differs from the current file, and that must be reported as damage and not as an
         // ordinary change.
         fixture::write_file(path, changed_at(big, 150000));
       },
       CopyState::damaged, false},
      {"the copy's file cut short, now's its old size", big,
       [&] { fs::resize_file(*fixture::find_file(copy_host(), "BBSLIST.NET"), 100000); },
       CopyState::damaged, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path() + "/DATA/kelsent");
    ASSERT_TRUE(write_sent_copy(COPY, views_of(kept)));
    c.damage();
    const FileViews now{{"BBSLIST.NET", c.now}, {"CONNECT.NET", "@1 2=1\r\n"}};
    const SentCopy copy = read_sent_copy(COPY, now);
    ASSERT_EQ(copy.state, c.state);
    // A damaged copy gives nothing to use: even CONNECT.NET, which is intact in these cases, is in
    // neither files nor same.
    if (c.state == CopyState::damaged) {
      EXPECT_TRUE(copy.files.empty());
      EXPECT_TRUE(copy.same.empty());
      continue;
    }
    // A file of the copy is in exactly one of the two: in same by name when the current bytes
    // equal it, or in files with its own text.
    EXPECT_EQ(copy.same.count("BBSLIST.NET"), c.same ? 1u : 0u);
    EXPECT_EQ(copy.files.count("BBSLIST.NET"), c.same ? 0u : 1u) << "held whole where it differs";
    EXPECT_TRUE(copy.same.count("CONNECT.NET"));
    // The copy's full contents are put together from both places: the current text for names in
    // same, the held text for the rest. When BBSLIST.NET has changed, the result still has the old
    // bytes.
    EXPECT_EQ(copy_texts(copy, now), views_of(kept)) << "the copy's bytes either way";
    EXPECT_EQ(holds_exactly(copy, now), c.same);
  }
}

TEST_F(SentCopyTest, ACopyFileThatIsNotNowIsHeldWholeAndACopyWithoutOneIsNotCurrent) {
  ASSERT_TRUE(write_sent_copy(COPY, views_of(FIRST)));
  const FileViews now{{"BBSLIST.NET", FIRST.at("BBSLIST.NET")},
                      {"CONNECT.NET", FIRST.at("CONNECT.NET")}};
  const SentCopy copy = read_sent_copy(COPY, now);
  ASSERT_EQ(copy.state, CopyState::kept);
  // The other two files match the current ones and are not held. FBACKHDR.NET has no current text
  // to stand in for it, so its own must be kept.
  EXPECT_EQ(copy.files, (FileTexts{{"FBACKHDR.NET", "feedback\r\n"}}));
  EXPECT_FALSE(holds_exactly(copy, now)) << "FBACKHDR.NET is gone since";

  FileViews more = views_of(FIRST);
  // The opposite direction: every file of the copy still matches, but a current file is not in it.
  // Comparing only the copy's own names would miss this.
  more.emplace("BINKP.NET", "@1 one.example.org\r\n");
  EXPECT_FALSE(holds_exactly(read_sent_copy(COPY, more), more)) << "BINKP.NET is new";
  EXPECT_TRUE(holds_exactly(read_sent_copy(COPY, views_of(FIRST)), views_of(FIRST)));
}

// Each file reaches its name from a temporary file put on the disk first,
// and the list comes last: a run stopped at any point leaves the old copy or
// one that does not match its list.
TEST_F(SentCopyTest, EachFileIsSyncedBeforeItIsRenamedAndTheListComesLast) {
  // Written before the observer is set, so the operations seen below are those of replacing an
  // existing copy.
  ASSERT_TRUE(write_sent_copy(COPY, views_of(FIRST)));
  std::vector<dos::FileOperation> operations;
  std::vector<std::string> synced;
  std::vector<std::string> renamed;
  dos::set_file_observer([&](const dos::FileOperation& op) {
    if (op.kind == dos::FileOperation::Kind::sync) synced.push_back(op.path);
    if (op.kind == dos::FileOperation::Kind::replace) {
      // At the moment of the rename its source path must already be among the synced ones; a sync
      // that came later would not be found here.
      EXPECT_NE(std::find(synced.begin(), synced.end(), op.path), synced.end()) << op.path;
      renamed.push_back(fs::path(op.to).filename().string());
    }
    if (op.kind == dos::FileOperation::Kind::write) {
      EXPECT_NE(op.path.find("kel-sent-"), std::string::npos) << "written in place: " << op.path;
    }
  });
  ASSERT_TRUE(write_sent_copy(COPY, views_of(SECOND)));
  // Two files of SECOND and the list. FBACKHDR.NET is dropped from the copy and so is not renamed
  // into place.
  ASSERT_EQ(renamed.size(), 3u);
  EXPECT_EQ(fixture::lower(renamed.back()), "kelsent.lst");
}

TEST_F(SentCopyTest, AWriteThatFailsLeavesTheOldCopyOrADamagedOneNeverAMix) {
  struct Case {
    const char* name;
    const char* failing;  // the write that fails: into this file's temporary file
    CopyState state;
  };
  for (const Case& c : {Case{"the first file", "bbslist", CopyState::kept},
                        Case{"the list", "list", CopyState::damaged}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path() + "/DATA/kelsent");
    ASSERT_TRUE(write_sent_copy(COPY, views_of(FIRST)));
    int writes = 0;
    // Files go in name order (BBSLIST.NET, CONNECT.NET), then the list.
    const int fail_at = std::strcmp(c.failing, "list") == 0 ? 3 : 1;
    dos::set_write_hook([&](const std::string&, std::size_t count) -> long {
      // Returning the count lets the write through and -1 fails it. Only the one write fails, as
      // the counter goes on past fail_at.
      return ++writes == fail_at ? -1 : static_cast<long>(count);
    });
    EXPECT_FALSE(write_sent_copy(COPY, views_of(SECOND)));
    // Taken off before the next case writes its FIRST copy, and because it refers to counters
    // local to this turn.
    dos::set_write_hook(nullptr);
    const SentCopy copy = read_sent_copy(COPY);
    EXPECT_EQ(copy.state, c.state);
    if (c.state == CopyState::kept) {
      EXPECT_EQ(copy.files, FIRST);
    }
    for (const auto& entry : fs::directory_iterator(copy_host()))
      EXPECT_EQ(entry.path().filename().string().find("kel-sent-"), std::string::npos);
  }
}

TEST_F(SentCopyTest, TheFolderIsNamedAfterTheNetworkOrItsDirectory) {
  struct Case {
    const char* name;
    const char* directory;
    const char* folder;
  };
  // The network's name is used when it can serve as a folder name. A space or a slash in it leads
  // to the last part of its directory, and when that is no use either, as with two dots, to net
  // and the index.
  const Case cases[] = {
      {"WWIVnet", "NETS\\WWIVNET\\", "DATA\\kelsent\\WWIVnet\\"},
      {"Fido Net", "NETS\\FIDO\\", "DATA\\kelsent\\FIDO\\"},
      {"x/y", "nets/other", "DATA\\kelsent\\other\\"},
      {"..", "..\\", "DATA\\kelsent\\net3\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentNetwork net;
    net.index = 3;
    std::strncpy(net.record.name, c.name, sizeof net.record.name - 1);
    std::strncpy(net.record.directory, c.directory, sizeof net.record.directory - 1);
    EXPECT_EQ(sent_copy_dir("DATA\\", net), c.folder);
  }
  CurrentNetwork net;
  std::strncpy(net.record.name, "WWIVnet", sizeof net.record.name - 1);
  // The data directory comes without its closing backslash here, and one is added before kelsent.
  EXPECT_EQ(sent_copy_dir("data", net), "data\\kelsent\\WWIVnet\\") << "WWIV 5's data directory";
}

TEST_F(SentCopyTest, TheNetworksFilesAreReadAsTheyAreNow) {
  ASSERT_TRUE(fs::create_directories(dir_.path() + "/NETS/TESTNET"));
  ASSERT_TRUE(fixture::write_file(dir_.path() + "/NETS/TESTNET/BbsList.Net", "list"));
  // The name on the disk, the name asked for and the key in the result differ in case: lookup
  // ignores case and the key is in capitals. CONNECT.NET does not exist and is left out, not
  // returned as an empty text.
  const FileTexts texts = read_network_texts("NETS\\TESTNET\\", {"bbslist.net", "CONNECT.NET"});
  EXPECT_EQ(texts, (FileTexts{{"BBSLIST.NET", "list"}}));
}

}  // namespace

}  // namespace netupdate
