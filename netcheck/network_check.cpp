/*
 * Loads a network's files from a directory, checks them against each other and returns the
 * findings as a sorted, counted report. read_network_files() fills in the texts that exist;
 * check_network() hands them to a Checker, which reads BBSLIST.NET first and CONNECT.NET second.
 * Those two passes fill per-node tables (listed, kept, dropped) that the later checks of
 * connections, routes and the other files look up, so their order matters. The tables are indexed
 * by node number and hold line numbers, with 0 for a node that has none. format_finding() and
 * format_summary() turn the result into text.
 */
#include "netcheck/network_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <memory>

#include "platform/dos_file.h"
#include "platform/fresh_memory.h"
#include "records/network_files.h"

namespace netcheck {

namespace {

using records::MAX_NODE_NUMBER;

// Indexed by any 16-bit number a reader gives.
constexpr std::size_t NUMBER_SLOTS = 65536;
// Zero serves twice: zero-filled tables start out with no node present, and a finding with this
// line concerns the file as a whole, which format_finding() prints without a line number.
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

// Readers can give any 16-bit number, so 0 and 32768 to 65535 do occur and have to be sorted out
// before a table is written.
bool in_range(unsigned node) {
  return node >= 1 && node <= MAX_NODE_NUMBER;
}

// The line of each node in one file, the first where a number is given
// twice; only nodes 1 to 32767 have one. (A file of 64 MB at most has fewer
// lines than 32 bits count.)
class LineOfNode {
 public:
  // make_unique zero-fills the array, which makes every slot NO_LINE. The extra slot lets a node
  // number be the index itself.
  LineOfNode() : lines_(std::make_unique<uint32_t[]>(MAX_NODE_NUMBER + 1)) {}
  // Any number may be asked for: 40000, say, gives NO_LINE instead of a read past the array.
  std::size_t operator[](unsigned node) const {
    return node <= MAX_NODE_NUMBER ? lines_[node] : NO_LINE;
  }
  bool has(unsigned node) const { return (*this)[node] != NO_LINE; }
  // Unlike reading, this does not test the range: the node must be at most 32767. A second call
  // replaces the line, which check_binkp() uses to follow the last entry.
  void set(unsigned node, std::size_t line) { lines_[node] = static_cast<uint32_t>(line); }

 private:
  std::unique_ptr<uint32_t[]> lines_;  // all NO_LINE at first
};

// The kept CONNECT.NET line of each node (the nodes keep each node's
// first): its number and where its links stand in one array of all kept
// lines' links, side by side, since the check of a link looks up both.
class KeptLines {
 public:
  // One slot for each number from 0 to 32767. A slot not yet filled has first and end both 0, an
  // empty range.
  KeptLines() : kept_(MAX_NODE_NUMBER + 1) {}
  // Room for the links of a CONNECT.NET of `size` bytes: an entry takes 4 at least ("1=0 ").
  void reserve(std::size_t size) { nodes_.reserve(size / 4 + 1); }
  // The array that a reader appends the links of the next line to.
  std::vector<uint16_t>& all() { return nodes_; }
  // The node's kept line, whose links were appended from `first` on.
  void keep(unsigned node, std::size_t line, std::size_t first) {
    // The end is the array's present size, so this must run before the next line's links are
    // appended. With 10 links held and 3 appended from there, first is 10 and end 13. Positions
    // are stored, not pointers, because the array may move as it grows.
    kept_[node] = {static_cast<uint32_t>(line), static_cast<uint32_t>(first),
                   static_cast<uint32_t>(nodes_.size())};
  }
  // The links appended from `first` on are of no kept line.
  void drop(std::size_t first) { nodes_.resize(first); }
  std::size_t line(unsigned node) const {
    return node <= MAX_NODE_NUMBER ? kept_[node].line : NO_LINE;
  }
  // Whether the nodes keep a line of the node: only nodes 1 to 32767 have one.
  bool has(unsigned node) const { return line(node) != NO_LINE; }
  // Of a node 0 to 32767; empty for one without a kept line.
  const uint16_t* begin(unsigned node) const { return nodes_.data() + kept_[node].first; }
  // As with begin(), the pointer holds only until the array grows; the checks that walk the links
  // run after CONNECT.NET has been read to its end.
  const uint16_t* end(unsigned node) const { return nodes_.data() + kept_[node].end; }
  // A plain search through the node's own links. The node must be at most 32767; one without a
  // kept line lists nothing.
  bool lists(unsigned node, unsigned to) const {
    return std::find(begin(node), end(node), to) != end(node);
  }

