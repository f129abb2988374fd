// The readers of a network's files (BBSLIST.NET, CONNECT.NET, BINKP.NET,
// SUBS.LST, CATEG.NET), which come from the network's nodes and its
// coordinator's hand, and the check over them. The input is a flag byte
// (bits 0-4: each of the five files is there; bit 5: an own node follows as
// two bytes, little-endian; bit 6: a compiled node list follows as one part
// of 16-bit node numbers; bit 7: the files go through a directory, under
// lower-case names), then the first four files as parts and CATEG.NET as the
// rest. Whatever they hold, every line a reader gives is a line of the text
// that it reads, the readers of a line at a time read as those of a whole
// file, and every finding names a line of a file that is there, in order,
// counted once.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "netcheck/network_check.h"
#include "records/network_files.h"

namespace {

using netcheck::NetworkFile;
using netcheck::NetworkFiles;

// The loops below index the result of NetworkFiles::all() up to this count, so it has to match the
// number of files all() gives. Position i there is also bit i of the input's flag byte.
constexpr std::size_t FILE_COUNT = 5;

struct Input {
  NetworkFiles files;
  netcheck::CheckContext context;
  bool through_directory = false;
};

// Takes the parts in a fixed order, the optional ones when their flag bit is set. Changing that
// order gives saved inputs another meaning.
Input read_input(const uint8_t* data, std::size_t size) {
  fuzz::InputParts parts(data, size);
  Input input;
  const uint8_t flags = parts.byte();
  if ((flags & 0x20) != 0) {
    // The low byte is read in a statement of its own, because C++ does not fix which operand of |
    // is evaluated first. Bytes 2A 00 give node 42.
    const unsigned low = parts.byte();
    input.context.own_node = low | static_cast<unsigned>(parts.byte()) << 8;
  }
  if ((flags & 0x40) != 0) {
    const std::string_view list = parts.next();
    std::vector<uint16_t> nodes;
    // Two bytes make one node number, and an odd byte at the end is dropped: a part of 5 bytes
    // gives 2 nodes. The casts to uint8_t keep a byte above 127 from being sign-extended into the
    // high half.
    for (std::size_t at = 0; at + 1 < list.size(); at += 2)
      nodes.push_back(static_cast<uint16_t>(static_cast<uint8_t>(list[at]) |
                                            static_cast<uint8_t>(list[at + 1]) << 8));
    // With bit 6 set the list is assigned even when its part is empty; without it the context
    // keeps its default.
    input.context.compiled_nodes = std::move(nodes);
  }
  input.through_directory = (flags & 0x80) != 0;
  // These are pointers into input.files, so a text set through them lands in the result.
  const auto files = input.files.all();
  for (std::size_t i = 0; i < FILE_COUNT; ++i) {
    // The part is taken whether or not its file is there, so flipping one presence bit does not
    // shift the texts of the files after it.
    const std::string_view text = i + 1 < FILE_COUNT ? parts.next() : parts.rest();
    // A file whose bit is clear keeps no text at all, which the checks treat differently from a
    // file that is there but empty.
    if ((flags & 1u << i) != 0) files[i]->text = std::string(text);
  }
  return input;
}

// Changes the ASCII letters A-Z and leaves other bytes alone, whatever the locale: "CONNECT.NET"
// becomes "connect.net".
std::string lower_case(std::string name) {
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name;
}

// The files written into the private directory and read back as kelcheck
// reads them: the same texts, under the names on disk.
void read_back(NetworkFiles& files) {
  // The directory outlives a single input, so a file left by an earlier one would be read here as
  // present.
  fuzz::clear_work_dir();
  for (const NetworkFile* file : files.all()) {
    if (file->text) fuzz::write_file(lower_case(file->name), *file->text);
  }
  NetworkFiles read;
  std::string error;
  fuzz::check(netcheck::read_network_files(fuzz::work_dir(), read, error),
              "the private directory can be read");
  const auto written = files.all();
  const auto found = read.all();
  for (std::size_t i = 0; i < FILE_COUNT; ++i) {
    // Comparing the optionals compares presence as well as text: an empty file must come back as
    // empty, not as missing.
    fuzz::check(found[i]->text == written[i]->text, "a file reads back as written");
    fuzz::check(
        found[i]->name == (written[i]->text ? lower_case(written[i]->name) : written[i]->name),
        "a file is named as on disk, or by its usual name when it is not there");
  }
  // From here on the files carry their names on disk, which check_report needs to match a finding
  // to its file.
  files = std::move(read);
}

// A line that a reader names: a line of the text, one that does not go back.
void check_line(const std::vector<records::TextLine>& lines, std::size_t line, std::size_t& last) {
  // The check aborts on failure, so callers may index lines[line - 1] once check_line returns.
  fuzz::check(line >= 1 && line <= lines.size(), "a reader names a line of the text");
  fuzz::check(line > last, "a reader gives the lines in order, each once");
  last = line;
}

// Adds to check_line what the node files share. Blanks before the '@' are allowed, and the line is
// looked up in the split text rather than taken from the reader.
void check_node_line(const std::vector<records::TextLine>& lines, std::size_t line,
                     std::size_t& last) {
  check_line(lines, line, last);
  const std::string_view trimmed = records::trim_blanks(lines[line - 1].text);
  fuzz::check(!trimmed.empty() && trimmed[0] == '@', "a node line begins with '@'");
}

// Splits the text and proves the split by putting it together again, so that the line numbers
// checked against it can be relied on.
std::vector<records::TextLine> checked_lines(std::string_view text) {
  const std::vector<records::TextLine> lines = records::split_lines(text);
  std::string joined;
  std::size_t number = 0;
  for (const records::TextLine& line : lines) {
    // `joined` holds what came before this line, so its size is the offset the line must have. In
    // "ab\ncd", split at the newline, the second line is number 2 at offset 3.
    fuzz::check(line.number == ++number && line.offset == joined.size(),
                "the lines stand where the text has them");
    joined.append(line.text).append(line.end);
  }
  fuzz::check(joined == text, "the lines and their ends make up the text");
  return lines;
}

// Runs the readers over each file that is there. Where a reader of a line at a time exists, it is
// stepped once for each entry of the whole-file result and compared with it.
void check_readers(const NetworkFiles& files) {
  if (files.bbslist.text) {
    const auto lines = checked_lines(*files.bbslist.text);
    std::size_t last = 0;
    records::BbsListReader reader(*files.bbslist.text);
    records::BbsListView view;
    for (const records::BbsListNode& node : records::read_bbslist(*files.bbslist.text)) {
      check_node_line(lines, node.line, last);
      fuzz::check(node.number <= 65535, "a node number is a 16-bit number");
      // next() comes first in the condition because it fills the view that the rest compares. If
      // it stops early, the check fails here.
      fuzz::check(reader.next(view) && view.line == node.line && view.number == node.number &&
                      view.phone == node.phone && view.name == node.name &&
                      view.registration == node.registration && view.overrun == node.overrun &&
                      ((view.flags & records::flag_bit('&')) != 0) == records::has_flag(node, '&'),
                  "a node line reads alike line by line and all at once");
    }
    // The loop shows that the stepping reader finds no fewer lines; this last call shows that it
    // finds no more.
    fuzz::check(!reader.next(view), "both readers find the same node lines");
  }
  if (files.connect.text) {
    const auto lines = checked_lines(*files.connect.text);
    std::size_t last = 0;
    records::ConnectReader reader(*files.connect.text);
    records::ConnectLineView view;
    std::vector<records::ConnectLinkView> links;
    // One vector serves all the lines, so the size comparison below also fails if next() leaves
    // links of an earlier line in it.
    for (const records::ConnectLine& line : records::read_connect(*files.connect.text)) {
      check_node_line(lines, line.line, last);
      fuzz::check(line.dropped.empty() || line.links.empty(), "a dropped line keeps no link");
      fuzz::check(reader.next(view, links) && view.line == line.line && view.node == line.node &&
                      view.dropped == line.dropped && links.size() == line.links.size(),
                  "a connect line reads alike line by line and all at once");
      // links[i] is in range because the check above has already compared the two sizes.
      for (std::size_t i = 0; i < line.links.size(); ++i) {
        const records::ConnectLink& link = line.links[i];
        fuzz::check(link.node <= 65535, "a linked node is a 16-bit number");
        fuzz::check(links[i].node == link.node && links[i].text == link.text &&
                        records::misread_text(links[i]) == link.misread,
                    "a link reads alike line by line and all at once");
      }
    }
    fuzz::check(!reader.next(view, links), "both readers find the same connect lines");
  }
  if (files.binkp.text) {
    const auto lines = checked_lines(*files.binkp.text);
    std::size_t last = 0;
    records::BinkpReader reader(*files.binkp.text);
    records::BinkpView view;
    for (const records::BinkpEntry& entry : records::read_binkp(*files.binkp.text)) {
      check_node_line(lines, entry.line, last);
      // An entry with a node must have its plain decimal text as key: node 7 goes with "7", and
      // "007" would fail. An entry without a node may have another key.
      fuzz::check(!entry.node || std::to_string(*entry.node) == entry.key,
                  "a node is looked up by the decimal text of its number");
      fuzz::check(reader.next(view) && view.line == entry.line && view.key == entry.key &&
                      view.node == entry.node && view.host == entry.host &&
                      view.port == entry.port && view.fault == entry.fault,
                  "a binkp line reads alike line by line and all at once");
    }
    fuzz::check(!reader.next(view), "both readers find the same binkp lines");
  }
  if (files.subs.text) {
    const auto lines = checked_lines(*files.subs.text);
    std::size_t last = 0;
    // Here check_line is used, not check_node_line, since a line of this file need not begin with
    // '@'.
    for (const records::SubsEntry& entry : records::read_subs_list(*files.subs.text)) {
      check_line(lines, entry.line, last);
      // An entry with a fault is excused from the limits. For the others the host is tested for
      // presence before it is read.
      fuzz::check(
          !entry.fault.empty() || (entry.host && *entry.host >= records::MIN_SUB_HOST &&
                                   *entry.host <= records::MAX_SUB_HOST &&
                                   entry.view.subtype.size() <= records::MAX_SUBTYPE_LENGTH),
          "a sub without a fault has a host and subtype the BBS carries");
    }
  }
  if (files.categ.text) {
    const auto lines = checked_lines(*files.categ.text);
    std::size_t last = 0;
    for (const records::Category& category : records::read_categories(*files.categ.text))
      check_line(lines, category.line, last);
  }
}

// Which of the five files a finding is in, and how many lines it has.
std::optional<std::size_t> file_index(NetworkFiles& files, const std::string& name) {
  const auto all = files.all();
  for (std::size_t i = 0; i < FILE_COUNT; ++i) {
    // The match is exact, case included, so it depends on findings using the name held in
    // NetworkFile.
    if (all[i]->name == name) return i;
  }
  return std::nullopt;
}

// Goes through the findings once, keeping the place of the previous one and its own count of
// errors, then compares the report's totals and printed forms with them.
void check_report(NetworkFiles& files, const netcheck::Report& report) {
  const auto all = files.all();
  std::size_t errors = 0;
  std::size_t last_file = 0;
  std::size_t last_line = 0;
  for (const netcheck::Finding& finding : report.findings) {
    const std::optional<std::size_t> index = file_index(files, finding.file);
    fuzz::check(index.has_value(), "a finding is in one of the five files");
    const NetworkFile& file = *all[*index];
    if (!file.text) {
      fuzz::check(finding.line == 0 && finding.text == "there is no " + file.name,
                  "the only finding in a file that is not there is that it is not");
    } else {
      fuzz::check(finding.line <= records::split_lines(*file.text).size(),
                  "a finding names a line of its file");
    }
    fuzz::check(*index > last_file || (*index == last_file && finding.line >= last_line),
                "the findings come file by file, each in line order");
    last_file = *index;
    last_line = finding.line;
    fuzz::check(!finding.text.empty(), "a finding says something");
    const std::string line = netcheck::format_finding(finding);
    fuzz::check(line.compare(0, finding.file.size(), finding.file) == 0 &&
                    line.find('\n') == std::string::npos,
                "a finding is printed on one line, its file's name first");
    if (finding.severity == netcheck::Severity::error) ++errors;
  }
  // What is not an error must be counted as a warning, so the two totals add up to the number of
  // findings.
  fuzz::check(report.errors == errors && report.warnings == report.findings.size() - errors,
              "every finding is counted once, by its severity");
  const std::string summary = netcheck::format_summary(report, "net");
  // " in net" is 7 characters. Asking for more than 7 requires some text before it and keeps the
  // subtraction from wrapping below zero.
  fuzz::check(summary.size() > 7 && summary.compare(summary.size() - 7, 7, " in net") == 0,
              "the summary names the directory");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Input input = read_input(data, size);
  // This comes before the readers and the check, so that both work on the texts and names that
  // came back from the disk.
  if (input.through_directory) read_back(input.files);
  check_readers(input.files);
  const netcheck::Report report = netcheck::check_network(input.files, input.context);
  check_report(input.files, report);
  return 0;
}
