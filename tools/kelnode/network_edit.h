#pragma once
// The edits of a network's node list that kelnode makes: a node added,
// changed or removed, a connection made or taken away, each in every file
// at once (BBSLIST.NET, CONNECT.NET and BINKP.NET), so that no file is left
// naming a node the others lack and no connection is left one-way.
//
// Each edit works on the texts in memory and gives the texts as they would
// be, with the way from each old text to its new one; nothing is written
// here. Lines the edit does not touch are kept byte for byte, and new lines
// take the form most node lines of their file have (line_form.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "netcheck/network_check.h"
#include "tools/kelnode/text_edit.h"

namespace kelnode {

enum class FileId { bbslist, connect, binkp };

// What a command gives of a node; a field not given is left as it is.
struct NodeFields {
  std::optional<std::string> name;
  std::optional<std::string> phone;
  std::optional<std::string> flags;
  std::optional<std::string> host;  // host[:port]
};

struct LinkRequest {
  unsigned node = 0;
  std::optional<std::string> cost;  // the file's usual cost when none is given
};

struct FileChange {
  FileId file = FileId::bbslist;
  std::string name;      // as on disk, or the name a new file gets
  bool created = false;  // there was no such file
  std::vector<DiffLine> script;
};

struct Change {
  std::string refusal;            // why the edit cannot be made; empty when it can
  std::vector<FileChange> files;  // the files that change, in the order above
  netcheck::NetworkFiles after;   // every file as it would be
};

// The placeholder phone of a node without one when the network has none
// that most nodes share.
constexpr const char* DEFAULT_PHONE = "000-000-0000";

// A node of the number, that no file uses yet, with a line in each file and
// its connections entered at both ends. `fields.name` is needed.
Change add_node(const netcheck::NetworkFiles& files, unsigned node, const NodeFields& fields,
                const std::vector<LinkRequest>& links);
// The fields given put on the node's lines (its first line in BBSLIST.NET,
// its last in BINKP.NET, as the nodes keep them).
Change set_node(const netcheck::NetworkFiles& files, unsigned node, const NodeFields& fields);
// Each node entered on the other's line; with a cost, that cost at both ends.
Change link_nodes(const netcheck::NetworkFiles& files, unsigned a, unsigned b,
                  const std::optional<std::string>& cost);
Change unlink_nodes(const netcheck::NetworkFiles& files, unsigned a, unsigned b);
// Every line of the node and every entry for it on another node's line.
Change remove_node(const netcheck::NetworkFiles& files, unsigned node);

// What keeps a field from fitting its record or line; empty when it fits.
std::string name_fault(std::string_view name);
std::string phone_fault(std::string_view phone);
std::string flags_fault(std::string_view flags);
std::string host_fault(std::string_view host);
std::string cost_fault(std::string_view cost);

}  // namespace kelnode
