#include "netcheck/network_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>

#include "platform/dos_file.h"
#include "records/network_files.h"

namespace netcheck {

namespace {

using records::BbsListNode;
using records::BinkpEntry;
using records::ConnectLine;
using records::MAX_NODE_NUMBER;

constexpr std::size_t NODE_SLOTS = 65536;
constexpr std::size_t NO_LINE = 0;

std::string at_node(unsigned node) {
  return "@" + std::to_string(node);
}

std::string node_names(const std::vector<unsigned>& nodes) {
  std::string text;
  for (const unsigned node : nodes) {
    if (!text.empty()) text += ", ";
    text += at_node(node);
  }
  return text;
}

bool in_range(unsigned node) {
  return node >= 1 && node <= MAX_NODE_NUMBER;
}

// The line of each node in one file, the first where a number is given twice.
class LineOfNode {
 public:
  LineOfNode() : lines_(NODE_SLOTS, NO_LINE) {}
  std::size_t operator[](unsigned node) const { return lines_[node]; }
  bool has(unsigned node) const { return lines_[node] != NO_LINE; }
  void set(unsigned node, std::size_t line) { lines_[node] = line; }

 private:
  std::vector<std::size_t> lines_;
};

class Checker {
 public:
  Checker(const NetworkFiles& files, const CheckContext& context)
      : files_(files), context_(context) {}

  Report run() {
    check_bbslist();
    check_connect();
    check_connections();
    check_routes();
    if (files_.binkp.text) check_binkp();
    if (files_.subs.text) check_subs();
    if (context_.compiled_nodes) check_compiled_list();
    return finish();
  }

 private:
  void error(const NetworkFile& file, std::size_t line, std::string text) {
    report_.findings.push_back({Severity::error, file.name, line, std::move(text)});
  }
  void warning(const NetworkFile& file, std::size_t line, std::string text) {
    report_.findings.push_back({Severity::warning, file.name, line, std::move(text)});
  }

  void out_of_range(const NetworkFile& file, std::size_t line, const std::string& name) {
    error(
        file, line,
        "node number " + name + " is outside 1 to 32767 (the nodes read the line as " + name + ")");
  }

  // In BBSLIST.NET and CONNECT.NET the nodes keep a node's first line.
  void given_again(const NetworkFile& file, std::size_t line, const std::string& name,
                   std::size_t first) {
    error(file, line,
          name + " is given again (first at line " + std::to_string(first) +
              "); the nodes keep the first");
  }

  void check_bbslist() {
    const NetworkFile& file = files_.bbslist;
    if (!file.text) return error(file, NO_LINE, "there is no " + file.name);
    nodes_ = records::read_bbslist(*file.text);
    if (nodes_.empty()) error(file, NO_LINE, "no node line (no line begins with '@')");
    std::vector<unsigned> coordinators;
    for (const BbsListNode& node : nodes_) {
      check_bbslist_node(node);
      if (records::has_flag(node, '&') && in_range(node.number))
        coordinators.push_back(node.number);
    }
    check_coordinators(coordinators);
  }

  void check_bbslist_node(const BbsListNode& node) {
    const NetworkFile& file = files_.bbslist;
    const std::string name = at_node(node.number);
    if (!in_range(node.number)) return out_of_range(file, node.line, name);
    if (listed_.has(node.number)) return given_again(file, node.line, name, listed_[node.number]);
    listed_.set(node.number, node.line);
    listed_numbers_.push_back(node.number);
    if (!node.overrun.empty())
      error(file, node.line,
            "the nodes' reader runs past the end of the line of " + name + ": " + node.overrun);
    if (node.name.size() > records::NODE_NAME_WIDTH)
      warning(file, node.line,
              "the name of " + name + " has " + std::to_string(node.name.size()) +
                  " characters; the nodes keep 39");
    if (node.phone.size() > records::NODE_PHONE_WIDTH)
      warning(file, node.line,
              "the phone of " + name + " has " + std::to_string(node.phone.size()) +
                  " characters; the nodes keep 12");
    if (node.registration &&
        node.registration->find_first_not_of("0123456789 \t") != std::string::npos)
      warning(file, node.line,
              name + " has \"[" + *node.registration +
                  "]\", which the nodes read as a registration number: what stands in the "
                  "brackets is lost");
  }

