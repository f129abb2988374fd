/*
 * Checks how a LineForm learns the layout of node lines and then renders or edits lines in it. Two
 * sample BBSLIST.NET texts drive most cases: one aligned as a table, one with single blanks. The
 * first test covers the splitting into fields, on which the learning and the edits rest; the later
 * ones build a LineForm from a short text and compare whole lines, so a blank too many or too few
 * fails them. The case tables name the failing row in the message.
 */
#include "tools/kelnode/line_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelnode {
namespace {

// A node list laid out as a table: each field at its column.
const char* const TABLE =
    "~1700000000\r\n"
    "@1     *555-555-0001  #9600 <&   \"Prairie Hub\"\r\n"
    "@2     *555-555-0002  #9600 <    \"Node Two\"\r\n"
    "@3     *555-555-0003  #9600      \"Node Three\"\r\n";

// The same fields one blank apart.
const char* const SPACED =
    "@1 *555-555-0001 #2400 & \"Hub\"\n"
    "@10 *555-555-0010 #2400 \"Ten\"\n"
    "@20 *555-555-5555 #2400 \"Twenty\"\n";

// Keeps the text of each field and drops its kind, so a comparison of these lists cannot notice a
// field of the right text but the wrong kind.
std::vector<std::string> fields_of(FileKind kind, const std::string& line) {
  std::vector<std::string> texts;
  for (const Token& token : tokens_of(kind, line))
    texts.push_back(line.substr(token.start, token.end - token.start));
  return texts;
}

TEST(Tokens, TakeALineApartAsTheNodesReadIt) {
  struct Case {
    FileKind kind;
    std::string line;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases{
      {FileKind::bbslist,
       "@1     *555-555-0001  #9600 <&   \"Prairie Hub\"",
       {"@1", "*555-555-0001", "#9600", "<&", "\"Prairie Hub\""}},
      {FileKind::bbslist,
       "  @2\t*555\t[12]<\"Two\"x&",
       {"@2", "*555", "[12]", "<", "\"Two\"", "x", "&"}},
      {FileKind::bbslist, "@3 \"open", {"@3", "\"open"}},
      {FileKind::connect, "@1  2=0.0 3=1.5  ", {"@1", "2=0.0", "3=1.5"}},
      {FileKind::connect, "@7", {"@7"}},
      {FileKind::binkp, "@1 hub.example.net:24554 extra", {"@1", "hub.example.net:24554", "extra"}},
  };
  for (const Case& c : cases) EXPECT_EQ(fields_of(c.kind, c.line), c.fields) << c.line;
  // The kinds are checked apart from the texts: the entry right after the number is first_entry
  // and the next one entry, though both are written alike.
  const std::vector<Token> connect = tokens_of(FileKind::connect, "@1 2=0 3=0");
  EXPECT_EQ(connect[1].field, Field::first_entry);
  EXPECT_EQ(connect[2].field, Field::entry);
}

// In TABLE the names start at column 33 whether the flags are "<&", "<" or missing, which marks a
// column. In SPACED two of the three phones start at column 4, yet the gap must win: one blank
// precedes all three, and only the longer numbers move them.
TEST(LineForm, LearnsColumnsFromATableAndBlanksFromSpacedLines) {
  const LineForm table(FileKind::bbslist, TABLE);
  EXPECT_TRUE(table.place(Field::phone).by_column);
  EXPECT_EQ(table.place(Field::phone).column, 7u);
  EXPECT_TRUE(table.place(Field::name).by_column);
  EXPECT_EQ(table.place(Field::name).column, 33u);
  const LineForm spaced(FileKind::bbslist, SPACED);
  EXPECT_FALSE(spaced.place(Field::phone).by_column);
  EXPECT_FALSE(spaced.place(Field::name).by_column);
  EXPECT_EQ(spaced.place(Field::name).gap, " ");
  // Tabs between fields are kept as the blanks, not taken for a table.
  const LineForm tabs(FileKind::bbslist,
                      "@1\t*555-555-0001\t\"One\"\n@2\t*555-555-0002\t\"Two\"\n");
  EXPECT_FALSE(tabs.place(Field::phone).by_column);
  EXPECT_EQ(tabs.place(Field::phone).gap, "\t");
}

TEST(LineForm, RendersANewLineInTheLearnedFormAndOrder) {
  const LineForm table(FileKind::bbslist, TABLE);
  // Given out of order; a name past its column gets the usual blanks.
  EXPECT_EQ(table.render({{Field::name, "\"Ten\""},
                          {Field::number, "@10"},
                          {Field::phone, "*555-555-0010"},
                          {Field::speed, "#9600"}}),
            "@10    *555-555-0010  #9600      \"Ten\"");
  // A field too long for its column pushes the rest on. The phone starts at 7 and ends at 25, past
  // the speed's column 22, so two blanks follow it; the speed then ends at 33, past the flags' 28,
  // so one blank follows; the name, past 33 too, gets three.
  EXPECT_EQ(table.render({{Field::number, "@11"},
                          {Field::phone, "*555-555-0011-9999"},
                          {Field::speed, "#14400"},
                          {Field::flags, "<"},
                          {Field::name, "\"Eleven\""}}),
            "@11    *555-555-0011-9999  #14400 <   \"Eleven\"");
  const LineForm spaced(FileKind::bbslist, SPACED);
  EXPECT_EQ(spaced.render({{Field::number, "@15"},
                           {Field::phone, "*555"},
                           {Field::speed, "#2400"},
                           {Field::flags, "<"},
                           {Field::name, "\"Fifteen\""}}),
            "@15 *555 #2400 < \"Fifteen\"");
  // Nothing to learn from: one blank between fields, in the usual order.
  const LineForm empty(FileKind::bbslist, "; no node yet\n");
  EXPECT_EQ(empty.render({{Field::name, "\"Hub\""}, {Field::flags, "&"}, {Field::number, "@1"}}),
            "@1 & \"Hub\"");
  // The first entries of both lines start at column 6, so "@2" is followed by four blanks, while
  // the second entry keeps a single blank.
  const LineForm connect(FileKind::connect, "@1    2=0 3=0\n@10   1=0\n");
  EXPECT_EQ(
      connect.render({{Field::number, "@2"}, {Field::first_entry, "1=0"}, {Field::entry, "3=0"}}),
      "@2    1=0 3=0");
}

// Only the blanks beside the edited field may change. The shorter phone ends at column 16 instead
// of 20, so six blanks instead of two keep the speed at 22.
TEST(LineForm, EditsOneFieldAndKeepsTheColumnsAfterIt) {
  const LineForm table(FileKind::bbslist, TABLE);
  const std::string two = "@2     *555-555-0002  #9600 <    \"Node Two\"";
  struct Case {
    const char* what;
    std::string edited;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"a shorter phone", table.replace(two, 1, "*555-0002"),
       "@2     *555-0002      #9600 <    \"Node Two\""},
      {"flags taken out", table.remove(two, 3), "@2     *555-555-0002  #9600      \"Node Two\""},
      {"flags put in",
       table.insert("@3     *555-555-0003  #9600      \"Node Three\"", Field::flags, "<&"),
       "@3     *555-555-0003  #9600 <&   \"Node Three\""},
      {"the last field replaced", table.replace(two, 4, "\"Second\""),
       "@2     *555-555-0002  #9600 <    \"Second\""},
      // The name of this line stands off its column: the new field takes
      // its place, and the name follows after the blanks names usually have.
      {"a field put in before one that is off its column",
       table.insert("@4     *555-555-0004  \"Four\"", Field::speed, "#2400"),
       "@4     *555-555-0004  #2400   \"Four\""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.edited, c.expected) << c.what;
}

// An inserted first entry takes over the blanks that stood before the old one, which then follows
// after one blank. Removing an entry drops one gap only: the wide gap after the number and the
// blanks at the line's end stay.
TEST(LineForm, PutsEntriesInAndTakesThemOutWithTheirBlanks) {
  const LineForm connect(FileKind::connect, "@1 2=0 3=0\n@2 1=0\n@3 1=0\n");
  struct Case {
    const char* what;
    std::string edited;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"at the end", connect.insert_at("@2 1=0", 2, Field::entry, "4=0"), "@2 1=0 4=0"},
      {"first", connect.insert_at("@2  5=0", 1, Field::entry, "4=0"), "@2  4=0 5=0"},
      {"between", connect.insert_at("@1 2=0 3=0", 2, Field::entry, "9=0"), "@1 2=0 9=0 3=0"},
      {"into a line without entries, before its trailing blanks",
       connect.insert_at("@7  ", 1, Field::entry, "1=0"), "@7 1=0  "},
      {"the last taken out", connect.remove("@1 2=0 3=0  ", 2), "@1 2=0  "},
      {"the first taken out", connect.remove("@1  2=0 3=0", 1), "@1  3=0"},
      {"the only one taken out", connect.remove("@1 2=0", 1), "@1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.edited, c.expected) << c.what;
}

}  // namespace
}  // namespace kelnode
