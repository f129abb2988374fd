#pragma once
// The text files by which a WWIV-type network describes itself, read as the
// nodes' own software reads them: BBSLIST.NET (the nodes), CONNECT.NET (who
// calls whom at what cost), BINKP.NET (where a node is called), SUBS.LST (the
// subs and their hosts) and CATEG.NET (the subs' categories).
//
// The nodes read each file line by line and trim blanks at both ends of a
// line first; a line that does not then begin with '@' is no node line and is
// passed over (SUBS.LST has a line form of its own). What a reader here gives
// is what a node takes from a line, with what it would drop or misread said
// in words, and every line keeps its place in the text, so that a checker can
// name the line and an editor can rewrite one line and keep the rest byte for
// byte. Everything works on the whole text in memory.
//
// Each file has two readers of the same reading: one that gives every line
// with fields of its own (read_bbslist, ...), and one that gives a line at a
// time, its fields views into the text (BbsListReader, ...), which allocates
// nothing for a line unless the line has a fault to tell: what a check of
// every line of a network of 32,767 nodes reads with.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// The highest node number of a network: node numbers are 1 to 32767.
constexpr unsigned MAX_NODE_NUMBER = 32767;
// What a node's record keeps of a BBSLIST.NET line's name and phone (the
// name and phone fields of BBSDATA.NET less their terminating NUL).
constexpr std::size_t NODE_NAME_WIDTH = 39;
constexpr std::size_t NODE_PHONE_WIDTH = 12;
// The port a node calls when BINKP.NET gives none.
constexpr unsigned DEFAULT_BINKP_PORT = 24554;

// One line of a text: where it stands and how it ends.
struct TextLine {
  std::size_t number = 0;  // counted from 1
  std::size_t offset = 0;  // of its first byte in the text
  std::string_view text;   // without its line end
  std::string_view end;    // "\r\n", "\n", or empty for a last line without one
};
// The lines of a text, each ending in LF or CR LF; a text that ends with a
// line end has no empty line after it.
std::vector<TextLine> split_lines(std::string_view text);

// A line as the nodes read it: blanks (spaces, tabs, CR, LF, VT, FF) trimmed
// at both ends.
std::string_view trim_blanks(std::string_view line);

// --- BBSLIST.NET: "@node *phone #speed flags [registration] "name"" ------

struct BbsListNode {
  std::size_t line = 0;
  // As the nodes read it: the number after '@' (leading blanks skipped),
  // 65535 when larger; 0 when there is none.
  unsigned number = 0;
  std::string phone;  // after '*' up to a blank, as written
  bool has_phone = false;
  std::string name;  // between the quotes, trimmed as the nodes trim it
  bool has_name = false;
  std::string flags;  // the flag characters outside phone, name and brackets, in order
  std::optional<std::string> registration;  // what stands between '[' and ']'
  // What makes the nodes' reader run past the end of the line ('*', '"' or
  // '[' left open at its end, '@' or '#' as its last character); empty when
  // nothing does.
  std::string overrun;
};
bool is_node_flag(char c);
bool has_flag(const BbsListNode& node, char flag);

std::vector<BbsListNode> read_bbslist(std::string_view text);

// The node lines of a text, one at a time: the lines that begin with '@'
// once trimmed, trimmed.
class NodeLines {
 public:
  explicit NodeLines(std::string_view text) : text_(text) {}
  // The next node line and its number; false after the last.
  bool next(std::size_t& number, std::string_view& line);
  // The end of the whole text, which a search may read up to past a line.
  const char* end() const { return text_.data() + text_.size(); }

 private:
  friend class BbsListReader;
  friend class ConnectReader;
  friend class BinkpReader;
  // next(), for the readers of the files, which take it in their own steps.
  bool advance(std::size_t& number, std::string_view& line);
  std::size_t next_line_feed();

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t number_ = 0;
  // The line feeds are found 64 characters at a time: where the block
  // looked at begins, and a bit for each line feed in it not yet taken.
  std::size_t block_ = 0;
  uint64_t feeds_ = 0;
  bool looked_ = false;
};

// A BBSLIST.NET node line as views into the text.
struct BbsListView {
  std::size_t line = 0;
  unsigned number = 0;
  std::string_view phone;
  bool has_phone = false;
  std::string_view name;
  bool has_name = false;
  uint16_t flags = 0;  // flag_bit() of each node flag the line has
  std::optional<std::string_view> registration;
  const char* overrun = "";  // as BbsListNode's
};
// The bit of a node flag in BbsListView.flags; 0 for another character.
uint16_t flag_bit(char flag);

class BbsListReader {
 public:
  explicit BbsListReader(std::string_view text) : lines_(text) {}
  // The next node line; false after the last.
  bool next(BbsListView& node);

 private:
  NodeLines lines_;
};

// --- CONNECT.NET: "@node node=cost node=cost ..." ----------------------------

