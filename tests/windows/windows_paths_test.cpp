// kel.exe and kelrecv.exe on a BBS laid out as a Windows WWIV BBS is: the
// directories in CONFIG.DAT and NETWORKS.DAT are drive paths with
// backslashes ("C:\...\DATA\"), the files have upper-case names, and no
// drive mapping is set. The packets are those of the same BBS with relative
// directories, byte for byte but for the time they were made.

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "packet/packet.h"
#include "testing/bbs_fixture.h"
#include "testing/host_files.h"
#include "testing/le_bytes.h"
#include "testing/packets.h"
#include "testing/settings_bytes.h"
#include "testing/test_message.h"

using packet::MINOR_BBSLIST;
using packet::NET_HEADER_SIZE;
using packet::UPDATE_MAIN_TYPE;
using records::SET_FBACK_ON_UPDATE;
using records::SET_SEND_SSM;

namespace {

using fixture::find_file;
using fixture::split_packets;
using fixture::u16_at;
using fixture::u32_at;

std::string backslashes(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

// A BBS of one WWIV network of five nodes, in which this BBS is node 1, the
// network coordinator, with its information files.
fixture::BbsSetup bbs_setup() {
  fixture::BbsSetup setup;
  fixture::NetworkSetup net = fixture::numbered_network("TESTNET", "NETS\\TESTNET\\", 5);
  net.files = {
      {"SUBS.LST", "TESTSUB 1\r\n"}, {"FBACKHDR.NET", "feedback header\r\n"}, {"SUBS.INF", "old"}};
  fixture::give_clean_node_files(net);
  setup.networks = {net};
  setup.config_kel = fixture::to_bytes(fixture::settings_bytes(SET_SEND_SSM | SET_FBACK_ON_UPDATE));
  return setup;
}

class WindowsBbs {
 public:
  // With `drive_paths`, CONFIG.DAT and NETWORKS.DAT name the directories by
  // their full drive paths, and the main directory, where kel runs and
  // CONFIG.DAT is, lies elsewhere: only those paths lead to the files.
  // Otherwise the directories are relative to the main directory.
  explicit WindowsBbs(bool drive_paths) : setup_(bbs_setup()) {
    setup_.drive_paths = drive_paths;
    ok_ =
        !root_.path().empty() && !main_.path().empty() && fixture::build_bbs(root_.path(), setup_);
    main_dir_ = root_.path();
    if (!ok_ || !drive_paths) return;
    const auto networks = fixture::read_file(root_.path() + "/DATA/NETWORKS.DAT");
    const auto config = fixture::read_file(root_.path() + "/CONFIG.DAT");
    ok_ = networks && config && networks->find(backslashes(root_.path())) == 1 + 16 &&
          config->find(backslashes(root_.path())) == 123;
    main_dir_ = main_.path();
    ok_ = ok_ && fixture::write_file(main_dir_ + "/CONFIG.DAT", *config) &&
          std::filesystem::remove(root_.path() + "/CONFIG.DAT");
  }

  bool ok() const { return ok_; }
  const std::string& root() const { return root_.path(); }
  const std::string& main_dir() const { return main_dir_; }
  std::string net_dir() const { return root_.path() + "/NETS/TESTNET"; }

  fixture::RunResult kel(const std::vector<std::string>& args, const std::string& keys = "") {
    return fixture::run_program(fixture::program_path("kel"), args, main_dir_, keys);
  }

  std::string file(const std::string& dir, const std::string& name) const {
    const auto path = find_file(dir, name);
    return path ? fixture::read_file(*path).value_or("") : "";
  }
  std::string net_file(const std::string& name) const { return file(net_dir(), name); }

 private:
  fixture::TempDir root_;
  fixture::TempDir main_;
  std::string main_dir_;
  fixture::BbsSetup setup_;
  bool ok_ = false;
};

// The packets of a packet file with their time stamps (in the header, and
// in the copy of it that an update carries) set to 0.
std::vector<std::string> undated_packets(const std::string& file) {
  auto packets = split_packets(file);
  if (!packets) return {"<ends inside a packet>"};
  for (std::string& packet : *packets) {
    packet.replace(14, 4, 4, '\0');
    const std::size_t copy = NET_HEADER_SIZE + 2u * u16_at(packet, 12) + 8;
    if (u16_at(packet, 8) == UPDATE_MAIN_TYPE && packet.size() >= copy + NET_HEADER_SIZE)
      packet.replace(copy + 14, 4, 4, '\0');
  }
  return *packets;
}

TEST(WindowsPaths, FullUpdateAppendsTheSamePacketsAsFromRelativeDirectories) {
  WindowsBbs windows(true);
  WindowsBbs relative(false);
  ASSERT_TRUE(windows.ok() && relative.ok());
  const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  const auto run = windows.kel({"/F"});
  const uint32_t after = static_cast<uint32_t>(std::time(nullptr));
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.err.find("KEL_DRIVE"), std::string::npos) << run.err;
  ASSERT_EQ(relative.kel({"/F"}).exit_code, 0);

  for (const char* name : {"P2.NET", "P7.NET"}) {
    SCOPED_TRACE(name);
    const std::string packets = windows.net_file(name);
    const auto updates = undated_packets(packets);
    EXPECT_EQ(updates.size(), 3u) << "BBSLIST.NET, CONNECT.NET and FBACKHDR.NET";
    EXPECT_EQ(updates, undated_packets(relative.net_file(name)));
    ASSERT_GE(packets.size(), 18u);
    EXPECT_GE(u32_at(packets, 14), before);
    EXPECT_LE(u32_at(packets, 14), after);
  }
  EXPECT_EQ(windows.file(windows.root() + "/DATA", "CONFIG.KEL").size(), 1102u);
}

TEST(WindowsPaths, SubsListAndPingGoToTheNetworkDirectory) {
  WindowsBbs windows(true);
  WindowsBbs relative(false);
  ASSERT_TRUE(windows.ok() && relative.ok());
  for (WindowsBbs* bbs : {&windows, &relative}) {
    const auto run = bbs->kel({"/S", "/P"}, "y");
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("SUBS.INF exists, do you wish to delete it? "), std::string::npos)
        << run.out;
    EXPECT_EQ(bbs->net_file("SUBS.INF"), "") << "deleted and made anew, empty";
  }
  for (const char* name : {"P2.NET", "P4.NET", "P7.NET"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(windows.net_file(name).empty());
    EXPECT_EQ(undated_packets(windows.net_file(name)), undated_packets(relative.net_file(name)));
  }
}

// The network software starts kelrecv with the drive path of the message.
TEST(WindowsPaths, KelrecvTakesADrivePathAndReplacesTheUpperCaseFile) {
  WindowsBbs windows(true);
  ASSERT_TRUE(windows.ok());
  const std::string message_dir = backslashes(windows.net_dir()) + "\\";
  ASSERT_TRUE(fixture::write_file(windows.net_dir() + "/A1B2C3D4.0",
                                  test_message::make(MINOR_BBSLIST, "the new list\r\n")));
  const auto run = fixture::run_program(fixture::program_path("kelrecv"),
                                        {message_dir + "A1B2C3D4.0"}, windows.root(), "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "KEL: Network update recived\n");
  EXPECT_EQ(windows.net_file("BBSLIST.NET"), "the new list\r\n");
  EXPECT_FALSE(find_file(windows.net_dir(), "A1B2C3D4.0")) << "the message is deleted";
}

// A drive that is not there holds no files; there is nothing to map.
TEST(WindowsPaths, AMissingDriveIsAMissingFileNotAMapping) {
  WindowsBbs windows(true);
  ASSERT_TRUE(windows.ok());
  fixture::BbsSetup elsewhere = bbs_setup();
  elsewhere.gfiles_dir = backslashes(windows.root()) + "\\GFILES\\";
  elsewhere.data_dir = "Q:\\NO\\SUCH\\DATA\\";
  ASSERT_TRUE(fixture::write_file(windows.main_dir() + "/CONFIG.DAT",
                                  fixture::config_dat_bytes(elsewhere)));
  const auto run = windows.kel({"/F"});
  EXPECT_EQ(run.exit_code, 1) << "no network, so no NC: the full update is refused";
  EXPECT_NE(run.out.find("you need at least one network"), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find("KEL_DRIVE"), std::string::npos) << run.err;
  EXPECT_TRUE(windows.net_file("P2.NET").empty());
}

}  // namespace
