/*
 * Checks how the text files of a network are read: node lines, links with costs, binkp hosts, subs
 * and categories. The input is a string built in the test, so no test needs a file on disk or
 * another test's result. Some tests pin down values by hand. Others read one text in two ways and
 * compare: the whole-file functions against the readers that give a line per next() call,
 * next_nodes() against next(), and NodeLines against split_lines(). A reader is called until it
 * returns false, and the caller's views are reused between calls.
 */
#include "records/network_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace records {
namespace {

TEST(SplitLinesTest, KeepsEveryByteInPlace) {
  const std::string text = "@1 2=0\r\n; note\n\n@2 1=0";
  const auto lines = split_lines(text);
  ASSERT_EQ(lines.size(), 4u);
  std::string joined;
  for (const TextLine& line : lines) {
    EXPECT_EQ(text.substr(line.offset, line.text.size()), line.text);
    joined += std::string(line.text) + std::string(line.end);
  }
  EXPECT_EQ(joined, text);
  EXPECT_EQ(lines[0].end, "\r\n");
  EXPECT_EQ(lines[1].end, "\n");
  EXPECT_EQ(lines[2].text, "");
  EXPECT_EQ(lines[3].end, "");
  EXPECT_EQ(lines[3].number, 4u);
  // A newline ends a line and opens no further one, while text behind the last newline, as in the
  // four-line text above, is a line with an empty end.
  EXPECT_EQ(split_lines("@1\n").size(), 1u);
  EXPECT_TRUE(split_lines("").empty());
}

TEST(BbsListReaderTest, ReadsTheFieldsAsTheNodesDo) {
  const auto nodes = read_bbslist(
      "  @ 12 *555-555-0012 #9600 <&! [307] \"  Prairie Hub  \"\r\n"
      "not a node line\n"
      "@-5 \"Wrapped\"\n");
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].line, 1u);
  EXPECT_EQ(nodes[0].number, 12u);
  EXPECT_EQ(nodes[0].phone, "555-555-0012");
  EXPECT_EQ(nodes[0].name, "Prairie Hub");
  EXPECT_EQ(nodes[0].flags, "<&!");
  EXPECT_EQ(nodes[0].registration, "307");
  EXPECT_TRUE(nodes[0].overrun.empty());
  EXPECT_EQ(nodes[1].line, 3u);
  // Modulo 65536, -5 would be 65531; the 65535 shows that the wrapped value is capped at the top
  // of 16 bits, not cut to its low bits.
  EXPECT_EQ(nodes[1].number, 65535u);  // a negative number wraps past the top
}

TEST(ConnectReaderTest, CostsAreWholeNumbersAndBlanksSeparateEntries) {
  // The cost 2.75 is cut to 2, not rounded to 3. Node 8 has no entries, which makes a line without
  // links and not a dropped one.
  const auto lines = read_connect("@7\t1=2.75   9=0\n@8\n");
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].links.size(), 2u);
  EXPECT_EQ(lines[0].links[0].node, 1u);
  EXPECT_EQ(lines[0].links[0].cost, 2.0f);
  EXPECT_EQ(lines[0].links[1].node, 9u);
  EXPECT_TRUE(lines[0].dropped.empty());
  EXPECT_TRUE(lines[1].links.empty());
  EXPECT_TRUE(lines[1].dropped.empty());
}

TEST(BinkpReaderTest, HostAndPort) {
  const auto entries = read_binkp("@5 five.example.net:2323\n@6 six.example.net\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].node, 5u);
  EXPECT_EQ(entries[0].host, "five.example.net");
  EXPECT_EQ(entries[0].port, 2323u);
  EXPECT_EQ(entries[1].port, DEFAULT_BINKP_PORT);
  EXPECT_TRUE(entries[1].fault.empty());
}

// The nodes look a node up by the decimal text of its number, 1 to 32767: a
// larger number is no node of theirs, nor the 16-bit number it caps at.
TEST(BinkpReaderTest, NumbersAboveTheLastNodeNameNoNode) {
  const auto entries = read_binkp("@32767 a.example.net\n@32768 b.example.net\n@99999 c\n");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].node, 32767u);
  EXPECT_TRUE(entries[0].fault.empty());
  for (const std::size_t i : {1u, 2u}) {
    SCOPED_TRACE(entries[i].key);
    EXPECT_FALSE(entries[i].node.has_value());
    EXPECT_EQ(entries[i].fault, "names node \"" + entries[i].key +
                                    "\", which the nodes never look up (they look up a number "
                                    "as 1 to 32767 without leading zeros)");
  }
}

