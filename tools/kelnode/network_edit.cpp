/*
 * Works out one change to a network's three node files in memory and returns it as a Change,
 * without writing anything to disk. Each public operation builds an Editor, which wraps the files
 * in one EditedFile apiece, checks the request, edits single lines and collects the results in
 * finish(). A refused request comes back with a reason instead of edited files. The nodes' own
 * readers decide which lines are node lines, LineForm gives edited and new lines their layout, and
 * TextEdit gathers the line edits. Line indexes are taken once from the original text and are not
 * renumbered by later edits.
 */
#include "tools/kelnode/network_edit.h"

#include <algorithm>
#include <array>

#include "records/network_files.h"
#include "tools/kelnode/line_form.h"
#include "tools/kelnode/network_nodes.h"
#include "tools/kelnode/tally.h"

namespace kelnode {

namespace {

using netcheck::NetworkFile;
using netcheck::NetworkFiles;

std::string at_node(unsigned node) {
  return "@" + std::to_string(node);
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Compares with the ASCII digits directly, so bytes above 0x7F, negative where char is signed, are
// simply no digits; std::isdigit may not be given such values.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The cast matters where char is signed: a byte such as 0xE9 would be negative there, thus below
// 0x20, and an accented letter would count as a control character. A tab counts as one.
bool has_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool has_blank(std::string_view text) {
  return text.find_first_of(" \t") != std::string_view::npos;
}

// The node of a CONNECT.NET entry "node=cost" as the nodes read it.
std::optional<unsigned> entry_node(std::string_view entry) {
  // The value is capped at each digit, so a long run of digits cannot overflow: "70000=1" goes 7,
  // 70, 700, 7000 and then 65535. At least one digit and an '=' right after the digits are
  // required, so "=5", "12" and "x=1" give no node, while "12=" gives 12 with an empty cost.
  std::size_t at = 0;
  unsigned value = 0;
  while (at < entry.size() && is_digit(entry[at])) {
    value = std::min(65535u, value * 10 + static_cast<unsigned>(entry[at] - '0'));
    ++at;
  }
  if (at == 0 || at == entry.size() || entry[at] != '=') return std::nullopt;
  return value;
}

std::string_view entry_cost(std::string_view entry) {
  const std::size_t equals = entry.find('=');
  return equals == std::string_view::npos ? std::string_view() : entry.substr(equals + 1);
}

// The result is a view into the line, so it must not be used once the string behind the line is
// changed or gone.
std::string_view token_text(std::string_view line, const Token& token) {
  return line.substr(token.start, token.end - token.start);
}

// One file being edited: its lines, the form of its node lines, and the
// node each node line is for.
class EditedFile {
 public:
  struct NodeLine {
    std::size_t index = 0;  // counted from 0
    // When empty, the line matches no node in lines_of and makes in_node_order answer no.
    std::optional<unsigned> node;
  };

  // Keeps a view of the file's text, not a copy, so the NetworkFile must outlive this object. A
  // file that does not exist is edited as an empty text under the new name, and its form has no
  // lines to learn from.
  EditedFile(FileKind kind, const NetworkFile& file, const std::string& fallback_end,
             std::string new_name)
      : kind_(kind),
        exists_(file.text.has_value()),
        name_(exists_ ? file.name : std::move(new_name)),
        text_(exists_ ? std::string_view(*file.text) : std::string_view()),
        form_(kind, text_),
        edit_(text_, usual_line_end(text_, fallback_end)) {
    index_node_lines();
  }

  FileKind kind() const { return kind_; }
  bool exists() const { return exists_; }
  const std::string& name() const { return name_; }
  std::string_view original() const { return text_; }
  const LineForm& form() const { return form_; }
  const std::vector<NodeLine>& node_lines() const { return node_lines_; }
  std::string_view line(std::size_t index) const { return edit_.text_of(index); }
  void set_line(std::size_t index, std::string text) { edit_.replace(index, std::move(text)); }
  void erase_line(std::size_t index) { edit_.erase(index); }

  // A node may have several lines, and they come in file order. Callers choose: set and link edit
  // the first, set_host the last, while unlink and remove go through all of them.
  std::vector<std::size_t> lines_of(unsigned node) const {
    std::vector<std::size_t> lines;
    for (const NodeLine& line : node_lines_) {
      if (line.node == node) lines.push_back(line.index);
    }
    return lines;
  }

  // In node order where the file is, else after its last node line.
  void insert_node_line(unsigned node, std::string text) {
    edit_.insert_before(place_for(node), std::move(text));
  }

  bool changed() const { return edit_.changed(); }
  std::string result() const { return edit_.result(); }
  std::vector<DiffLine> script() const { return edit_.script(); }

 private:
  void index_node_lines() {
    if (!exists_) return;
    // The readers count lines from 1, the edits from 0.
    const auto add = [this](std::size_t line, std::optional<unsigned> node) {
      node_lines_.push_back({line - 1, node});
    };
    switch (kind_) {
      case FileKind::bbslist:
        for (const auto& entry : records::read_bbslist(text_)) add(entry.line, entry.number);
        break;
      case FileKind::connect:
        for (const auto& entry : records::read_connect(text_)) add(entry.line, entry.node);
        break;
      case FileKind::binkp:
        for (const auto& entry : records::read_binkp(text_)) add(entry.line, entry.node);
        break;
    }
  }

  // The numbers must rise strictly from above 0, so a repeated number, as in 1, 5, 5, or a line
  // without one makes the file unordered. place_for relies on this before it reads the numbers.
  bool in_node_order() const {
    unsigned previous = 0;
    for (const NodeLine& line : node_lines_) {
      if (!line.node || *line.node <= previous) return false;
      previous = *line.node;
    }
    return true;
  }

  // Gives the index of the original line to insert before. With @1, @5 and @9 at indexes 1, 2 and
  // 3, node 7 moves the place from 1 to 2 to 3, so it lands before @9. A node below the first goes
  // before the first node line. Comment lines after the next lower node end up after the new line,
  // since the place is directly behind that node's line. Without node lines it is the end of the
  // file.
  std::size_t place_for(unsigned node) const {
    if (node_lines_.empty()) return edit_.lines().size();
    if (!in_node_order()) return node_lines_.back().index + 1;
    std::size_t place = node_lines_.front().index;
    for (const NodeLine& line : node_lines_) {
      if (*line.node < node) place = line.index + 1;
    }
    return place;
  }

  // The order of these members matters, because they are initialised in it: name_ and text_ need
  // exists_, and form_ and edit_ need text_.
  FileKind kind_;
  bool exists_;
  std::string name_;
  std::string_view text_;
  LineForm form_;
  TextEdit edit_;
  std::vector<NodeLine> node_lines_;
};

// What most entries of CONNECT.NET write as a cost.
struct CostStyle {
  std::optional<std::string> usual;
  std::optional<std::size_t> decimals;  // the digits after a '.', none without a '.'
  bool entries_sorted = true;           // lines of several entries list them in node order
};

// Each readable entry votes for its cost and for its number of decimals; one that cannot be read
// votes for neither but makes its line unsorted.
CostStyle cost_style(const EditedFile& connect) {
  Tally<std::string> costs;
  Tally<std::optional<std::size_t>> decimals;
  std::size_t sorted = 0;
  std::size_t unsorted = 0;
  for (const EditedFile::NodeLine& node_line : connect.node_lines()) {
    const std::string_view line = connect.line(node_line.index);
    const std::vector<Token> tokens = tokens_of(FileKind::connect, line);
    unsigned previous = 0;
    bool in_order = true;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      const std::string_view entry = token_text(line, tokens[i]);
      const auto node = entry_node(entry);
      in_order = in_order && node && *node > previous;
      previous = node.value_or(0);
      if (!node) continue;
      const std::string_view cost = entry_cost(entry);
      costs.add(std::string(cost));
      const std::size_t dot = cost.find('.');
      // "0.25" counts as 2 decimals. A cost without a '.' votes as its own case, so that whole
      // numbers can win over fractions.
      decimals.add(dot == std::string_view::npos ? std::nullopt
                                                 : std::optional(cost.size() - dot - 1));
    }
    // Only lines with the number and at least two entries say anything about order.
    if (tokens.size() > 2) ++(in_order ? sorted : unsorted);
  }
  CostStyle style;
  if (const auto usual = costs.most_common()) style.usual = usual->first;
  if (const auto common = decimals.most_common()) style.decimals = common->first;
  // A tie, or no line to judge by, counts as sorted.
  style.entries_sorted = sorted >= unsorted;
  return style;
}

// A cost given without a fraction written as the file writes its costs.
std::string written_cost(const CostStyle& style, std::string_view given) {
  // With one decimal usual, "5" becomes "5.0", while "2.50" stays as given; without usual decimals
  // "5" stays "5".
  if (given.find('.') != std::string_view::npos || !style.decimals) return std::string(given);
  return std::string(given) + "." + std::string(*style.decimals, '0');
}

// Serves a single operation. Each one settles its refusals before it edits a line; unlink learns
// only by searching that there is nothing to remove, but then it has changed nothing either.
class Editor {
 public:
  explicit Editor(const NetworkFiles& files)
      : files_(files),
        fallback_end_(network_line_end(files)),
        bbslist_(FileKind::bbslist, files.bbslist, fallback_end_, "bbslist.net"),
        connect_(FileKind::connect, files.connect, fallback_end_, "connect.net"),
        binkp_(FileKind::binkp, files.binkp, fallback_end_, "binkp.net"),
        costs_(cost_style(connect_)) {}

