#pragma once
// The check of a network's files as its nodes read them: what the nodes'
// software would drop, misread or lose (errors), and what leaves a node cut
// off or something left over while the network still works (warnings). One
// finding a line in the form compilers use, "FILE:LINE: error: TEXT", each
// naming the nodes it is about as @N.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace netcheck {

enum class Severity { error, warning };

struct Finding {
  Severity severity = Severity::error;
  std::string file;      // the file's name as on disk
  std::size_t line = 0;  // counted from 1; 0 for the file as a whole
  std::string text;
};

// One of the files: its name as on disk (its usual name when it is not
// there) and its whole text, none when it is not there.
struct NetworkFile {
  std::string name;
  std::optional<std::string> text;
};

struct NetworkFiles {
  NetworkFile bbslist{"BBSLIST.NET", {}};
  NetworkFile connect{"CONNECT.NET", {}};
  NetworkFile binkp{"BINKP.NET", {}};
  NetworkFile subs{"SUBS.LST", {}};
  NetworkFile categ{"CATEG.NET", {}};

  // The five in the order of the check's findings.
  std::array<NetworkFile*, 5> all() { return {&bbslist, &connect, &binkp, &subs, &categ}; }
  std::array<const NetworkFile*, 5> all() const {
    return {&bbslist, &connect, &binkp, &subs, &categ};
  }
};

// No network's files come near it; a larger one is not read.
constexpr std::size_t MAX_FILE_SIZE = 64u * 1024u * 1024u;

// Reads the files of a host directory, names matched without regard to
// case, each whole in one read. False, with `error` saying why, when the
// directory or one of its files cannot be read.
bool read_network_files(const std::string& host_dir, NetworkFiles& files, std::string& error);

// What a BBS adds to a bare directory.
struct CheckContext {
  // Where routes start when BBSLIST.NET gives no single NC ('&'): the BBS's
  // own node. Without either the routes are not followed.
  std::optional<unsigned> own_node;
  // The nodes of the compiled node list (BBSDATA.NET), which the sends go
  // to; none in a bare directory.
  std::optional<std::vector<uint16_t>> compiled_nodes;
};

struct Report {
  std::vector<Finding> findings;  // file by file, each in line order
  std::size_t errors = 0;
  std::size_t warnings = 0;
  // The nodes of BBSLIST.NET that no route from the NC reaches, in its
  // order: those the "no route" warning names.
  std::vector<unsigned> cut_off;
};

Report check_network(const NetworkFiles& files, const CheckContext& context = {});

// "FILE:LINE: error: TEXT", "FILE: warning: TEXT" for the file as a whole.
std::string format_finding(const Finding& finding);
// "2 errors, 1 warning in DIR", "no findings in DIR".
std::string format_summary(const Report& report, std::string_view directory);
// "2 errors, 1 warning", "no findings".
std::string count_text(const Report& report);

}  // namespace netcheck
