#pragma once
// What the black-box tests and the fuzzers of whole runs share: the networks
// of their BBS trees and a fresh directory for each case.

#include <cstdint>
#include <memory>
#include <string>

#include "testing/bbs_fixture.h"

namespace fixture {

// A WWIV-type network in which this BBS is `own_node` with `own_flags`, two
// other nodes (one in another group) and every file a send takes.
inline NetworkSetup wwiv_network(const std::string& name, const std::string& directory,
                                 uint16_t own_node, uint16_t own_flags) {
  NetworkSetup net;
  net.name = name;
  net.directory = directory;
  net.own_node = own_node;
  net.nodes = {{own_node, "306-555-0001", name + " home", 1, own_flags},
               {9, "555-555-0009", "Neighbour", 1, 0},
               {12, "555-555-0012", "Far away", 2, 0}};
  net.files = {{"SUBS.LST", "subs of " + name + "\r\n"},
               {"FBACKHDR.NET", "feedback of " + name + "\r\n"}};
  give_clean_node_files(net);
  return net;
}

// A new, empty temporary directory in `dir` for the next case of a table;
// false when none could be made.
[[nodiscard]] inline bool fresh_dir(std::unique_ptr<TempDir>& dir) {
  dir = std::make_unique<TempDir>();
  return !dir->path().empty();
}

}  // namespace fixture