  // All links are checked before the first edit. The entries accepted so far are handed to
  // link_fault, which finds a node given twice in them. The new node gets a CONNECT.NET line even
  // without links, but a BINKP.NET line only with a host.
  Change add(unsigned node, const NodeFields& fields, const std::vector<LinkRequest>& links) {
    if (!fields.name) return refused("a new node needs --name");
    if (std::string fault = field_faults(fields); !fault.empty()) return refused(fault);
    if (const auto used = where_used(files_, node))
      return refused(at_node(node) + " is in use (" + *used +
                     "); `kelnode next` gives a free number");
    std::vector<std::pair<unsigned, std::string>> entries;
    for (const LinkRequest& link : links) {
      if (std::string fault = link_fault(node, link, entries); !fault.empty())
        return refused(fault);
      entries.emplace_back(link.node, link.cost ? written_cost(costs_, *link.cost) : usual_cost());
    }
    bbslist_.insert_node_line(node, new_bbslist_line(node, fields));
    add_connections(node, entries);
    if (fields.host) binkp_.insert_node_line(node, new_binkp_line(node, *fields.host));
    return finish();
  }

  // Fields that are not given stay as they are, whereas flags given as an empty text are taken
  // out. The edits follow one another on a copy of the node's first line, each splitting it into
  // fields again, since the one before may have moved them.
  Change set(unsigned node, const NodeFields& fields) {
    const std::vector<std::size_t> lines = bbslist_.lines_of(node);
    if (lines.empty()) return refused("there is no " + at_node(node) + " in " + bbslist_.name());
    if (std::string fault = field_faults(fields); !fault.empty()) return refused(fault);
    std::string line(bbslist_.line(lines.front()));
    if (fields.name) line = set_field(line, Field::name, quoted(*fields.name));
    if (fields.phone) line = set_field(line, Field::phone, "*" + *fields.phone);
    if (fields.flags) line = set_flags(line, *fields.flags);
    if (line != bbslist_.line(lines.front())) bbslist_.set_line(lines.front(), line);
    if (fields.host) set_host(node, *fields.host);
    return finish();
  }