 private:
  struct Kept {
    uint32_t line = NO_LINE;
    uint32_t first = 0;
    uint32_t end = 0;
  };
  std::vector<Kept> kept_;
  std::vector<uint16_t> nodes_;
};

// Good for one run: the findings and tables build up in the members, and finish() moves the report
// out.
class Checker {
 public:
  // Both arguments are held by reference and must outlive the checker.
  Checker(const NetworkFiles& files, const CheckContext& context)
      : files_(files), context_(context) {}

  // The first two checks fill the tables that the others read, and check_routes() also needs the
  // coordinator found in BBSLIST.NET. A missing BBSLIST.NET or CONNECT.NET is itself an error,
  // reported inside its check, while the last three checks are skipped when their input is absent.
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
  // The finding carries the file's name as it stands in files_, because file_order() later finds
  // its place by comparing that name.
  void error(const NetworkFile& file, std::size_t line, std::string text) {
    report_.findings.push_back({Severity::error, file.name, line, std::move(text)});
  }
  void warning(const NetworkFile& file, std::size_t line, std::string text) {
    report_.findings.push_back({Severity::warning, file.name, line, std::move(text)});
  }

  void out_of_range(const NetworkFile& file, std::size_t line, unsigned node) {
    const std::string name = at_node(node);
    error(
        file, line,
        "node number " + name + " is outside 1 to 32767 (the nodes read the line as " + name + ")");
  }

  // In BBSLIST.NET and CONNECT.NET the nodes keep a node's first line.
  void given_again(const NetworkFile& file, std::size_t line, unsigned node, std::size_t first) {
    error(file, line,
          at_node(node) + " is given again (first at line " + std::to_string(first) +
              "); the nodes keep the first");
  }

  void check_bbslist() {
    const NetworkFile& file = files_.bbslist;
    if (!file.text) return error(file, NO_LINE, "there is no " + file.name);
    std::vector<unsigned> coordinators;
    records::BbsListReader reader(*file.text);
    records::BbsListView node;
    const uint16_t nc_flag = records::flag_bit('&');
    while (reader.next(node)) {
      // Counts repeated and out-of-range lines too, so zero means that the file has no node line
      // whatever, not merely no usable one.
      ++node_lines_;
      check_bbslist_node(node);
      if ((node.flags & nc_flag) != 0 && in_range(node.number)) coordinators.push_back(node.number);
    }
    if (node_lines_ == 0) error(file, NO_LINE, "no node line (no line begins with '@')");
    check_coordinators(coordinators);
  }

  void check_bbslist_node(const records::BbsListView& node) {
    const NetworkFile& file = files_.bbslist;
    // The range comes first, since the table is written without a test. Both early returns keep a
    // bad or repeated line out of the tables, so later checks see a node's first line only.
    if (!in_range(node.number)) return out_of_range(file, node.line, node.number);
    if (listed_.has(node.number))
      return given_again(file, node.line, node.number, listed_[node.number]);
    listed_.set(node.number, node.line);
    // Goes together with the entry in listed_: later loops rely on each number here being in
    // range, unique and having a line.
    listed_numbers_.push_back(node.number);
    if (node.overrun[0] != '\0')
      error(file, node.line,
            "the nodes' reader runs past the end of the line of " + at_node(node.number) + ": " +
                node.overrun);
    if (node.name.size() > records::NODE_NAME_WIDTH)
      warning(file, node.line,
              "the name of " + at_node(node.number) + " has " + std::to_string(node.name.size()) +
                  " characters; the nodes keep 39");
    if (node.phone.size() > records::NODE_PHONE_WIDTH)
      warning(file, node.line,
              "the phone of " + at_node(node.number) + " has " + std::to_string(node.phone.size()) +
                  " characters; the nodes keep 12");
    // Digits, blanks and tabs pass as a number: "12 34" gives no warning, while "A12" does because
    // of its letter.
    if (node.registration &&
        node.registration->find_first_not_of("0123456789 \t") != std::string_view::npos)
      warning(file, node.line,
              at_node(node.number) + " has \"[" + std::string(*node.registration) +
                  "]\", which the nodes read as a registration number: what stands in the "
                  "brackets is lost");
  }