// A third word that is a port number, whatever its size, is a port given
// after a blank, which the nodes do not read.
TEST(BinkpReaderTest, PortAfterABlank) {
  // Both sizes get this fault and not the one that counts the words, which a third word such as w
  // gets.
  for (const char* port : {"6502", "60000"}) {
    SCOPED_TRACE(port);
    const auto entries = read_binkp(std::string("@1 hub.example.net ") + port + "\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].fault, "gives the port after a blank: the nodes call port 24554");
  }
}

TEST(SubsReaderTest, HeadingsAreNoSubsAndCategoriesAreRead) {
  // Only the third line is a sub: the second has the words of one but begins with a blank.
  // Category 3 comes from the ~3, which also stays in the description.
  const auto subs = read_subs_list("The subs\n GENCHAT 1 R x~3\nGENCHAT     1 R     Chat~3\n");
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(subs[0].line, 3u);
  EXPECT_EQ(subs[0].view.flags, "R");
  EXPECT_EQ(subs[0].view.description, "Chat~3");
  EXPECT_EQ(subs[0].category, 3u);
  EXPECT_EQ(subs_line_fault("GENCHAT     1 R     Chat~3"), "");
  const auto categories = read_categories("1 General\nMisc\n12 Tech\n");
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[1].number, 12u);
  EXPECT_EQ(categories[1].line, 3u);
}

// The readers that give a line at a time read every line as the readers of
// the whole file do.
TEST(ViewReaderTest, ReadAsTheWholeFileReadersRead) {
  // Includes a quote never closed, a wrapped number, a phone without a name and a # with nothing
  // behind it. The first and third lines hold no node, leaving four.
  const std::string bbslist =
      "~1700000000\r\n  @ 12 *555-555-0012 #9600 <&! [307] \"  Prairie Hub  \"\r\n"
      "not a node\n@-5 \"Wrapped\n\t@7 *555 \r\n@8 #";
  const auto nodes = read_bbslist(bbslist);
  ASSERT_EQ(nodes.size(), 4u);
  BbsListReader bbs(bbslist);
  for (const BbsListNode& node : nodes) {
    SCOPED_TRACE(node.line);
    BbsListView view;
    ASSERT_TRUE(bbs.next(view));
    EXPECT_EQ(view.line, node.line);
    EXPECT_EQ(view.number, node.number);
    EXPECT_EQ(view.phone, node.phone);
    EXPECT_EQ(view.has_phone, node.has_phone);
    EXPECT_EQ(view.name, node.name);
    EXPECT_EQ(view.has_name, node.has_name);
    EXPECT_EQ(view.registration.has_value(), node.registration.has_value());
    EXPECT_EQ(view.overrun, node.overrun);
    // The view holds the flags as bits and the node holds them in its own form, so they are
    // compared one by one. The last two, @ and a, are no flags: both sides must say no.
    for (const char flag : std::string("&%^~$\\|<>!/?_+=@a"))
      EXPECT_EQ((view.flags & flag_bit(flag)) != 0, has_flag(node, flag)) << flag;
  }
  BbsListView after;
  EXPECT_FALSE(bbs.next(after));

  const std::string connect = "@7\t1=2.75   9=0 =3 1=\n@8\n@9 2=1 3.0\n@10 1=1";
  const auto lines = read_connect(connect);
  ASSERT_EQ(lines.size(), 4u);
  ConnectReader reader(connect);
  ConnectLineView line;
  // One vector serves all the calls. Its size has to match each line's links, so next() must
  // replace what the line before left there, where next_nodes() appends.
  std::vector<ConnectLinkView> links;
  for (const ConnectLine& expected : lines) {
    SCOPED_TRACE(expected.line);
    ASSERT_TRUE(reader.next(line, links));
    EXPECT_EQ(line.line, expected.line);
    EXPECT_EQ(line.node, expected.node);
    EXPECT_EQ(line.dropped, expected.dropped);
    EXPECT_EQ(line.text, expected.text);
    ASSERT_EQ(links.size(), expected.links.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
      EXPECT_EQ(links[i].node, expected.links[i].node);
      EXPECT_EQ(links[i].cost, expected.links[i].cost);
      EXPECT_EQ(links[i].text, expected.links[i].text);
      EXPECT_EQ(misread_text(links[i]), expected.links[i].misread);
    }
  }
  EXPECT_FALSE(reader.next(line, links));

  const std::string binkp = "@5 five.example.net:2323\n@6\n@x y\n@7 a:b\n@8 h 9\n";
  const auto entries = read_binkp(binkp);
  ASSERT_EQ(entries.size(), 5u);
  BinkpReader binkp_reader(binkp);
  BinkpView entry;
  for (const BinkpEntry& expected : entries) {
    SCOPED_TRACE(expected.line);
    ASSERT_TRUE(binkp_reader.next(entry));
    EXPECT_EQ(entry.line, expected.line);
    EXPECT_EQ(entry.key, expected.key);
    EXPECT_EQ(entry.node, expected.node);
    EXPECT_EQ(entry.host, expected.host);
    EXPECT_EQ(entry.port, expected.port);
    EXPECT_EQ(entry.fault, expected.fault);
  }
  EXPECT_FALSE(binkp_reader.next(entry));
}