  Change link(unsigned a, unsigned b, const std::optional<std::string>& cost) {
    if (std::string fault = pair_fault(a, b); !fault.empty()) return refused(fault);
    if (cost) {
      if (std::string fault = cost_fault(*cost); !fault.empty()) return refused(fault);
    }
    // Without a cost, one end that is there already gives its cost to the other.
    std::optional<std::string> written =
        cost ? std::optional(written_cost(costs_, *cost)) : std::nullopt;
    // The cost found is copied as written, and a's line is asked first. If a lists b at 1.0 and b
    // lists a at 3.0, linking them without a cost leaves 1.0 on both lines.
    if (!written) written = cost_on_line(a, b);
    if (!written) written = cost_on_line(b, a);
    if (!written) written = usual_cost();
    std::vector<std::pair<unsigned, std::string>> new_lines;
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
      const std::vector<std::size_t> lines = connect_.lines_of(from);
      if (lines.empty()) {
        new_lines.emplace_back(from, new_connect_line(from, {{to, *written}}));
      } else {
        set_entry(lines.front(), to, *written);
      }
    }
    // Both nodes may lack a line and belong at the same place, because place_for sees only the
    // lines the file had. Inserting the lower number first is what orders them: with @1 and @9
    // present, 3 and 5 both go right after @1.
    std::sort(new_lines.begin(), new_lines.end());
    for (auto& [node, text] : new_lines) connect_.insert_node_line(node, std::move(text));
    return finish();
  }