  void check_coordinators(const std::vector<unsigned>& coordinators) {
    // A file without node lines has been reported as an error already; a missing coordinator would
    // only repeat it.
    if (node_lines_ == 0) return;
    if (coordinators.empty()) {
      warning(files_.bbslist, NO_LINE, "no node has the NC flag '&'");
    } else if (coordinators.size() > 1) {
      warning(files_.bbslist, listed_[coordinators[1]],
              "more than one node has the NC flag '&': " + node_names(coordinators));
    } else {
      // Set only when there is exactly one. With none or several, check_routes() starts from the
      // context's own node instead.
      coordinator_ = coordinators.front();
    }
  }

  void check_connect() {
    const NetworkFile& file = files_.connect;
    if (!file.text) return error(file, NO_LINE, "there is no " + file.name);
    records::ConnectReader reader(*file.text);
    links_.reserve(file.text->size());
    records::ConnectLineView line;
    bool any = false;
    // Marks where the coming line's links will begin in the shared array.
    std::size_t first = links_.all().size();
    bool misread = false;
    // The links go straight into the shared array, before it is known whether the line will be
    // kept; check_connect_line() then records their range or cuts them off again.
    while (reader.next_nodes(line, links_.all(), misread)) {
      any = true;
      check_connect_line(line, first, misread);
      // Read again after the check, which may have shortened the array: with 10 links before and 3
      // appended, the next line starts at 13 if this one was kept and at 10 if it was out of range
      // or repeated.
      first = links_.all().size();
    }
    if (!any) error(file, NO_LINE, "no node line (no line begins with '@')");
  }

  // A line whose links' nodes the reader appended to links_ from `first` on.
  void check_connect_line(const records::ConnectLineView& line, std::size_t first, bool misread) {
    const NetworkFile& file = files_.connect;
    if (!line.dropped.empty()) {
      // Remembered so that check_connections() does not also warn that this node has no line in
      // CONNECT.NET.
      if (in_range(line.node)) dropped_.set(line.node, line.line);
      const std::string name = at_node(line.node);
      return error(file, line.line,
                   "the nodes drop the line of " + name + ": " + line.dropped +
                       ", and every connection of " + name + " with it");
    }
    // Must come before keep(), which uses the number as an index without testing it.
    if (!in_range(line.node)) {
      links_.drop(first);
      return out_of_range(file, line.line, line.node);
    }
    // A line that the nodes dropped was not kept, so it does not count as the first: a later good
    // line of the same node is still accepted.
    if (links_.has(line.node)) {
      links_.drop(first);
      return given_again(file, line.line, line.node, links_.line(line.node));
    }
    kept_.push_back(static_cast<uint16_t>(line.node));
    links_.keep(line.node, line.line, first);
    if (misread) report_misreads(line);
  }

  // The entries of a kept line that the nodes misread, read again (rare).
  void report_misreads(const records::ConnectLineView& line) {
    // The fast reader only says that something was misread. This second reader sees the one line
    // alone, so findings use the line number from the first reading.
    records::ConnectReader again(line.text);
    records::ConnectLineView same;
    std::vector<records::ConnectLinkView> links;
    again.next(same, links);
    for (const records::ConnectLinkView& link : links) {
      if (link.misread != records::LinkMisread::none)
        error(files_.connect, line.line,
              "the line of " + at_node(line.node) + ": " + misread_text(link));
    }
  }

  // Whether the nodes keep a line of the node: only nodes 1 to 32767 have one.
  bool is_kept(unsigned node) const { return links_.has(node); }