// next_nodes() gives the nodes of the links next() gives, appended to what
// the array holds, none for a dropped line, and says whether any entry is
// misread.
TEST(ConnectReaderTest, NextNodesGivesTheNodesOfNext) {
  const std::string connect =
      "@7\t1=2.75   9=0 12345=3\n@8\n@9 2=1 3.0\n@10 =3 4=1\n@11 40000=1 5=.\n  @12 6=1  ";
  ConnectReader reader(connect);
  ConnectReader nodes_reader(connect);
  ConnectLineView line;
  ConnectLineView same;
  std::vector<ConnectLinkView> links;
  // The 65535 is in the array before the first call, so that clearing or overwriting it would show
  // at the end.
  std::vector<uint16_t> nodes{65535};
  while (reader.next(line, links)) {
    SCOPED_TRACE(line.line);
    // This line's nodes start at this index: on the first turn it is 1, behind the 65535, and link
    // i is compared with nodes[1 + i].
    const std::size_t before = nodes.size();
    bool misread = false;
    ASSERT_TRUE(nodes_reader.next_nodes(same, nodes, misread));
    EXPECT_EQ(same.line, line.line);
    EXPECT_EQ(same.node, line.node);
    EXPECT_EQ(same.dropped, line.dropped);
    EXPECT_EQ(same.text, line.text);
    ASSERT_EQ(nodes.size() - before, links.size());
    bool any_misread = false;
    for (std::size_t i = 0; i < links.size(); ++i) {
      EXPECT_EQ(nodes[before + i], links[i].node);
      any_misread = any_misread || links[i].misread != LinkMisread::none;
    }
    EXPECT_EQ(misread, any_misread);
  }
  EXPECT_EQ(nodes.front(), 65535u);
  bool misread = false;
  EXPECT_FALSE(nodes_reader.next_nodes(same, nodes, misread));
}