  // A connection listed at one end only is removed as well; the refusal comes only when neither
  // end lists the other. The nodes need not be in BBSLIST.NET, so leftover entries can be cleared.
  Change unlink(unsigned a, unsigned b) {
    if (a == b) return refused(at_node(a) + " is not connected to itself");
    std::size_t removed = 0;
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
      for (const std::size_t line : connect_.lines_of(from)) removed += remove_entries(line, to);
    }
    if (removed == 0)
      return refused(at_node(a) + " and " + at_node(b) + " are not connected in " +
                     connect_.name());
    return finish();
  }

  Change remove(unsigned node) {
    if (!where_used(files_, node)) return refused("no file has " + at_node(node));
    for (EditedFile* file : {&bbslist_, &connect_, &binkp_}) {
      for (const std::size_t line : file->lines_of(node)) file->erase_line(line);
    }
    // The remaining CONNECT.NET lines lose their entries for the node, so that none points to a
    // node that is gone. The node's own lines are skipped because they were erased just above.
    for (const EditedFile::NodeLine& line : connect_.node_lines()) {
      if (line.node != node) remove_entries(line.index, node);
    }
    return finish();
  }

 private:
  // The first file that has a line end at all decides for those that have none, such as a file
  // about to be created. It is static because the constructor calls it before the other members
  // exist.
  static std::string network_line_end(const NetworkFiles& files) {
    for (const NetworkFile* file : {&files.bbslist, &files.connect, &files.binkp}) {
      if (file->text && file->text->find('\n') != std::string::npos)
        return usual_line_end(*file->text, "\r\n");
    }
    return "\r\n";
  }

  Change refused(std::string why) const {
    Change change;
    change.refusal = std::move(why);
    return change;
  }

  std::string field_faults(const NodeFields& fields) const {
    const std::array<
        std::pair<const std::optional<std::string>*, std::string (*)(std::string_view)>, 4>
        checks{{{&fields.name, name_fault},
                {&fields.phone, phone_fault},
                {&fields.flags, flags_fault},
                {&fields.host, host_fault}}};
    for (const auto& [field, fault_of] : checks) {
      // A field not given is skipped, but one given as an empty text is still checked: empty flags
      // pass, while an empty name, phone or host is refused.
      if (!*field) continue;
      if (std::string fault = fault_of(**field); !fault.empty()) return fault;
    }
    return "";
  }

  bool listed(unsigned node) const { return !bbslist_.lines_of(node).empty(); }

  std::string pair_fault(unsigned a, unsigned b) const {
    if (a == b) return at_node(a) + " cannot be connected to itself";
    for (const unsigned node : {a, b}) {
      if (!listed(node)) return "there is no " + at_node(node) + " in " + bbslist_.name();
    }
    return "";
  }

  std::string link_fault(unsigned node, const LinkRequest& link,
                         const std::vector<std::pair<unsigned, std::string>>& entries) const {
    if (link.node == node) return at_node(node) + " cannot be connected to itself";
    if (!listed(link.node))
      return "--link " + std::to_string(link.node) + ": there is no " + at_node(link.node) +
             " in " + bbslist_.name();
    if (std::any_of(entries.begin(), entries.end(),
                    [&](const auto& entry) { return entry.first == link.node; }))
      return "--link " + std::to_string(link.node) + " is given twice";
    return link.cost ? cost_fault(*link.cost) : "";
  }

  // Without a readable entry in CONNECT.NET there are no usual decimals either, so the cost is a
  // plain "0".
  std::string usual_cost() const { return costs_.usual.value_or(written_cost(costs_, "0")); }

  // --- BBSLIST.NET --------------------------------------------------------------

  // The phone most nodes share, when more than one shares it.
  std::string placeholder_phone() const {
    // A highest count of 1 means that no phone is shared, and a phone of some single node must not
    // be given to the new one. Phones A, A, B give A; phones A, B give DEFAULT_PHONE.
    Tally<std::string> phones;
    for (const records::BbsListNode& node : records::read_bbslist(bbslist_.original())) {
      if (node.has_phone) phones.add(node.phone);
    }
    const auto common = phones.most_common();
    return common && common->second > 1 ? common->first : DEFAULT_PHONE;
  }

