// What a full update changes for the nodes, said on the screen, in kel.log
// and in BBSLIST.NET's notice.

#include "netupdate/node_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netupdate/notice_writer.h"

namespace netupdate {

namespace {

// The base that the cases alter by replacing exact pieces of it; a change to these texts must be
// made in the pieces as well.
const std::string LIST =
    "@1 *306-555-0001 #9600 <& \"One\"\r\n"
    "@5 *306-555-0005 #9600 <$ \"Five\"\r\n"
    "@7 *306-555-0007 #9600 < \"Seven\"\r\n";
// Each link stands on the lines of both its nodes, so taking @5 out also alters the line of @1.
const std::string CONNECT = "@1 5=1 7=1.5\r\n@5 1=1\r\n@7 1=1.5\r\n";
const std::string BINKP = "@1 one.example.org\r\n@5 five.example.org:24555\r\n";

// An empty `binkp` leaves BINKP.NET out of the set instead of adding an empty file. The other two
// are put in even when empty.
FileTexts files(const std::string& list, const std::string& connect, const std::string& binkp) {
  FileTexts texts{{"BBSLIST.NET", list}, {"CONNECT.NET", connect}};
  if (!binkp.empty()) texts["BINKP.NET"] = binkp;
  return texts;
}

// The files are held as texts here; the comparison takes views of them.
NodeChanges compared(const FileTexts& before, const FileTexts& now) {
  // The views last until the end of this statement, which is enough: the result holds numbers and
  // no views.
  return compare_node_files(views_of(before), views_of(now));
}

// Replaces the first match only. A piece that is not found fails the test, since the unaltered
// text would otherwise let a case that expects no change pass for nothing. EXPECT is used because
// ASSERT cannot return from a function that gives a value.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Each case is compared with the same base files, and the whole sentence is checked, so order,
// counts and nouns are tested along with the kinds.
TEST(NodeChanges, EachKindOfChangeIsNamedByNode) {
  struct Case {
    const char* name;
    FileTexts now;
    std::string text;
  };
  // In the removal case @5 goes from all three files and @1 loses its link 5=1, while the line of
  // @7 stays as it was. That leaves @5 as removed and @1 as the one changed node.
  const Case cases[] = {
      {"none", files(LIST, CONNECT, BINKP), "no node added, removed or changed"},
      {"bytes that no node reads", files(LIST + ":a comment\r\n", CONNECT, BINKP),
       "no node added, removed or changed"},
      {"added",
       files(LIST + "@8315 *1 #9600 < \"New\"\r\n@8316 *2 #9600 < \"Newer\"\r\n", CONNECT, BINKP),
       "2 nodes added (@8315, @8316)"},
      {"removed, with its connections and address",
       files(replaced(LIST, "@5 *306-555-0005 #9600 <$ \"Five\"\r\n", ""),
             "@1 7=1.5\r\n@7 1=1.5\r\n", "@1 one.example.org\r\n"),
       "1 node removed (@5), 1 changed (@1 connections)"},
      {"name", files(replaced(LIST, "\"Five\"", "\"Five Alive\""), CONNECT, BINKP),
       "1 node changed (@5 name)"},
      {"phone", files(replaced(LIST, "306-555-0007", "306-555-0077"), CONNECT, BINKP),
       "1 node changed (@7 phone)"},
      {"flags", files(replaced(LIST, "<$ \"Five\"", "<$! \"Five\""), CONNECT, BINKP),
       "1 node changed (@5 flags)"},
      {"flags in another order are the same", files(replaced(LIST, "<$", "$<"), CONNECT, BINKP),
       "no node added, removed or changed"},
      {"connections: a cost", files(LIST, replaced(CONNECT, "7=1.5", "7=2"), BINKP),
       "1 node changed (@1 connections)"},
      {"connections in another order are the same",
       files(LIST, replaced(CONNECT, "5=1 7=1.5", "7=1.5 5=1"), BINKP),
       "no node added, removed or changed"},
      {"address: the port", files(LIST, CONNECT, replaced(BINKP, ":24555", ":24556")),
       "1 node changed (@5 address)"},
      {"address: the host", files(LIST, CONNECT, replaced(BINKP, "one.", "uno.")),
       "1 node changed (@1 address)"},
      {"address: a new entry", files(LIST, CONNECT, BINKP + "@7 seven.example.org\r\n"),
       "1 node changed (@7 address)"},
      {"several of one node, and of several",
       files(replaced(replaced(LIST, "\"One\"", "\"Uno\""), "<$ \"Five\"", "< \"Five\""),
             replaced(CONNECT, "@7 1=1.5", "@7 1=1.5 5=3"), replaced(BINKP, "one.", "uno.")),
       "3 nodes changed (@1 name/address, @5 flags, @7 connections)"},
      {"a file not sent now changes nothing", FileTexts{{"CONNECT.NET", CONNECT}},
       "no node added, removed or changed"},
      {"added, removed and changed together",
       files(replaced(replaced(LIST, "@7 *306-555-0007 #9600 < \"Seven\"\r\n", ""), "\"One\"",
                      "\"Uno\"") +
                 "@9 *9 #9600 < \"Nine\"\r\n",
             CONNECT, BINKP),
       "1 node added (@9), 1 removed (@7), 1 changed (@1 name)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case has more than three nodes in a list, so the limit of 10 never cuts one here.
    EXPECT_EQ(changes_text(compared(files(LIST, CONNECT, BINKP), c.now), 10), c.text);
  }
}

// The default port is the port: a port written out that is the default is no change.
TEST(NodeChanges, TheDefaultPortWrittenOutIsTheSameAddress) {
  const FileTexts before{{"BINKP.NET", "@1 one.example.org\r\n"}};
  // The bytes differ from those of the old file, so the files are really read and the result rests
  // on both lines giving the same port.
  const FileTexts now{{"BINKP.NET", "@1 one.example.org:24554\r\n"}};
  EXPECT_TRUE(compared(before, now).empty());
}

TEST(NodeChanges, AFileTheCopyLacksIsComparedWithAnEmptyOne) {
  // BBSLIST.NET is the same on both sides, so no node is added. CONNECT.NET is only in the new
  // set, and each of its three nodes gains links it did not have.
  const NodeChanges changes = compared(FileTexts{{"BBSLIST.NET", LIST}}, files(LIST, CONNECT, ""));
  EXPECT_EQ(changes_text(changes, 10),
            "3 nodes changed (@1 connections, @5 connections, @7 "
            "connections)");
}

TEST(NodeChanges, LongListsAreCutWithHowManyMore) {
  NodeChanges changes;
  for (unsigned n = 1; n <= 40; ++n) changes.added.push_back(n);
  changes.removed = {100};
  // The noun "nodes" stands with the first count only, and the limit holds for each list by
  // itself.
  EXPECT_EQ(changes_text(changes, 3), "40 nodes added (@1, @2, @3 and 37 more), 1 removed (@100)");
  // With no names shown the "and" goes too, even for a list of one.
  EXPECT_EQ(changes_text(changes, 0), "40 nodes added (40 more), 1 removed (1 more)");
}

// Runs from every node named, through some named and the rest counted, to a bare count and at last
// the notice unaltered.
TEST(ChangesNotice, NamesTheNodesThatFitAndCountsTheRest) {
  NodeChanges few;
  few.added = {8315, 8316};
  few.removed = {63};
  few.changed = {{5, CHANGED_NAME}};
  NodeChanges many;
  // Forty added and one changed make 41; with four named, 37 are left, and @5 is among them.
  for (unsigned n = 1000; n < 1040; ++n) many.added.push_back(n);
  many.changed = {{5, CHANGED_NAME}};
  const std::string notice = "TESTNET: KEL has sent a new bbslist.net to every node";
  struct Case {
    const char* name;
    std::string notice;
    NodeChanges changes;
    std::string text;
  };
  // The bare count "; 4 nodes changed" takes 17 characters: after 80 it makes 97, which fits, and
  // after 95 it would make 112, which does not.
  const Case cases[] = {
      {"no change", notice, NodeChanges{}, notice},
      {"all fit", notice, few, notice + "; added @8315 @8316, removed @63, changed @5"},
      {"the rest counted", notice, many, notice + "; added @1000 @1001 @1002 @1003 and 37 more"},
      {"no node fits", std::string(80, 'n'), few, std::string(80, 'n') + "; 4 nodes changed"},
      {"nothing fits", std::string(95, 'n'), few, std::string(95, 'n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = notice_with_changes(c.notice, c.changes);
    EXPECT_EQ(text, c.text);
    // Ties the expected texts to the limit itself, so that lowering the constant shows up here.
    EXPECT_LE(text.size(), NOTICE_TEXT_MAX);
  }
}

}  // namespace

}  // namespace netupdate
