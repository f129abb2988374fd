#pragma once
// A BBS for the black-box tests of what a send tells: this BBS is the NC of
// TESTNET, whose files pass the check before a send, on a WWIV 4 BBS with
// P2.NET and P7.NET or on a WWIV 5 BBS with pending files. Runs kel in it,
// alone or after a shell's line, and reads what it left.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/network_records.h"
#include "testing/bbs_fixture.h"
#include "testing/host_files.h"
#include "testing/settings_bytes.h"

namespace sendrun {

enum class Bbs { wwiv4, wwiv5 };

class SendRun : public testing::Test {
 protected:
  // Nodes 1 (this BBS, the NC), 2 and 7, each with name and phone; `files`
  // are written into the network directory over the clean ones.
  void build(Bbs bbs, uint16_t flags, const std::map<std::string, std::string>& files = {}) {
    root_ = std::make_unique<fixture::TempDir>();
    bbs_ = bbs;
    setup_ = bbs == Bbs::wwiv5 ? fixture::wwiv5_layout() : fixture::BbsSetup{};
    fixture::NetworkSetup net;
    net.name = "TESTNET";
    net.directory = bbs == Bbs::wwiv5 ? "nets/testnet" : "NETS\\TESTNET\\";
    net.own_node = 1;
    const uint16_t nc = bbs == Bbs::wwiv5 ? records::WWIV5_NODE_NC : records::NODE_NC;
    for (const uint16_t n : {uint16_t{1}, uint16_t{2}, uint16_t{7}})
      net.nodes.push_back({n, "555-555-000" + std::to_string(n), "System " + std::to_string(n), 1,
                           static_cast<uint16_t>(n == 1 ? nc : 0)});
    fixture::give_clean_node_files(net);
    net.files["FBACKHDR.NET"] = "feedback\r\n";
    for (const auto& [name, text] : files) net.files[name] = text;
    setup_.networks = {net};
    setup_.config_kel = fixture::to_bytes(fixture::settings_bytes(flags));
    ASSERT_TRUE(fixture::build_bbs(root_->path(), setup_));
  }

  fixture::RunResult kel(const std::vector<std::string>& args, const std::string& keys = "") {
    auto result = fixture::run_program(fixture::program_path("kel"), args, root_->path(), keys);
    EXPECT_FALSE(result.timed_out) << result.out;
    return result;
  }

  // kel run by a shell after `before`, in the same process: $$ is kel's id.
  fixture::RunResult kel_after(const std::string& before, const std::vector<std::string>& args) {
    std::vector<std::string> shell_args{"-c", before + " && exec \"$0\" \"$@\"",
                                        fixture::program_path("kel")};
    shell_args.insert(shell_args.end(), args.begin(), args.end());
    auto result = fixture::run_program("/bin/sh", shell_args, root_->path(), "");
    EXPECT_FALSE(result.timed_out) << result.out;
    return result;
  }

  std::string net_dir() const {
    return fixture::host_dir(root_->path(), setup_, setup_.networks[0].directory);
  }
  std::string data_dir() const { return fixture::host_dir(root_->path(), setup_, setup_.data_dir); }
  std::string log() const {
    const auto path = fixture::find_file(data_dir(), "kel.log");
    return path ? fixture::read_file(*path).value_or("") : "";
  }
  // The log's lines without their time and the network's name.
  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    const std::string text = log();
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      if (end == std::string::npos) break;
      const std::string line = text.substr(at, end - at);
      const std::size_t after = line.find(" TESTNET ");
      lines.push_back(after == std::string::npos ? line : line.substr(after + 9));
      at = end + 1;
    }
    return lines;
  }
  // Over the file of that name in any case, else new.
  bool put_net_file(const std::string& name, const std::string& text) const {
    const auto path = fixture::find_file(net_dir(), name);
    return fixture::write_file(path.value_or(net_dir() + "/" + name), text);
  }

  std::unique_ptr<fixture::TempDir> root_;
  Bbs bbs_ = Bbs::wwiv4;
  fixture::BbsSetup setup_;
};

inline std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace sendrun