  // The speed field most node lines have, when most have one.
  std::optional<std::string> usual_speed() const {
    Tally<std::string> speeds;
    std::size_t lines = 0;
    std::size_t with_speed = 0;
    for (const EditedFile::NodeLine& node_line : bbslist_.node_lines()) {
      const std::string_view line = bbslist_.line(node_line.index);
      ++lines;
      for (const Token& token : tokens_of(FileKind::bbslist, line)) {
        if (token.field != Field::speed) continue;
        speeds.add(std::string(token_text(line, token)));
        ++with_speed;
        // Stopping at the first speed makes with_speed a count of lines, which the comparison
        // below needs.
        break;
      }
    }
    const auto common = speeds.most_common();
    // More than half of the lines must have a speed: 2 of 4 is not enough, 3 of 5 is.
    if (!common || with_speed * 2 <= lines) return std::nullopt;
    return common->first;
  }

  std::string new_bbslist_line(unsigned node, const NodeFields& fields) const {
    std::vector<std::pair<Field, std::string>> parts{
        {Field::number, at_node(node)},
        {Field::phone, "*" + fields.phone.value_or(placeholder_phone())}};
    if (const auto speed = usual_speed()) parts.emplace_back(Field::speed, *speed);
    if (fields.flags && !fields.flags->empty()) parts.emplace_back(Field::flags, *fields.flags);
    parts.emplace_back(Field::name, quoted(*fields.name));
    return bbslist_.form().render(parts);
  }

  // The last field of its kind replaced, as the nodes keep the last; put in
  // where there is none.
  std::string set_field(const std::string& line, Field field, const std::string& text) const {
    const std::vector<Token> tokens = tokens_of(FileKind::bbslist, line);
    // Counts down from the last token to token 1; token 0, the node number, is never replaced.
    // With five tokens i runs 4, 3, 2, 1.
    for (std::size_t i = tokens.size(); i-- > 1;) {
      if (tokens[i].field == field) return bbslist_.form().replace(line, i, text);
    }
    return bbslist_.form().insert(line, field, text);
  }