  void check_connections() {
    // With either file missing, nodes would be reported one by one for what is already a single
    // error.
    if (!files_.bbslist.text || !files_.connect.text) return;
    for (const unsigned node : listed_numbers_) {
      // A dropped line has its own error, so only a node with no line of either kind is warned
      // about.
      if (!links_.has(node) && !dropped_.has(node))
        warning(files_.bbslist, listed_[node], at_node(node) + " has no line in CONNECT.NET");
    }
    for (const unsigned node : kept_) {
      const std::size_t line = links_.line(node);
      if (!listed_.has(node))
        warning(files_.connect, line, at_node(node) + " has a line here but is in no BBSLIST.NET");
      for (const uint16_t* to = links_.begin(node); to != links_.end(node); ++to) {
        // The cheap test comes first because check_link() builds texts, and a network has many
        // more sound links than faulty ones to go through.
        if (!is_sound_link(node, *to)) check_link(node, line, *to);
      }
    }
  }

  // Whether check_link() finds nothing to say of the link: the common case,
  // tested without building anything.
  bool is_sound_link(unsigned from, unsigned to) const {
    // Must stay in step with check_link(): a new warning there has no effect unless this is false
    // for its case. Link 40000 passes, as check_link() has no finding for it; link 0 fails the
    // first half and so gets its warning. A listed node without a kept line passes, since there is
    // no line to list the way back.
    return (listed_.has(to) || to > MAX_NODE_NUMBER) && (!is_kept(to) || links_.lists(to, from));
  }

  // At most one finding for a link: an unlisted target is reported as such, even when its line
  // also lacks the way back. Zero is outside the range and so falls through to its own text.
  void check_link(unsigned from, std::size_t line, unsigned to) {
    if (!listed_.has(to) && in_range(to)) {
      warning(files_.connect, line,
              at_node(from) + " connects to " + at_node(to) + ", which is in no BBSLIST.NET");
    } else if (to == 0) {
      warning(files_.connect, line, at_node(from) + " connects to @0, which is no node");
    } else if (is_kept(to) && !links_.lists(to, from)) {
      warning(files_.connect, line,
              at_node(from) + " connects to " + at_node(to) + ", but the line of " + at_node(to) +
                  " does not list " + at_node(from) + " (a one-way connection)");
    }
  }

  // The routes as the node-list compiler follows them: from the NC along
  // the entries of each node's own line, so that a node is reached only when
  // a route leads to it and it has a line of its own.
  void check_routes() {
    // Falls back to the caller's own node when BBSLIST.NET does not name exactly one coordinator.
    const std::optional<unsigned> start = coordinator_ ? coordinator_ : context_.own_node;
    if (!start || !in_range(*start) || listed_numbers_.empty() || !files_.connect.text) return;
    // Sized for any 16-bit number, as links may point outside 1 to 32767. Such a target is marked
    // and queued but leads nowhere, having no kept line.
    std::vector<uint8_t> reached(NUMBER_SLOTS, 0);
    std::vector<unsigned> queue;
    queue.reserve(kept_.size() + 1);
    queue.push_back(*start);
    reached[*start] = 1;
    // A breadth-first walk. It goes by index because push_back() may move the queue while it is
    // read. A node is marked as it is queued, so it enters once and rings of connections come to
    // an end.
    for (std::size_t next = 0; next < queue.size(); ++next) {
      const unsigned node = queue[next];
      if (!is_kept(node)) continue;
      for (const uint16_t* to = links_.begin(node); to != links_.end(node); ++to) {
        if (reached[*to] == 0) {
          reached[*to] = 1;
          queue.push_back(*to);
        }
      }
    }
    std::vector<unsigned> cut_off;
    // Being reached is not enough: a node to which @1 connects still counts as cut off if its own
    // line is missing or has no entries. The start node is exempt.
    for (const unsigned node : listed_numbers_) {
      const bool routed =
          reached[node] != 0 && is_kept(node) && links_.begin(node) != links_.end(node);
      if (node != *start && !routed) cut_off.push_back(node);
    }
    if (cut_off.empty()) return;
    // The report keeps the nodes as a list as well, while the findings get one warning for them
    // together, placed at the first one's line.
    report_.cut_off = cut_off;
    warning(files_.bbslist, listed_[cut_off.front()],
            "no route from the NC " + at_node(*start) + " reaches " + node_names(cut_off) +
                (cut_off.size() == 1 ? ": it gets" : ": they get") + " no update");
  }