struct ConnectLink {
  unsigned node = 0;  // as the nodes read it
  float cost = 0;
  std::string_view text;  // the entry as written
  // What the nodes read differently from what the entry says; empty when
  // they read it as written.
  std::string misread;
};

struct ConnectLine {
  std::size_t line = 0;
  unsigned node = 0;  // as the nodes read it: the digits after '@', 65535 when larger
  std::vector<ConnectLink> links;
  // Why the nodes drop the whole line; empty when they keep it.
  std::string dropped;
  std::string_view text;  // the line as trimmed
};

std::vector<ConnectLine> read_connect(std::string_view text);

// What the nodes read differently from what a CONNECT.NET entry says.
enum class LinkMisread : uint8_t { none, no_node, node_above_max, no_cost };

struct ConnectLinkView {
  unsigned node = 0;
  float cost = 0;
  std::string_view text;
  LinkMisread misread = LinkMisread::none;
};
// ConnectLink's misread: its words for the entry; empty for none.
std::string misread_text(const ConnectLinkView& link);

struct ConnectLineView {
  std::size_t line = 0;
  unsigned node = 0;
  std::string dropped;  // as ConnectLine's
  std::string_view text;
};

class ConnectReader {
 public:
  explicit ConnectReader(std::string_view text) : lines_(text) {}
  // The next node line, and its links in `links` (cleared first; none when
  // the line is dropped); false after the last.
  bool next(ConnectLineView& line, std::vector<ConnectLinkView>& links);
  // As next(), for a check that needs the links' nodes alone: they are
  // appended to `nodes` (none when the line is dropped), and `misread` tells
  // whether the nodes misread any entry of the line (next() says how).
  bool next_nodes(ConnectLineView& line, std::vector<uint16_t>& nodes, bool& misread);

 private:
  template <typename Links>
  bool read_next(ConnectLineView& line, Links& links);

  NodeLines lines_;
};

// --- BINKP.NET: "@node host[:port]" -----------------------------------------

struct BinkpEntry {
  std::size_t line = 0;
  std::string key;  // what follows '@' in the first word: the nodes look a node up by it
  // The node the key names: nothing unless it is a node number written as
  // the nodes write a number (no sign, no leading zero), since they look up
  // the decimal text of a number and find no other spelling.
  std::optional<unsigned> node;
  std::string host;
  unsigned port = DEFAULT_BINKP_PORT;
  // What keeps the nodes from calling the node at the address the line
  // means; empty when nothing does.
  std::string fault;
};

std::vector<BinkpEntry> read_binkp(std::string_view text);

struct BinkpView {
  std::size_t line = 0;
  std::string_view key;
  std::optional<unsigned> node;
  std::string_view host;
  unsigned port = DEFAULT_BINKP_PORT;
  std::string fault;  // as BinkpEntry's
};

class BinkpReader {
 public:
  explicit BinkpReader(std::string_view text) : lines_(text) {}
  // The next node line; false after the last.
  bool next(BinkpView& entry);

 private:
  NodeLines lines_;
};

// --- SUBS.LST: "subtype host flags description~category" ---------------------

// How the BBS takes a line of SUBS.LST apart: a line whose first byte is a
// blank, a control character or above 127 is passed over; otherwise it gives
// the subtype, the host number and, when fewer than 4 blanks follow the
// number, a word of flag letters; the rest of the line is the description.
struct SubsLineView {
  std::string_view subtype;
  std::string_view host;  // the word after the subtype, as it stands
  std::string_view flags;
  std::string_view description;
};
std::optional<SubsLineView> read_subs_line(std::string_view line);

// The BBS reads a SUBS.LST line into a buffer of 160 bytes.
constexpr std::size_t SUBS_LINE_BUFFER = 160;
constexpr std::size_t MAX_SUBTYPE_LENGTH = 7;
constexpr unsigned MIN_SUB_HOST = 1;
constexpr unsigned MAX_SUB_HOST = 65534;

struct SubsEntry {
  std::size_t line = 0;
  SubsLineView view;
  std::optional<unsigned> host;      // when the host word is a number
  std::optional<unsigned> category;  // the number after the description's last '~'
  // What the BBS takes apart otherwise than the line says, or cannot carry
  // as a sub; empty when it reads the line as written.
  std::string fault;
};

// The lines that the BBS reads as subs; lines it passes over are not listed.
std::vector<SubsEntry> read_subs_list(std::string_view text);

// What keeps the BBS from carrying a SUBS.LST line as written; empty when
// nothing does, "skipped by the BBS" for a line it passes over.
std::string subs_line_fault(std::string_view line);

// --- CATEG.NET: "number description" ------------------------------------------

struct Category {
  std::size_t line = 0;
  unsigned number = 0;  // the line's leading digits, as the BBS reads them
};
std::vector<Category> read_categories(std::string_view text);

}  // namespace records