  // The flags in one run where the first one stood.
  std::string set_flags(std::string line, const std::string& flags) const {
    // Extra runs are removed from the back, one per pass, until the first is left to be replaced
    // or removed. The line is split again each time because a removal shifts the positions of the
    // fields. Setting "<" on a line with "&" before the name and "!" after it drops the "!" and
    // turns the "&" into "<".
    while (true) {
      const std::vector<Token> tokens = tokens_of(FileKind::bbslist, line);
      std::vector<std::size_t> runs;
      for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i].field == Field::flags) runs.push_back(i);
      }
      if (runs.size() > 1) {
        line = bbslist_.form().remove(line, runs.back());
      } else if (runs.size() == 1) {
        return flags.empty() ? bbslist_.form().remove(line, runs.front())
                             : bbslist_.form().replace(line, runs.front(), flags);
      } else {
        return flags.empty() ? line : bbslist_.form().insert(line, Field::flags, flags);
      }
    }
  }

  // --- CONNECT.NET --------------------------------------------------------------

  std::string new_connect_line(unsigned node,
                               std::vector<std::pair<unsigned, std::string>> entries) const {
    // Where the file's lines are sorted, links given as 9 and 2 are written 2 first; otherwise
    // they keep the order in which they were given.
    if (costs_.entries_sorted)
      std::stable_sort(entries.begin(), entries.end(),
                       [](auto& x, auto& y) { return x.first < y.first; });
    std::vector<std::pair<Field, std::string>> parts{{Field::number, at_node(node)}};
    for (const auto& [to, cost] : entries)
      parts.emplace_back(parts.size() == 1 ? Field::first_entry : Field::entry,
                         std::to_string(to) + "=" + cost);
    return connect_.form().render(parts);
  }

  // Enters each link at both ends with the same cost. A linked node that has no CONNECT.NET line
  // yet gets one holding just this entry. New lines are collected and sorted before insertion, as
  // in link.
  void add_connections(unsigned node,
                       const std::vector<std::pair<unsigned, std::string>>& entries) {
    std::vector<std::pair<unsigned, std::string>> new_lines{
        {node, new_connect_line(node, entries)}};
    for (const auto& [other, cost] : entries) {
      const std::vector<std::size_t> lines = connect_.lines_of(other);
      if (lines.empty()) {
        new_lines.emplace_back(other, new_connect_line(other, {{node, cost}}));
      } else {
        set_entry(lines.front(), node, cost);
      }
    }
    std::sort(new_lines.begin(), new_lines.end());
    for (auto& [number, text] : new_lines) connect_.insert_node_line(number, std::move(text));
  }

  std::optional<std::string> cost_on_line(unsigned from, unsigned to) const {
    for (const std::size_t index : connect_.lines_of(from)) {
      const std::string_view line = connect_.line(index);
      for (const Token& token : tokens_of(FileKind::connect, line)) {
        const std::string_view entry = token_text(line, token);
        if (token.field != Field::number && entry_node(entry) == to)
          return std::string(entry_cost(entry));
      }
      // Only the node's first line is asked, the same one that set_entry changes.
      break;
    }
    return std::nullopt;
  }

  // `to` entered on the line at the cost, in node order where the line is;
  // an entry that is there already gets the cost.
  void set_entry(std::size_t index, unsigned to, const std::string& cost) {
    // A copy, since the token positions belong to this text while set_line replaces the line.
    const std::string line(connect_.line(index));
    const std::vector<Token> tokens = tokens_of(FileKind::connect, line);
    const std::string text = std::to_string(to) + "=" + cost;
    unsigned previous = 0;
    bool in_order = true;
    std::optional<std::size_t> before;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      const std::string_view entry = token_text(line, tokens[i]);
      const auto node = entry_node(entry);
      if (node == to) {
        // An entry that already reads the same is left alone, so linking twice does not mark the
        // file as changed.
        if (entry != text) connect_.set_line(index, connect_.form().replace(line, i, text));
        return;
      }
      in_order = in_order && node && *node > previous;
      previous = node.value_or(0);
      if (!before && node && *node > to) before = i;
    }
    // Whether the line is sorted is known only after the whole loop. On "@5 1=0 4=0" node 3 goes
    // before token 2, giving "@5 1=0 3=0 4=0"; on "@5 4=0 1=0", or where no entry is higher, it
    // goes to the end.
    const std::size_t at = in_order && before ? *before : tokens.size();
    connect_.set_line(index, connect_.form().insert_at(line, at, Field::entry, text));
  }

  // Takes out repeated entries too, one per pass with the fields split anew, and returns how many
  // there were, which unlink uses to tell whether the nodes were connected. A line that loses its
  // last entry stays, with its number alone.
  std::size_t remove_entries(std::size_t index, unsigned node) {
    std::string line(connect_.line(index));
    std::size_t removed = 0;
    while (true) {
      const std::vector<Token> tokens = tokens_of(FileKind::connect, line);
      std::optional<std::size_t> found;
      for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (entry_node(token_text(line, tokens[i])) == node) found = i;
      }
      if (!found) break;
      line = connect_.form().remove(line, *found);
      ++removed;
    }
    if (removed > 0) connect_.set_line(index, line);
    return removed;
  }

  // --- BINKP.NET ----------------------------------------------------------------

  std::string new_binkp_line(unsigned node, const std::string& host) const {
    return binkp_.form().render({{Field::number, at_node(node)}, {Field::host, host}});
  }

  void set_host(unsigned node, const std::string& host) {
    const std::vector<std::size_t> lines = binkp_.lines_of(node);
    if (lines.empty()) return binkp_.insert_node_line(node, new_binkp_line(node, host));
    const std::string line(binkp_.line(lines.back()));
    const std::vector<Token> tokens = tokens_of(FileKind::binkp, line);
    // Token 1 is what stands after the number. It is replaced and anything behind it is kept; a
    // line with only the number gets the host inserted.
    const std::string edited = tokens.size() > 1 ? binkp_.form().replace(line, 1, host)
                                                 : binkp_.form().insert(line, Field::host, host);
    if (edited != line) binkp_.set_line(lines.back(), edited);
  }

  // Starts from a copy of all the files and overwrites just the changed ones, so `after` is the
  // whole network as it will be. `files` lists only what changed, hence a request that alters
  // nothing yields an empty list without a refusal. The third value of an item is true for a file
  // that did not exist.
  Change finish() const {
    Change change;
    change.after = files_;
    const std::array<std::tuple<FileId, const EditedFile*, NetworkFile*>, 3> files{
        {{FileId::bbslist, &bbslist_, &change.after.bbslist},
         {FileId::connect, &connect_, &change.after.connect},
         {FileId::binkp, &binkp_, &change.after.binkp}}};
    for (const auto& [id, file, after] : files) {
      if (!file->changed()) continue;
      change.files.push_back({id, file->name(), !file->exists(), file->script()});
      after->name = file->name();
      after->text = file->result();
    }
    return change;
  }

  // Initialised in this order: the line end must be known before the three files, and connect_
  // must be ready before costs_ is learned from it. files_ is a reference, so the caller's files
  // must outlive the Editor.
  const NetworkFiles& files_;
  std::string fallback_end_;
  EditedFile bbslist_;
  EditedFile connect_;
  EditedFile binkp_;
  CostStyle costs_;
};

}  // namespace