  void check_binkp() {
    const NetworkFile& file = files_.binkp;
    // Holds the latest line of each node, unlike the tables of the first two files, which hold the
    // first.
    LineOfNode last;
    records::BinkpReader reader(*file.text);
    records::BinkpView entry;
    while (reader.next(entry)) {
      if (!entry.fault.empty())
        error(file, entry.line, "the line of @" + std::string(entry.key) + " " + entry.fault);
      // An entry may have a fault and still name a node; then it goes on to count as that node's
      // entry.
      if (!entry.node) continue;
      if (last.has(*entry.node)) {
        error(file, last[*entry.node],
              "@" + std::string(entry.key) + " is given again at line " +
                  std::to_string(entry.line) + "; the nodes keep the last");
      }
      last.set(*entry.node, entry.line);
    }
    for (const unsigned node : listed_numbers_) {
      if (!last.has(node))
        warning(files_.bbslist, listed_[node], at_node(node) + " has no entry in " + file.name);
    }
    // Each on a line of its own, so that their order is the lines' order.
    for (unsigned node = 1; node <= MAX_NODE_NUMBER; ++node) {
      // The loop runs by node number; finish() puts these findings in line order.
      if (last.has(node) && !listed_.has(node))
        warning(file, last[node], at_node(node) + " is in no BBSLIST.NET");
    }
  }

  void check_subs() {
    const NetworkFile& file = files_.subs;
    // One slot for each 16-bit number, so a category number from either file can be the index.
    std::vector<bool> categories(NUMBER_SLOTS, false);
    if (files_.categ.text) {
      for (const records::Category& category : records::read_categories(*files_.categ.text))
        categories[category.number] = true;
    }
    for (const records::SubsEntry& entry : records::read_subs_list(*file.text)) {
      // Builds the text only when a finding needs it, as most entries are expected to pass. It
      // refers to the loop's entry and is used only within the same round.
      const auto sub = [&entry] {
        return "sub " + std::string(entry.view.subtype) + " of @" + std::string(entry.view.host);
      };
      if (!entry.fault.empty()) {
        error(file, entry.line, "the line of " + sub() + " " + entry.fault);
        // The checks below read the host's number without testing that it is there, so an entry
        // with a fault must not reach them.
        continue;
      }
      if (files_.bbslist.text && !listed_.has(*entry.host))
        warning(file, entry.line, "the host of " + sub() + " is in no BBSLIST.NET");
      // Category 0 is not looked up, and without the category file there is nothing to compare
      // with.
      if (files_.categ.text && entry.category && *entry.category != 0 &&
          !categories[*entry.category])
        warning(file, entry.line,
                sub() + " is in category " + std::to_string(*entry.category) + ", which " +
                    files_.categ.name + " lacks");
    }
  }

  void check_compiled_list() {
    // Without a node line to compare with, the whole compiled list would look outdated.
    if (!files_.bbslist.text || node_lines_ == 0) return;
    std::vector<bool> compiled(NUMBER_SLOTS, false);
    for (const uint16_t node : *context_.compiled_nodes) compiled[node] = true;
    std::vector<unsigned> missing;
    for (const unsigned node : listed_numbers_) {
      if (!compiled[node]) missing.push_back(node);
    }
    std::vector<unsigned> gone;
    // Keeps a number that the compiled list repeats from being named twice; number 0 is left out
    // as well.
    std::vector<bool> seen(NUMBER_SLOTS, false);
    for (const uint16_t node : *context_.compiled_nodes) {
      if (node != 0 && !listed_.has(node) && !seen[node]) gone.push_back(node);
      seen[node] = true;
    }
    if (missing.empty() && gone.empty()) return;
    // Both differences go into one finding: with @5 only in BBSLIST.NET and @9 only in the
    // compiled list, it reads "lacks @5 and still has @9".
    std::string text = "the compiled node list (BBSDATA.NET) ";
    if (!missing.empty()) text += "lacks " + node_names(missing);
    if (!missing.empty() && !gone.empty()) text += " and ";
    if (!gone.empty()) text += "still has " + node_names(gone);
    text += ": the sends go to the compiled list; compile the node list first";
    // Points at the first missing node's line. Nodes that are only in the compiled list have no
    // line in BBSLIST.NET, so the finding then concerns the whole file.
    warning(files_.bbslist, missing.empty() ? NO_LINE : listed_[missing.front()], text);
  }