// A node is named by its number's decimal text alone, however the key ends
// and whatever follows it on the line.
TEST(BinkpReaderTest, OnlyAPlainNumberNamesANode) {
  struct Case {
    const char* key;
    std::optional<unsigned> node;
  };
  // The slash and the colon are the characters just below 0 and just above 9, and bytes from 0x80
  // up are negative where char is signed, so a loose digit test could take them. The 0x80 literal
  // is split because the 1 and 2 behind it are hex digits and would join the escape.
  const Case cases[] = {{"1", 1},
                        {"9", 9},
                        {"12", 12},
                        {"3276", 3276},
                        {"32767", 32767},
                        {"01", {}},
                        {"1a", {}},
                        {"a1", {}},
                        {"12:4", {}},
                        {"1/345", {}},
                        {"123456", {}},
                        {"\x80"
                         "12",
                         {}},
                        {"12\xb5", {}},
                        {"3276\xff", {}},
                        {"+12", {}},
                        {"1-2", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto entries =
        read_binkp(std::string("@") + c.key + " a-long-host-name.example.net:24554\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].node, c.node);
  }
}

// The node lines are found 64 characters at a time: lines of every length
// up to past two blocks, blank and not, give the lines and numbers a plain
// split gives, wherever they fall in the blocks and at the text's end.
TEST(NodeLinesTest, FindsTheLinesAPlainSplitFinds) {
  std::string text;
  // Length 7, for example, gives @ and seven h's, a blank and a newline, then an empty line;
  // length 15 gives a comment with blanks before it.
  for (std::size_t length = 0; length < 140; ++length) {
    text += length % 3 == 0 ? " \t" : "";
    text += length % 5 == 0 ? "; a comment" : "@";
    text += std::string(length, static_cast<char>('a' + length % 26));
    text += length % 2 == 0 ? "\r\n" : " \n";
    if (length % 7 == 0) text += "\n";
  }
  // The text ends in a blank and a newline: the second cut drops the newline, the third the blank
  // too. At 1000 more text lies behind the view, so a block search running over its end could find
  // a longer or extra line.
  for (const std::size_t cut : {text.size(), text.size() - 1, text.size() - 2, std::size_t{1000}}) {
    const std::string_view part = std::string_view(text).substr(0, cut);
    SCOPED_TRACE(cut);
    std::vector<std::pair<std::size_t, std::string_view>> expected;
    for (const TextLine& line : split_lines(part)) {
      const std::string_view trimmed = trim_blanks(line.text);
      if (!trimmed.empty() && trimmed[0] == '@') expected.emplace_back(line.number, trimmed);
    }
    NodeLines lines(part);
    std::size_t number = 0;
    std::string_view line;
    for (const auto& [expected_number, expected_line] : expected) {
      ASSERT_TRUE(lines.next(number, line));
      EXPECT_EQ(number, expected_number);
      EXPECT_EQ(line, expected_line);
    }
    EXPECT_FALSE(lines.next(number, line));
  }
}

// The searches in a line look at 16 or 64 characters at a time as far as the
// text goes on: hosts, phones and names of every length, on lines that end
// the text and lines that do not, are read whole.
TEST(ViewReaderTest, FieldsOfEveryLengthAreReadWhole) {
  for (std::size_t length = 1; length < 90; ++length) {
    SCOPED_TRACE(length);
    const std::string host(length, 'h');
    const std::string binkp_line = "@7 " + host + ":2323";
    // Alone, the shortest line has 9 characters, too few for a block of 16; with 80 semicolons
    // behind it, a block of 64 fits from anywhere in the line.
    for (const std::string& text : {binkp_line, binkp_line + "\r\n" + std::string(80, ';')}) {
      const auto entries = read_binkp(text);
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].host, host);
      EXPECT_EQ(entries[0].port, 2323u);
      EXPECT_EQ(entries[0].fault, "");
    }
    const std::string name(length, 'n');
    const std::string phone(length, '5');
    const std::string bbs_line = "@7 *" + phone + " \"" + name + "\"";
    for (const std::string& text : {bbs_line, bbs_line + "\n" + std::string(80, ';')}) {
      const auto nodes = read_bbslist(text);
      ASSERT_EQ(nodes.size(), 1u);
      // NodeRecord has 13 bytes for the phone and 40 for the name; the reader cuts neither to that
      // width.
      EXPECT_EQ(nodes[0].phone, phone);
      EXPECT_EQ(nodes[0].name, name);
      EXPECT_EQ(nodes[0].overrun, "");
    }
  }
}

// Three words and more are counted whatever their number.
TEST(BinkpReaderTest, CountsEveryWord) {
  for (std::size_t count = 3; count < 40; ++count) {
    std::string line = "@1 host";
    // The line starts with two words, so count - 2 are added: a single w for 3. As w is no number,
    // the fault for a port after a blank stays out.
    for (std::size_t word = 2; word < count; ++word) line += " w";
    const auto entries = read_binkp(line + "\n" + std::string(64, ';'));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].fault,
              "has " + std::to_string(count) + " words where \"@N host[:port]\" has two");
  }
}

TEST(ViewReaderTest, EachNodeFlagHasABitOfItsOwn) {
  uint16_t all = 0;
  for (const char flag : std::string("&%^~$\\|<>!/?_+=")) {
    SCOPED_TRACE(flag);
    EXPECT_NE(flag_bit(flag), 0);
    EXPECT_EQ(all & flag_bit(flag), 0);
    // Collecting the bits makes the check above fail as soon as two flags share one. The fifteen
    // flags fit in 16 bits with one to spare.
    all |= flag_bit(flag);
  }
  // The length 9 keeps the NUL as a character to try; without it the string would end before the
  // NUL.
  for (const char other : std::string("@#*\"[a0 \0", 9)) EXPECT_EQ(flag_bit(other), 0) << other;
}

}  // namespace
}  // namespace records