// Returns the first fault found, or an empty text for a usable name, as the other fault functions
// do. The length is counted in bytes, so a letter encoded in two bytes takes two places.
std::string name_fault(std::string_view name) {
  if (records::trim_blanks(name).empty()) return "the name is empty";
  if (name.find('"') != std::string_view::npos)
    return "the name " + quoted(name) + " holds a '\"', which ends the name in BBSLIST.NET";
  if (has_control(name)) return "the name holds a control character";
  if (records::trim_blanks(name) != name)
    return "the name " + quoted(name) + " has blanks at an end, which the nodes drop";
  if (name.size() > records::NODE_NAME_WIDTH)
    return "the name " + quoted(name) + " has " + std::to_string(name.size()) +
           " characters; a node's record keeps 39";
  return "";
}

// The phone is checked without its leading "*", which add and set put before it.
std::string phone_fault(std::string_view phone) {
  if (phone.empty()) return "the phone is empty";
  if (has_blank(phone) || has_control(phone) || phone.find('"') != std::string_view::npos)
    return "the phone " + quoted(phone) +
           " holds a blank, a quote or a control character, which BBSLIST.NET cannot carry in a "
           "phone";
  if (phone.size() > records::NODE_PHONE_WIDTH)
    return "the phone " + quoted(phone) + " has " + std::to_string(phone.size()) +
           " characters; a node's record keeps 12";
  return "";
}

// An empty text passes, which is how set is asked to take the flags out.
std::string flags_fault(std::string_view flags) {
  for (const char c : flags) {
    if (!records::is_node_flag(c))
      return std::string("'") + c + "' in the flags " + quoted(flags) +
             " is no node flag (they are &%^~$\\|<>!/?_+=)";
  }
  return "";
}

std::string host_fault(std::string_view host) {
  if (host.empty()) return "the host is empty";
  if (has_blank(host) || has_control(host))
    return "the host " + quoted(host) + " holds a blank or a control character";
  // The host is tried out on a sample line with the reader for BINKP.NET, so its own fault text
  // can be passed on. Blanks had to be refused before, as they would split the host into several
  // fields.
  const std::vector<records::BinkpEntry> entries = records::read_binkp("@1 " + std::string(host));
  if (entries.size() != 1 || !entries.front().fault.empty())
    return "a BINKP.NET line with the host " + quoted(host) + " " +
           (entries.size() == 1 ? entries.front().fault : std::string("is no single line"));
  return "";
}

std::string cost_fault(std::string_view cost) {
  const std::size_t dot = cost.find('.');
  const std::string_view whole = cost.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view("0") : cost.substr(dot + 1);
  // The test for emptiness is needed because all_of is true for an empty text. It refuses "5." and
  // ".5"; "1.2.3" fails on the second '.', which falls into the fraction. A cost without a '.'
  // passes with "0" as its fraction, and "123456" has a digit too many before the point.
  const auto digits = [](std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
  };
  if (!digits(whole) || !digits(fraction) || whole.size() > 5)
    return "the cost " + quoted(cost) + " is no number such as 0, 10 or 2.5";
  return "";
}

// The Editor is a temporary that ends with the call, so no edits carry over. To chain operations,
// pass the `after` of one Change as the files of the next.
Change add_node(const NetworkFiles& files, unsigned node, const NodeFields& fields,
                const std::vector<LinkRequest>& links) {
  return Editor(files).add(node, fields, links);
}

Change set_node(const NetworkFiles& files, unsigned node, const NodeFields& fields) {
  return Editor(files).set(node, fields);
}

Change link_nodes(const NetworkFiles& files, unsigned a, unsigned b,
                  const std::optional<std::string>& cost) {
  return Editor(files).link(a, b, cost);
}

Change unlink_nodes(const NetworkFiles& files, unsigned a, unsigned b) {
  return Editor(files).unlink(a, b);
}

Change remove_node(const NetworkFiles& files, unsigned node) {
  return Editor(files).remove(node);
}

}  // namespace kelnode