  void check_coordinators(const std::vector<unsigned>& coordinators) {
    if (nodes_.empty()) return;
    if (coordinators.empty()) {
      warning(files_.bbslist, NO_LINE, "no node has the NC flag '&'");
    } else if (coordinators.size() > 1) {
      warning(files_.bbslist, listed_[coordinators[1]],
              "more than one node has the NC flag '&': " + node_names(coordinators));
    } else {
      coordinator_ = coordinators.front();
    }
  }

  void check_connect() {
    const NetworkFile& file = files_.connect;
    if (!file.text) return error(file, NO_LINE, "there is no " + file.name);
    connect_ = records::read_connect(*file.text);
    if (connect_.empty()) error(file, NO_LINE, "no node line (no line begins with '@')");
    for (const ConnectLine& line : connect_) check_connect_line(line);
  }

  void check_connect_line(const ConnectLine& line) {
    const NetworkFile& file = files_.connect;
    const std::string name = at_node(line.node);
    if (!line.dropped.empty()) {
      if (in_range(line.node)) dropped_.set(line.node, line.line);
      return error(file, line.line,
                   "the nodes drop the line of " + name + ": " + line.dropped +
                       ", and every connection of " + name + " with it");
    }
    if (!in_range(line.node)) return out_of_range(file, line.line, name);
    if (connect_line_.has(line.node))
      return given_again(file, line.line, name, connect_line_[line.node]);
    connect_line_.set(line.node, line.line);
    kept_.push_back(&line);
    for (const records::ConnectLink& link : line.links) {
      if (!link.misread.empty())
        error(file, line.line, "the line of " + name + ": " + link.misread);
    }
  }

  // The links of each node's kept line, for the one-way test and the routes.
  void index_links() {
    links_.assign(NODE_SLOTS, nullptr);
    for (const ConnectLine* line : kept_) links_[line->node] = line;
  }

  bool lists(unsigned from, unsigned to) const {
    const ConnectLine* line = links_[from];
    return line != nullptr &&
           std::any_of(line->links.begin(), line->links.end(),
                       [to](const records::ConnectLink& link) { return link.node == to; });
  }

  void check_connections() {
    index_links();
    if (!files_.bbslist.text || !files_.connect.text) return;
    for (const unsigned node : listed_numbers_) {
      if (!connect_line_.has(node) && !dropped_.has(node))
        warning(files_.bbslist, listed_[node], at_node(node) + " has no line in CONNECT.NET");
    }
    for (const ConnectLine* line : kept_) {
      const std::string name = at_node(line->node);
      if (!listed_.has(line->node))
        warning(files_.connect, line->line, name + " has a line here but is in no BBSLIST.NET");
      for (const records::ConnectLink& link : line->links) check_link(*line, link.node);
    }
  }

  void check_link(const ConnectLine& line, unsigned to) {
    const std::string from = at_node(line.node);
    if (!listed_.has(to) && in_range(to)) {
      warning(files_.connect, line.line,
              from + " connects to " + at_node(to) + ", which is in no BBSLIST.NET");
    } else if (to == 0) {
      warning(files_.connect, line.line, from + " connects to @0, which is no node");
    } else if (links_[to] != nullptr && !lists(to, line.node)) {
      warning(files_.connect, line.line,
              from + " connects to " + at_node(to) + ", but the line of " + at_node(to) +
                  " does not list " + from + " (a one-way connection)");
    }
  }

