#pragma once
// The sub coordinator's list of subs: the answers that the hosts of subs send
// to a ping (collected in SUBS.INF) and the SUBS.LST that is compiled from
// them and the current list.
//
// An answer line is what the network software of a host writes for each sub
// it offers: "%-7s %5u %-5s %s~%u", that is the subtype (up to 7 characters),
// the host's node number, its flag letters (A, G, N, R, T, possibly none), the
// description (up to 60 characters), a tilde and the category number. The
// BBS reads SUBS.LST line by line: a line whose first character is a blank or
// a control character is skipped; otherwise it takes the subtype, the host
// number and then, when fewer than 4 blanks follow the number, a word of flag
// letters, and the rest of the line is the description.
//
// Everything here works on bytes in memory; reading and writing the files is
// subs_files.h's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace subs {

constexpr std::size_t MAX_SUBTYPE_LENGTH = 7;
constexpr std::size_t MAX_DESCRIPTION_LENGTH = 60;
constexpr unsigned MIN_HOST = 1;
constexpr unsigned MAX_HOST = 65534;

struct Sub {
  std::string subtype;
  uint16_t host = 0;
  std::string flags;
  std::string description;
  std::optional<uint16_t> category;  // none when the answer carried no "~N"
};

// The line of SUBS.LST for a sub, without its line end.
std::string format_sub_line(const Sub& sub);

// One host's answer: the subs it offers, in the order it listed them.
struct Answer {
  uint16_t host = 0;
  std::vector<Sub> subs;
};

// What is wrong with one line of an input file, for the report.
struct Problem {
  std::size_t line = 0;  // counted from 1
  std::string what;
};

struct AnswerFile {
  std::vector<Answer> answers;  // in the order they arrived
  std::vector<Problem> problems;
  std::size_t skipped = 0;  // answer lines that did not parse
};

// Reads the text of SUBS.INF. Lines end in CR LF or LF alone; Ctrl-Z (DOS's
// end-of-file mark) is dropped wherever it stands, here as in SUBS.LST. An answer's text carries no
// line end after its last line, so the next answer appended to the file may start right after the
// category number: such a line is taken as two. Where one answer ends is found by what the lines
// say:
//   - a line from another host than the line before starts a new answer;
//   - so does a line that starts right behind the category of the line before;
//   - and so does a subtype that the host's current answer already listed.
// Lines that do not parse are reported with their line number and skipped,
// and take no part in where answers begin or end.
AnswerFile read_answers(std::string_view text);

// A sub line of the current SUBS.LST, kept as it is when its host is silent.
struct ListedSub {
  std::string subtype;
  uint16_t host = 0;
  std::string text;  // the line without its line end
};

struct CurrentList {
  // The lines the BBS skips (header, comments, blank lines) and the lines
  // whose host number cannot be read, in their order: kept at the top. Blank
  // lines at the end of the file are left out.
  std::vector<std::string> kept_lines;
  std::vector<ListedSub> subs;
  std::vector<Problem> problems;
  std::string line_end = "\r\n";  // LF when the file's lines end in LF alone, else CR LF
};

CurrentList read_current_list(std::string_view text);

struct SubRef {
  std::string subtype;
  uint16_t host = 0;
};

struct Compiled {
  std::string text;  // the new SUBS.LST
  std::size_t answers = 0;
  std::size_t skipped = 0;      // answer lines that did not parse
  std::vector<uint16_t> hosts;  // the hosts that answered, in ascending order
  std::size_t subs = 0;         // sub lines in the new list
  std::vector<SubRef> added;
  std::vector<SubRef> changed;
  std::vector<SubRef> dropped;  // the host answered without it
  std::vector<SubRef> kept_silent;
  std::vector<SubRef> dropped_silent;  // with drop_silent: its host did not answer
};

// The new SUBS.LST: the kept lines of the current list at the top, then one
// line per subtype and host, sorted by subtype without regard to case, then
// by host. A host's newest answer gives its subs; the subs of hosts that did
// not answer stay as they were, unless `drop_silent`.
Compiled compile(const AnswerFile& answers, const CurrentList& current, bool drop_silent);

// The summary shown after a run: answers, hosts, and every sub added,
// changed, dropped and kept from silent hosts, with its subtype and host.
std::string format_summary(const Compiled& compiled);

}  // namespace subs
