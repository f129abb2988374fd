/*
 * Checks the reading, compiling and summarizing of sub lists on text in memory, without touching a
 * file. Most inputs are built from answer(), whose result has no line end, so a test can either
 * end a line or glue the next answer to it. The table from cases() goes through read_answers,
 * read_current_list and compile, and the resulting text is compared whole; the lines are then
 * checked again by the reader in records. The other tests look at what that text cannot show:
 * problems and their line numbers, where answers begin, and the summary.
 */
#include "tools/kelsubs/subs_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/network_files.h"
#include "testing/text_lines.h"

namespace subs {
namespace {

// An answer line as the network software writes it, without its line end.
std::string answer(const char* subtype, unsigned host, const char* flags, const char* description,
                   int category = -1) {
  char line[160];
  // A negative category leaves out the tilde as well, which differs from category 0: that one is
  // written as "~0".
  if (category < 0) {
    std::snprintf(line, sizeof line, "%-7s %5u %-5s %s", subtype, host, flags, description);
  } else {
    std::snprintf(line, sizeof line, "%-7s %5u %-5s %s~%d", subtype, host, flags, description,
                  category);
  }
  return line;
}

std::string crlf(const std::string& line) {
  return line + "\r\n";
}

using records::read_subs_line;

// An empty `current` stands for a run without an old list; the new list then gets CR LF, the
// default when no line end is found.
struct Case {
  const char* name;
  std::string subs_inf;
  std::string current;
  std::string expected;
};

std::vector<Case> cases() {
  const std::string chat7 = answer("GENCHAT", 7, "R", "General Chat", 0);
  const std::string dev7 = answer("wwivdev", 7, "RN", "WWIV Development", 3);
  const std::string ansi3 = answer("ANSI", 3, "A", "ANSI art", 12);
  // Spelled in capitals where dev7 is in lower case: the repeat must be recognized without regard
  // to case, and the newer spelling is the one written out.
  const std::string dev7_new = answer("WWIVDEV", 7, "R", "WWIV Development, new host rules", 3);
  return {
      {"SeveralAnswersFromSeveralHosts", crlf(chat7) + dev7 + "\r\n" + crlf(ansi3), "",
       crlf(ansi3) + crlf(chat7) + crlf(dev7)},
      // The later answer of host 7 replaces its earlier set: GENCHAT is gone.
      {"HostThatAnsweredTwice", crlf(chat7) + crlf(dev7) + crlf(ansi3) + crlf(dev7_new), "",
       crlf(ansi3) + crlf(dev7_new)},
      // Twice in a row: the repeated subtype starts the second answer.
      {"HostThatAnsweredTwiceInARow", crlf(chat7) + crlf(dev7) + crlf(dev7_new), "",
       crlf(dev7_new)},
      // No line end after an answer's last line: the next answer follows its category.
      {"AnswersAppendedWithoutLineEnd",
       chat7 + "\r\n" + dev7 + answer("1234", 3, "", "Numbered sub", 5) +
           answer("1234", 3, "", "Renamed", 5),
       "", crlf(answer("1234", 3, "", "Renamed", 5)) + crlf(chat7) + crlf(dev7)},
      {"SubThatMovedHost",
       crlf(answer("OTHER", 3, "", "Other", 1)) + crlf(answer("MOVED", 9, "R", "Moved", 2)),
       crlf(answer("MOVED", 3, "R", "Moved", 2)) + crlf(answer("OTHER", 3, "", "Other", 1)),
       crlf(answer("MOVED", 9, "R", "Moved", 2)) + crlf(answer("OTHER", 3, "", "Other", 1))},
      {"FlagsAndCategories",
       crlf(answer("ALL", 65534, "AGNRT", "Every flag", 65535)) +
           crlf(answer("NONE", 1, "", "No flags", 0)) + crlf(answer("TILDE", 2, "T", "a~b~c", 4)),
       "",
       crlf(answer("ALL", 65534, "AGNRT", "Every flag", 65535)) +
           crlf(answer("NONE", 1, "", "No flags", 0)) + crlf(answer("TILDE", 2, "T", "a~b~c", 4))},
      {"CrLfAndLfAlone", chat7 + "\n" + dev7 + "\r\n" + ansi3 + "\n", "",
       crlf(ansi3) + crlf(chat7) + crlf(dev7)},
      {"LineWithoutTilde", crlf(answer("OLDNET", 5, "R", "From older network software")), "",
       crlf(answer("OLDNET", 5, "R", "From older network software"))},
      {"JunkLinesSkipped",
       "This is not an answer\r\n   " + chat7 + "\r\nTOOLONGSUB   7 R  Long~0\r\n" +
           answer("ZERO", 0, "", "Host zero", 1) + "\r\n" + answer("BIG", 65535, "", "Too big", 1) +
           "\r\nNOHOST abc R x~0\r\n\r\n" + crlf(ansi3) + "BELL\a       7 R   x~0\r\n",
       "", crlf(ansi3)},
      {"DosEndOfFile", crlf(ansi3) + "\x1a" + crlf(chat7) + "\x1a", "", crlf(ansi3) + crlf(chat7)},
      // A Ctrl-Z behind the list's last line must not come to stand at the top.
      {"DosEndOfFileInTheList", crlf(ansi3), " Header\r\r\n" + crlf(ansi3) + "\x1a\r\n",
       " Header\r\n" + crlf(ansi3)},
      {"LongDescriptionCut", crlf(answer("LONG", 4, "", std::string(70, 'd').c_str(), 1)), "",
       crlf(answer("LONG", 4, "", std::string(60, 'd').c_str(), 1))},
  };
}

const Case& case_named(const std::string& name) {
  // Static, because the returned reference points into this vector and must outlive the call.
  static const std::vector<Case> all = cases();
  const auto found =
      std::find_if(all.begin(), all.end(), [&](const Case& c) { return c.name == name; });
  if (found == all.end()) throw std::out_of_range("no case " + name);
  return *found;
}

TEST(CompileSubsList, GivesTheListByteForByte) {
  for (const Case& c : cases()) {
    const Compiled compiled =
        compile(read_answers(c.subs_inf), read_current_list(c.current), false);
    EXPECT_EQ(compiled.text, c.expected) << c.name;
    for (const std::string& line : fixture::crlf_lines(compiled.text)) {
      // The cast keeps bytes above 127 from turning negative and being passed over here where char
      // is signed. A blank line is passed over too, as line[0] of an empty string is '\0'.
      if (static_cast<unsigned char>(line[0]) <= ' ') continue;  // kept from the list's top
      EXPECT_EQ(records::subs_line_fault(line), "") << c.name << ": " << line;
    }
  }
}

TEST(CompileSubsList, BbsReadsFlagsAndDescriptionOfEveryLineItWrites) {
  Sub sub{"GENCHAT", 7, "RN", "General Chat", 0};
  // The view points into the line, which is kept for it.
  std::string line = format_sub_line(sub);
  auto view = read_subs_line(line);
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->subtype, "GENCHAT");
  EXPECT_EQ(view->host, "7");
  EXPECT_EQ(view->flags, "RN");
  EXPECT_EQ(view->description, "General Chat~0");
  // Without flags the blanks behind the host number come to 1 + 5 + 1 = 7. That is past the limit
  // of fewer than 4, so the next word is read as description and not as flags.
  sub.flags.clear();
  line = format_sub_line(sub);
  view = read_subs_line(line);
  EXPECT_EQ(view->flags, "");
  EXPECT_EQ(view->description, "General Chat~0");
}

TEST(ReadAnswers, ReportsEachBadLineWithItsNumber) {
  const Case& junk = case_named("JunkLinesSkipped");
  const AnswerFile file = read_answers(junk.subs_inf);
  std::vector<std::pair<std::size_t, std::string>> got;
  for (const Problem& p : file.problems) got.emplace_back(p.line, p.what);
  const std::vector<std::pair<std::size_t, std::string>> expected = {
      {1, "has no host number"},
      {2, "does not begin with a subtype"},
      {3, "has the subtype TOOLONGSUB, over 7 characters"},
      {4, "has the host 0, outside 1..65,534"},
      {5, "has the host 65535, outside 1..65,534"},
      {6, "has no host number"},
      {9, "holds a control character"},
  };
  EXPECT_EQ(got, expected);
  // The two counts agree because every problem here cost its line. A description cut to 60
  // characters would add a problem without adding to `skipped`.
  EXPECT_EQ(file.skipped, expected.size());
  ASSERT_EQ(file.answers.size(), 1u);
  EXPECT_EQ(file.answers[0].host, 3);
}

TEST(ReadAnswers, EmptyOrJunkOnlyGivesNoAnswer) {
  EXPECT_TRUE(read_answers("").answers.empty());
  // The Ctrl-Z is removed before the text is split, so only blank lines remain, and those are
  // passed over without a problem.
  EXPECT_TRUE(read_answers("\r\n\r\n\x1a").answers.empty());
  EXPECT_TRUE(read_answers("junk\r\nmore junk\n").answers.empty());
}

TEST(ReadAnswers, CountsAnswersAndHostsByWhereTheyBegin) {
  const std::string a7 = answer("A", 7, "", "a", 0);
  const std::string b7 = answer("B", 7, "", "b", 0);
  const std::string c3 = answer("C", 3, "", "c", 0);
  // Two answers of host 7 glued together, then host 3, then host 7 again on a line of its own.
  const AnswerFile file = read_answers(a7 + "\r\n" + b7 + a7 + c3 + "\r\n" + crlf(b7));
  // B stays in the first answer, having the same host and a subtype not yet listed. The glued A
  // and C lines each start an answer because they follow a category directly, and the last B does
  // so because its host differs from C's.
  ASSERT_EQ(file.answers.size(), 4u);
  EXPECT_EQ(file.answers[0].subs.size(), 2u);
  EXPECT_EQ(file.answers[1].subs.size(), 1u);
  EXPECT_EQ(file.answers[2].host, 3);
  EXPECT_EQ(file.answers[3].host, 7);
  EXPECT_TRUE(file.problems.empty());
}

TEST(CompileSubsList, KeepsTheLinesTheBbsSkipsAtTheTopAndTheFilesLineEnd) {
  // "\x01" is a literal of its own because a hex escape takes in every hex digit that follows, and
  // the c of "control" is one.
  const std::string current =
      "; SUBS.LST of TESTNET, kept by the sub coordinator\n"
      " Subtype Host Flags Description\n"
      "\x01"
      "control\n" +
      answer("OLD", 3, "", "Old sub", 1) + "\n\n" + answer("SILENT", 4, "R", "Silent host", 2) +
      "\n";
  // CR LF here on purpose: the line end of the new list must come from the current list, not from
  // the answers.
  const std::string subs_inf = crlf(answer("NEW", 3, "", "New sub", 1));
  const Compiled compiled = compile(read_answers(subs_inf), read_current_list(current), false);
  // The blank line stood between OLD and SILENT and moves up behind the other kept lines. The ";
  // SUBS.LST" line is kept by another route: it begins like a subtype but has no host number. OLD
  // is gone since host 3 answered without it.
  EXPECT_EQ(compiled.text,
            "; SUBS.LST of TESTNET, kept by the sub coordinator\n"
            " Subtype Host Flags Description\n"
            "\x01"
            "control\n"
            "\n" +
                answer("NEW", 3, "", "New sub", 1) + "\n" +
                answer("SILENT", 4, "R", "Silent host", 2) + "\n");
}

TEST(CompileSubsList, SilentHostsKeptAsTheyWereOrDropped) {
  // A hand-written line of a silent host keeps its own spacing.
  const std::string current = "SILENT 4 R Silent host\r\n" + crlf(answer("KEEP", 3, "", "k", 1)) +
                              crlf(answer("GONE", 3, "", "g", 1)) +
                              crlf(answer("EDIT", 3, "", "old text", 1));
  const std::string subs_inf = crlf(answer("KEEP", 3, "", "k", 1)) +
                               crlf(answer("EDIT", 3, "", "new text", 1)) +
                               crlf(answer("ADDED", 5, "", "a", 1));

  const Compiled kept = compile(read_answers(subs_inf), read_current_list(current), false);
  EXPECT_EQ(kept.text, crlf(answer("ADDED", 5, "", "a", 1)) +
                           crlf(answer("EDIT", 3, "", "new text", 1)) +
                           crlf(answer("KEEP", 3, "", "k", 1)) + "SILENT 4 R Silent host\r\n");
  // KEEP appears in no group because its new line equals the old one byte for byte, yet it counts
  // among the 4 subs of the list.
  EXPECT_EQ(format_summary(kept),
            "Answers read: 2\n"
            "Hosts that answered: 2 (3, 5)\n"
            "Added: 1\n"
            "  ADDED   @5\n"
            "Changed: 1\n"
            "  EDIT    @3\n"
            "Dropped, no longer offered by their host: 1\n"
            "  GONE    @3\n"
            "Kept from silent hosts: 1\n"
            "  SILENT  @4\n"
            "Dropped from silent hosts: 0\n"
            "Subs in the new SUBS.LST: 4\n");

  // Same input, so only SILENT may differ. GONE is left out in both runs, because its host did
  // answer.
  const Compiled dropped = compile(read_answers(subs_inf), read_current_list(current), true);
  EXPECT_EQ(dropped.text, crlf(answer("ADDED", 5, "", "a", 1)) +
                              crlf(answer("EDIT", 3, "", "new text", 1)) +
                              crlf(answer("KEEP", 3, "", "k", 1)));
  ASSERT_EQ(dropped.dropped_silent.size(), 1u);
  EXPECT_EQ(dropped.dropped_silent[0].subtype, "SILENT");
  EXPECT_TRUE(dropped.kept_silent.empty());
}

TEST(ReadCurrentList, KeepsLinesWithoutAHostAndLeavesOutRepeatedSubs) {
  const CurrentList list =
      read_current_list("NOHOST\r\nA 3 x\r\na 3 again\r\nA 4 other host\r\nB 70000 x\r\n");
  EXPECT_EQ(list.kept_lines, (std::vector<std::string>{"NOHOST", "B 70000 x"}));
  ASSERT_EQ(list.subs.size(), 2u);
  EXPECT_EQ(list.subs[1].host, 4);
  ASSERT_EQ(list.problems.size(), 3u);
  EXPECT_EQ(list.problems[1].line, 3u);
  // The message quotes the repeated line's own spelling; the entry that stays in the list is the
  // first one, "A".
  EXPECT_EQ(list.problems[1].what, "lists a @3 again; left out");
}

TEST(FormatSummary, WrapsALongListOfHosts) {
  AnswerFile file;
  // Four-digit hosts take 6 characters each, as in " 1001,", so 30 of them need some 180 and
  // cannot fit in one row of 76.
  for (uint16_t host = 1000; host < 1030; ++host)
    file.answers.push_back({host, {Sub{"S" + std::to_string(host), host, "", "d", 0}}});
  const std::string summary = format_summary(compile(file, {}, false));
  const std::size_t hosts_end = summary.find("Added:");
  std::size_t start = 0;
  int rows = 0;
  while (start < hosts_end) {
    const std::size_t end = summary.find('\n', start);
    EXPECT_LE(end - start, 76u);
    start = end + 1;
    ++rows;
  }
  // The "Answers read" line is counted as well, so more than 2 rows means that the hosts were
  // wrapped at least once. Here they fill three rows of 8, 12 and 10, which makes 4.
  EXPECT_GT(rows, 2);
  EXPECT_NE(summary.find("1029)\n"), std::string::npos);
}

}  // namespace
}  // namespace subs