  // The routes as the node-list compiler follows them: from the NC along
  // the entries of each node's own line, so that a node is reached only when
  // a route leads to it and it has a line of its own.
  void check_routes() {
    const std::optional<unsigned> start = coordinator_ ? coordinator_ : context_.own_node;
    if (!start || !in_range(*start) || listed_numbers_.empty() || !files_.connect.text) return;
    std::vector<bool> reached(NODE_SLOTS, false);
    std::deque<unsigned> queue{*start};
    reached[*start] = true;
    while (!queue.empty()) {
      const ConnectLine* line = links_[queue.front()];
      queue.pop_front();
      if (line == nullptr) continue;
      for (const records::ConnectLink& link : line->links) {
        if (!reached[link.node]) {
          reached[link.node] = true;
          queue.push_back(link.node);
        }
      }
    }
    std::vector<unsigned> cut_off;
    for (const unsigned node : listed_numbers_) {
      const bool routed = reached[node] && links_[node] != nullptr && !links_[node]->links.empty();
      if (node != *start && !routed) cut_off.push_back(node);
    }
    if (cut_off.empty()) return;
    report_.cut_off = cut_off;
    warning(files_.bbslist, listed_[cut_off.front()],
            "no route from the NC " + at_node(*start) + " reaches " + node_names(cut_off) +
                (cut_off.size() == 1 ? ": it gets" : ": they get") + " no update");
  }

  void check_binkp() {
    const NetworkFile& file = files_.binkp;
    const std::vector<BinkpEntry> entries = records::read_binkp(*file.text);
    LineOfNode last;
    for (const BinkpEntry& entry : entries) {
      const std::string name = "@" + entry.key;
      if (!entry.fault.empty()) error(file, entry.line, "the line of " + name + " " + entry.fault);
      if (!entry.node) continue;
      if (last.has(*entry.node)) {
        error(file, last[*entry.node],
              name + " is given again at line " + std::to_string(entry.line) +
                  "; the nodes keep the last");
      }
      last.set(*entry.node, entry.line);
    }
    for (const unsigned node : listed_numbers_) {
      if (!last.has(node))
        warning(files_.bbslist, listed_[node], at_node(node) + " has no entry in " + file.name);
    }
    for (const BinkpEntry& entry : entries) {
      if (entry.node && last[*entry.node] == entry.line && !listed_.has(*entry.node))
        warning(file, entry.line, at_node(*entry.node) + " is in no BBSLIST.NET");
    }
  }

  void check_subs() {
    const NetworkFile& file = files_.subs;
    std::vector<bool> categories(NODE_SLOTS, false);
    if (files_.categ.text) {
      for (const records::Category& category : records::read_categories(*files_.categ.text))
        categories[category.number] = true;
    }
    for (const records::SubsEntry& entry : records::read_subs_list(*file.text)) {
      const std::string sub =
          "sub " + std::string(entry.view.subtype) + " of @" + std::string(entry.view.host);
      if (!entry.fault.empty()) {
        error(file, entry.line, "the line of " + sub + " " + entry.fault);
        continue;
      }
      if (files_.bbslist.text && !listed_.has(*entry.host))
        warning(file, entry.line, "the host of " + sub + " is in no BBSLIST.NET");
      if (files_.categ.text && entry.category && *entry.category != 0 &&
          !categories[*entry.category])
        warning(file, entry.line,
                sub + " is in category " + std::to_string(*entry.category) + ", which " +
                    files_.categ.name + " lacks");
    }
  }

  void check_compiled_list() {
    if (!files_.bbslist.text || nodes_.empty()) return;
    std::vector<bool> compiled(NODE_SLOTS, false);
    for (const uint16_t node : *context_.compiled_nodes) compiled[node] = true;
    std::vector<unsigned> missing;
    for (const unsigned node : listed_numbers_) {
      if (!compiled[node]) missing.push_back(node);
    }
    std::vector<unsigned> gone;
    std::vector<bool> seen(NODE_SLOTS, false);
    for (const uint16_t node : *context_.compiled_nodes) {
      if (node != 0 && !listed_.has(node) && !seen[node]) gone.push_back(node);
      seen[node] = true;
    }
    if (missing.empty() && gone.empty()) return;
    std::string text = "the compiled node list (BBSDATA.NET) ";
    if (!missing.empty()) text += "lacks " + node_names(missing);
    if (!missing.empty() && !gone.empty()) text += " and ";
    if (!gone.empty()) text += "still has " + node_names(gone);
    text += ": the sends go to the compiled list; compile the node list first";
    warning(files_.bbslist, missing.empty() ? NO_LINE : listed_[missing.front()], text);
  }

