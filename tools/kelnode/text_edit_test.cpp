/*
 * Tests the line edits on short texts with mixed or absent line ends, and the unified diffs made
 * from their scripts. The expected strings are spelled out byte for byte, so they also fix the
 * line ends and the hunk numbers.
 */
#include "tools/kelnode/text_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/kelnode/unified_diff.h"

namespace kelnode {
namespace {

TEST(TextEdit, KeepsEveryLineItDoesNotTouch) {
  const std::string text = "one\r\ntwo\nthree\r\n";
  TextEdit edit(text, "\r\n");
  EXPECT_FALSE(edit.changed());
  EXPECT_EQ(edit.result(), text);
  edit.replace(1, "TWO");
  edit.insert_before(0, "zero");
  // The text has three lines, so 3 is the place after the last one.
  edit.insert_before(3, "four");
  EXPECT_TRUE(edit.changed());
  EXPECT_EQ(edit.result(), "zero\r\none\r\nTWO\nthree\r\nfour\r\n");
  TextEdit removal(text, "\r\n");
  removal.erase(0);
  EXPECT_EQ(removal.result(), "two\nthree\r\n");
}

TEST(TextEdit, AKeptOrRemovedLastLineKeepsTheTextWithoutAFinalLineEnd) {
  const std::string text = "a\nb";
  TextEdit added(text, "\n");
  added.insert_before(2, "c");
  EXPECT_EQ(added.result(), "a\nb\nc");
  const std::string longer = "a\nb\nc";
  TextEdit removed(longer, "\n");
  // With "c" gone, "b" becomes the last line and gives up its "\n".
  removed.erase(2);
  EXPECT_EQ(removed.result(), "a\nb");
  const std::string empty;
  TextEdit first(empty, "\r\n");
  // An empty text has no last line whose form must be kept, so the added line keeps its "\r\n".
  first.insert_before(0, "@1");
  EXPECT_EQ(first.result(), "@1\r\n");
}

TEST(TextEdit, UsualLineEndIsWhatMostLinesHave) {
  EXPECT_EQ(usual_line_end("a\r\nb\r\nc\n", "\n"), "\r\n");
  EXPECT_EQ(usual_line_end("a\nb\nc\r\n", "\r\n"), "\n");
  EXPECT_EQ(usual_line_end("no line end", "\r\n"), "\r\n");
}

// The edit is a plain function pointer, which a lambda converts to only if it captures nothing.
std::string diff_of(const std::string& text, void (*edit)(TextEdit&)) {
  TextEdit change(text, "\n");
  edit(change);
  return unified_diff("a/F", "b/F", change.script());
}

TEST(UnifiedDiff, ShowsEachChangeWithThreeLinesAround) {
  const std::string text = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n";
  EXPECT_EQ(diff_of(text, [](TextEdit&) {}), "");
  EXPECT_EQ(diff_of(text,
                    [](TextEdit& e) {
                      e.replace(1, "two");
                      e.erase(13);
                    }),
            "--- a/F\n+++ b/F\n"
            "@@ -1,5 +1,5 @@\n 1\n-2\n+two\n 3\n 4\n 5\n"
            "@@ -11,6 +11,5 @@\n 11\n 12\n 13\n-14\n 15\n 16\n");
  // Changes six lines apart share one hunk.
  EXPECT_EQ(diff_of(text,
                    [](TextEdit& e) {
                      e.insert_before(4, "new");
                      e.erase(10);
                    }),
            "--- a/F\n+++ b/F\n"
            "@@ -2,13 +2,13 @@\n 2\n 3\n 4\n+new\n 5\n 6\n 7\n 8\n 9\n 10\n-11\n 12\n 13\n 14\n");
}

TEST(UnifiedDiff, NamesALineWithoutALineEndAndANewFile) {
  // "b" appears as removed and added because it gained a line end, though its text is the same.
  EXPECT_EQ(diff_of("a\nb", [](TextEdit& e) { e.insert_before(2, "c"); }),
            "--- a/F\n+++ b/F\n@@ -1,2 +1,3 @@\n a\n-b\n\\ No newline at end of file\n+b\n+c\n"
            "\\ No newline at end of file\n");
  TextEdit made("", "\r\n");
  // The old side has no lines and is written "0,0"; the new side has one, so its count is left
  // out.
  made.insert_before(0, "@1 hub.example.net");
  EXPECT_EQ(unified_diff("/dev/null", "b/binkp.net", made.script()),
            "--- /dev/null\n+++ b/binkp.net\n@@ -0,0 +1 @@\n+@1 hub.example.net\r\n");
}

}  // namespace
}  // namespace kelnode