  // The place of a file in files_.all(), which sets the order of the report; an unknown name sorts
  // last.
  int file_order(const std::string& name) const {
    const auto order = files_.all();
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
    // A member is not moved on return by itself, so the move is written out; report_ must not be
    // used afterwards.
    return std::move(report_);
  }

  const NetworkFiles& files_;
  const CheckContext& context_;
  Report report_;
  std::size_t node_lines_ = 0;            // of BBSLIST.NET
  std::vector<unsigned> listed_numbers_;  // in BBSLIST.NET's order, each once
  LineOfNode listed_;
  std::optional<unsigned> coordinator_;
  std::vector<uint16_t> kept_;  // the nodes of the kept lines, in CONNECT.NET's order
  KeptLines links_;
  // Only whether a node is present counts here; the line stored is not read.
  LineOfNode dropped_;
};

std::string plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

bool same_name(std::string_view a, std::string_view b) {
  // The sizes must match first, because std::equal reads as many characters of b as a has. The
  // casts are needed as tolower() is undefined for negative values other than EOF, which a plain
  // char above 127 can give.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Fills in `error` on each way to false, so the caller can pass it on unchanged.
bool read_whole(const std::string& path, std::string& text, std::string& error) {
  dos::File file;
  if (!file.open_host(path, dos::OpenMode::read_only)) {
    error = path + " cannot be opened";
    return false;
  }
  const long length = file.length();
  // The sign is tested before the cast, which would turn a negative length into a huge size.
  if (length < 0 || static_cast<std::size_t>(length) > MAX_FILE_SIZE) {
    error = path + (length < 0 ? " cannot be read" : " is too large to be a network file");
    return false;
  }
  // The storage is backed in one call before resize() first writes it.
  text.reserve(static_cast<std::size_t>(length));
  fresh_memory::back_now(text.data(), static_cast<std::size_t>(length));
  text.resize(static_cast<std::size_t>(length));
  const long got = length == 0 ? 0 : file.read(text.data(), text.size());
  if (got < 0) {
    error = path + " cannot be read";
    return false;
  }
  // Fewer bytes may arrive than the length promised; without this cut the text would end in zero
  // bytes.
  text.resize(static_cast<std::size_t>(got));
  return true;
}

}  // namespace

// A file that is not in the directory is no failure: its text stays unset, and the checks decide
// what that means. After a failed read, the files loaded before it stay filled in.
bool read_network_files(const std::string& host_dir, NetworkFiles& files, std::string& error) {
  const auto names = dos::list_directory(host_dir);
  if (!names) {
    error = host_dir + " cannot be read";
    return false;
  }
  for (NetworkFile* file : files.all()) {
    const auto found = std::find_if(names->begin(), names->end(), [&](const std::string& name) {
      return same_name(name, file->name);
    });
    if (found == names->end()) continue;
    // From here on the findings show the file's name as it is spelled on the disk.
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

// Gives "CONNECT.NET:12: error: ..." for a line and "CONNECT.NET: error: ..." for the file as a
// whole.
std::string format_finding(const Finding& finding) {
  std::string text = finding.file;
  if (finding.line != NO_LINE) text += ":" + std::to_string(finding.line);
  text += finding.severity == Severity::error ? ": error: " : ": warning: ";
  return text + finding.text;
}

// Leaves out a count of zero: 2 errors and 1 warning give "2 errors, 1 warning", 2 errors alone "2
// errors".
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