  int file_order(const std::string& name) const {
    const std::array<const NetworkFile*, 5> order{&files_.bbslist, &files_.connect, &files_.binkp,
                                                  &files_.subs, &files_.categ};
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (order[i]->name == name) return static_cast<int>(i);
    }
    return static_cast<int>(order.size());
  }

  Report finish() {
    std::stable_sort(report_.findings.begin(), report_.findings.end(),
                     [this](const Finding& a, const Finding& b) {
                       const int fa = file_order(a.file);
                       const int fb = file_order(b.file);
                       return fa != fb ? fa < fb : a.line < b.line;
                     });
    for (const Finding& finding : report_.findings)
      ++(finding.severity == Severity::error ? report_.errors : report_.warnings);
    return std::move(report_);
  }

  const NetworkFiles& files_;
  const CheckContext& context_;
  Report report_;
  std::vector<BbsListNode> nodes_;
  std::vector<unsigned> listed_numbers_;  // in BBSLIST.NET's order, each once
  LineOfNode listed_;
  std::optional<unsigned> coordinator_;
  std::vector<ConnectLine> connect_;
  std::vector<const ConnectLine*> kept_;  // the lines the nodes keep, each node's first
  LineOfNode connect_line_;
  LineOfNode dropped_;
  std::vector<const ConnectLine*> links_;
};

std::string plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool read_whole(const std::string& path, std::string& text, std::string& error) {
  dos::File file;
  if (!file.open_host(path, dos::OpenMode::read_only)) {
    error = path + " cannot be opened";
    return false;
  }
  const long length = file.length();
  if (length < 0 || static_cast<std::size_t>(length) > MAX_FILE_SIZE) {
    error = path + (length < 0 ? " cannot be read" : " is too large to be a network file");
    return false;
  }
  text.resize(static_cast<std::size_t>(length));
  const long got = length == 0 ? 0 : file.read(text.data(), text.size());
  if (got < 0) {
    error = path + " cannot be read";
    return false;
  }
  text.resize(static_cast<std::size_t>(got));
  return true;
}

}  // namespace

bool read_network_files(const std::string& host_dir, NetworkFiles& files, std::string& error) {
  const auto names = dos::list_directory(host_dir);
  if (!names) {
    error = host_dir + " cannot be read";
    return false;
  }
  for (NetworkFile* file :
       {&files.bbslist, &files.connect, &files.binkp, &files.subs, &files.categ}) {
    const auto found = std::find_if(names->begin(), names->end(), [&](const std::string& name) {
      return same_name(name, file->name);
    });
    if (found == names->end()) continue;
    file->name = *found;
    std::string text;
    if (!read_whole(host_dir + "/" + *found, text, error)) return false;
    file->text = std::move(text);
  }
  return true;
}

Report check_network(const NetworkFiles& files, const CheckContext& context) {
  return Checker(files, context).run();
}

std::string format_finding(const Finding& finding) {
  std::string text = finding.file;
  if (finding.line != NO_LINE) text += ":" + std::to_string(finding.line);
  text += finding.severity == Severity::error ? ": error: " : ": warning: ";
  return text + finding.text;
}

std::string count_text(const Report& report) {
  if (report.errors == 0 && report.warnings == 0) return "no findings";
  if (report.warnings == 0) return plural(report.errors, "error");
  if (report.errors == 0) return plural(report.warnings, "warning");
  return plural(report.errors, "error") + ", " + plural(report.warnings, "warning");
}

std::string format_summary(const Report& report, std::string_view directory) {
  return count_text(report) + " in " + std::string(directory);
}

}  // namespace netcheck
