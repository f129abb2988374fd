/*
 * Runs the node edits on small networks held in memory and compares whole texts with what they
 * must give. Each row of edit_cases() pairs a network with an edit and the three files expected
 * from it, so a byte changed in a line the edit should leave alone fails just as a wrong new line
 * does. A second table pairs edits with the exact refusal expected and asks that no file be listed
 * as changed. Both go through files_of, which turns the literals into NetworkFiles. Two further
 * tests cover the names of made and changed files, and edits that ask for what the files already
 * say.
 */
#include "tools/kelnode/network_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/test_networks.h"

namespace kelnode {
namespace {

using netcheck::NetworkFiles;
using test_networks::PRAIRIE_BBSLIST;
using test_networks::PRAIRIE_BINKP;
using test_networks::PRAIRIE_CONNECT;

// LF, one blank between fields, headings between the nodes, no BINKP.NET.
const char* const SPACED_BBSLIST =
    "; Prairie network node list\n"
    "~1700000000\n"
    "; hubs\n"
    "@1 *555-555-0001 #2400 & \"Hub\"\n"
    "@10 *555-555-0010 #2400 \"Ten\"\n"
    "; leaves\n"
    "@20 *555-555-5555 #2400 \"Twenty\"\n"
    "@30 *555-555-5555 #2400 \"Thirty\"\n"
    "; end of list\n";
// Cost 1 stands here four times and cost 2 twice, so a link added with no cost given is expected
// at 1. The costs have no decimal part, so a cost given as 3 is expected as plain 3, not 3.0.
const char* const SPACED_CONNECT =
    "@1 10=1 20=2\n"
    "@10 1=1 30=1\n"
    "@20 1=2\n"
    "@30 10=1\n";

// Lines out of node order, leading blanks and tabs, a node list without a
// final line end, entries two blanks apart and a line with trailing blanks.
const char* const ODD_BBSLIST =
    "@5 *555-555-0005 \"Five\" &\n"
    "  @2\t*555-555-0002\t\"Two\"\n"
    "@9 *555-555-0009   \"Nine\"";
// This file ends its lines with CR LF while the node list above uses LF alone, so a node added to
// both shows that each file keeps its own line end. Every cost is 10, which makes 10 the usual
// cost.
const char* const ODD_CONNECT =
    "@5  2=10  9=10\r\n"
    "@2  5=10\r\n"
    "@9  5=10   \r\n";

// Pointers, because a missing file and an empty one differ: null becomes a file without text in
// files_of, while "" would be a file that is there and holds nothing.
struct Texts {
  const char* bbslist;  // null: no such file
  const char* connect;
  const char* binkp;
};

// Sets the texts only. The file names stay as NetworkFiles gives them by default, and the refusals
// and the naming test below rely on those being the upper-case names.
NetworkFiles files_of(const Texts& texts) {
  NetworkFiles files;
  // A null pointer must not reach the assignment, since a std::string cannot be made from one;
  // skipping it leaves the optional empty, which is how a missing file is told.
  if (texts.bbslist) files.bbslist.text = texts.bbslist;
  if (texts.connect) files.connect.text = texts.connect;
  if (texts.binkp) files.binkp.text = texts.binkp;
  return files;
}

// The network most tests start from: @1 is connected with @2 and with @3 at cost 0.0, and @2 and
// @3 are not connected with each other. The cases for a new connection and for one that cannot be
// taken away both need that gap.
const Texts PRAIRIE{PRAIRIE_BBSLIST, PRAIRIE_CONNECT, PRAIRIE_BINKP};

std::string or_none(const std::optional<std::string>& text) {
  return text.value_or("<none>");
}

// One edit and its whole outcome: `edit` is run on `before`, and all three texts must then equal
// `after`, including those of files the edit has no reason to touch.
struct EditCase {
  const char* what;
  Texts before;
  std::function<Change(const NetworkFiles&)> edit;
  Texts after;
};

// The phone, flags and host stay unset. To set_node that means leave them alone; to add_node it
// means use its defaults, such as the placeholder phone or no line in BINKP.NET.
NodeFields named(const char* name) {
  NodeFields fields;
  fields.name = name;
  return fields;
}

// Overwrites all three fields, so {} makes a field unset even if `fields` had it. An empty string
// is not the same as {}: flags of "" take the node's flags away, flags of {} leave them as they
// are.
NodeFields with(NodeFields fields, std::optional<std::string> phone,
                std::optional<std::string> flags, std::optional<std::string> host) {
  fields.phone = std::move(phone);
  fields.flags = std::move(flags);
  fields.host = std::move(host);
  return fields;
}

// The table is built at the first call, from a running test, so the copies of PRAIRIE in it are
// taken after that constant has its value.
const std::vector<EditCase>& edit_cases() {
  // Line ends are part of what is expected. In the last case "@1 2=1\n@2 1=1" becomes "@1": the
  // line end before the removed last line goes with it, so the file still ends without one, while
  // the node list keeps the line end before "; end".
  static const std::vector<EditCase> cases{
      {"a node added to a table: its columns, the placeholder phone, the usual speed",
       PRAIRIE,
       [](const NetworkFiles& f) {
         // No phone is shared among the three nodes, so the placeholder is expected. The link
         // gives no cost and takes the file's 0.0, entered on the lines of both @2 and @4.
         return add_node(f, 4, with(named("Four Corners"), {}, {}, "four.example.net"), {{2, {}}});
       },
       {"~1700000000\r\n"
        "@1     *555-555-0001  #9600 <&   \"Prairie Hub\"\r\n"
        "@2     *555-555-0002  #9600 <    \"Node Two\"\r\n"
        "@3     *555-555-0003  #9600      \"Node Three\"\r\n"
        "@4     *000-000-0000  #9600      \"Four Corners\"\r\n",
        "@1 2=0.0 3=0.0\r\n"
        "@2 1=0.0 4=0.0\r\n"
        "@3 1=0.0\r\n"
        "@4 2=0.0\r\n",
        "; where the nodes are called\n"
        "@1 hub.example.net:24554\n"
        "@2 two.example.net\n"
        "@3 three.example.net:24555\n"
        "@4 four.example.net\n"}},
      {"a node added in node order among headings, the phone most nodes share, entries "
       "in order, the usual cost",
       {SPACED_BBSLIST, SPACED_CONNECT, nullptr},
       [](const NetworkFiles& f) {
         // The phone expected is the one @20 and @30 share. The new line goes right after @10, the
         // last lower number, and so stays above the heading "; leaves". In CONNECT.NET 15=3 falls
         // between 1=1 and 30=1. With no host given, no BINKP.NET is made.
         return add_node(f, 15, with(named("Fifteen"), {}, "<", {}), {{10, "3"}, {20, {}}});
       },
       {"; Prairie network node list\n"
        "~1700000000\n"
        "; hubs\n"
        "@1 *555-555-0001 #2400 & \"Hub\"\n"
        "@10 *555-555-0010 #2400 \"Ten\"\n"
        "@15 *555-555-5555 #2400 < \"Fifteen\"\n"
        "; leaves\n"
        "@20 *555-555-5555 #2400 \"Twenty\"\n"
        "@30 *555-555-5555 #2400 \"Thirty\"\n"
        "; end of list\n",
        "@1 10=1 20=2\n"
        "@10 1=1 15=3 30=1\n"
        "@15 10=3 20=1\n"
        "@20 1=2 15=1\n"
        "@30 10=1\n",
        nullptr}},
      {"a node added to files out of node order: after the last node line, the list "
       "still without a final line end",
       {ODD_BBSLIST, ODD_CONNECT, nullptr},
       [](const NetworkFiles& f) {
         // The nodes stand as 5, 2, 9, so there is no ordered place for @3 and it goes last. Since
         // the list ends without a line end, one is put after @9 and none after @3. The entry 3=10
         // still goes between 2 and 9, two blanks apart, and the trailing blanks of @9 stay.
         return add_node(f, 3, named("Three"), {{5, {}}});
       },
       {"@5 *555-555-0005 \"Five\" &\n"
        "  @2\t*555-555-0002\t\"Two\"\n"
        "@9 *555-555-0009   \"Nine\"\n"
        "@3 *000-000-0000   \"Three\"",
        "@5  2=10  3=10  9=10\r\n"
        "@2  5=10\r\n"
        "@9  5=10   \r\n"
        "@3  5=10\r\n",
        nullptr}},
      {"a node added where there is no BINKP.NET yet: it is made, with the network's line end",
       {PRAIRIE_BBSLIST, PRAIRIE_CONNECT, nullptr},
       [](const NetworkFiles& f) {
         // The cost 2 is written 2.0, as this file's costs have a decimal. The new BINKP.NET holds
         // @4 alone, since no address is given for the others, and ends its line with CR LF like
         // the two files beside it.
         return add_node(f, 4, with(named("Four"), "555-555-0004", {}, "four.example.net:24555"),
                         {{1, "2"}});
       },
       {"~1700000000\r\n"
        "@1     *555-555-0001  #9600 <&   \"Prairie Hub\"\r\n"
        "@2     *555-555-0002  #9600 <    \"Node Two\"\r\n"
        "@3     *555-555-0003  #9600      \"Node Three\"\r\n"
        "@4     *555-555-0004  #9600      \"Four\"\r\n",
        "@1 2=0.0 3=0.0 4=2.0\r\n"
        "@2 1=0.0\r\n"
        "@3 1=0.0\r\n"
        "@4 1=2.0\r\n",
        "@4 four.example.net:24555\r\n"}},
      {"the first node of a network: both files made",
       {nullptr, nullptr, nullptr},
       [](const NetworkFiles& f) { return add_node(f, 1, with(named("Hub"), {}, "&", {}), {}); },
       {"@1 *000-000-0000 & \"Hub\"\r\n", "@1\r\n", nullptr}},
      {"name, phone and flags changed: the columns after each kept",
       PRAIRIE,
       [](const NetworkFiles& f) {
         // The new phone is four characters shorter, so six blanks follow it instead of two and
         // #9600 stays in its column. The emptied flags leave blanks in their place, which keeps
         // the name in its column too.
         return set_node(f, 2, with(named("Second"), "555-0002", "", {}));
       },
       {"~1700000000\r\n"
        "@1     *555-555-0001  #9600 <&   \"Prairie Hub\"\r\n"
        "@2     *555-0002      #9600      \"Second\"\r\n"
        "@3     *555-555-0003  #9600      \"Node Three\"\r\n",
        PRAIRIE_CONNECT, PRAIRIE_BINKP}},
      {"flags put in where the node had none, and a new address",
       PRAIRIE,
       [](const NetworkFiles& f) {
         // The flag takes the place of one of the six blanks before the name, so the name does not
         // move. Name and phone are unset and stay as they were.
         return set_node(f, 3, with({}, {}, "<", "three.example.org:24556"));
       },
       {"~1700000000\r\n"
        "@1     *555-555-0001  #9600 <&   \"Prairie Hub\"\r\n"
        "@2     *555-555-0002  #9600 <    \"Node Two\"\r\n"
        "@3     *555-555-0003  #9600 <    \"Node Three\"\r\n",
        PRAIRIE_CONNECT,
        "; where the nodes are called\n"
        "@1 hub.example.net:24554\n"
        "@2 two.example.net\n"
        "@3 three.example.org:24556\n"}},
      {"a new connection at both ends, the cost written as the file writes costs",
       PRAIRIE,
       [](const NetworkFiles& f) { return link_nodes(f, 3, 2, "7"); },
       {PRAIRIE_BBSLIST,
        "@1 2=0.0 3=0.0\r\n"
        "@2 1=0.0 3=7.0\r\n"
        "@3 1=0.0 2=7.0\r\n",
        PRAIRIE_BINKP}},
      {"a connection's cost changed at both ends",
       PRAIRIE,
       [](const NetworkFiles& f) { return link_nodes(f, 1, 2, "5"); },
       {PRAIRIE_BBSLIST,
        "@1 2=5.0 3=0.0\r\n"
        "@2 1=5.0\r\n"
        "@3 1=0.0\r\n",
        PRAIRIE_BINKP}},
      {"a one-way connection made two-way at the cost it has",
       {PRAIRIE_BBSLIST, "@1 2=0.0 3=4.0\r\n@2 1=0.0\r\n@3\r\n", PRAIRIE_BINKP},
       [](const NetworkFiles& f) { return link_nodes(f, 3, 1, {}); },
       {PRAIRIE_BBSLIST, "@1 2=0.0 3=4.0\r\n@2 1=0.0\r\n@3 1=4.0\r\n", PRAIRIE_BINKP}},
      {"a connection taken away at both ends",
       PRAIRIE,
       [](const NetworkFiles& f) { return unlink_nodes(f, 1, 3); },
       {PRAIRIE_BBSLIST, "@1 2=0.0\r\n@2 1=0.0\r\n@3\r\n", PRAIRIE_BINKP}},
      {"a node removed from every file and from the lines of the others",
       PRAIRIE,
       [](const NetworkFiles& f) { return remove_node(f, 2); },
       {"~1700000000\r\n"
        "@1     *555-555-0001  #9600 <&   \"Prairie Hub\"\r\n"
        "@3     *555-555-0003  #9600      \"Node Three\"\r\n",
        "@1 3=0.0\r\n"
        "@3 1=0.0\r\n",
        "; where the nodes are called\n"
        "@1 hub.example.net:24554\n"
        "@3 three.example.net:24555\n"}},
      {"a node removed before trailing text and from the last line, both without a line end",
       {"@1 *555-555-0001 & \"Hub\"\n@2 *555-555-0002 \"Two\"\n; end", "@1 2=1\n@2 1=1", nullptr},
       [](const NetworkFiles& f) { return remove_node(f, 2); },
       {"@1 *555-555-0001 & \"Hub\"\n; end", "@1", nullptr}},
  };
  return cases;
}

TEST(NetworkEdit, GivesExactlyTheseFiles) {
  for (const EditCase& c : edit_cases()) {
    SCOPED_TRACE(c.what);
    const NetworkFiles before = files_of(c.before);
    const Change change = c.edit(before);
    // An edit refused by mistake ends the whole test here, as its texts would say nothing useful;
    // a wrong text below only marks a failure and the next cases still run.
    ASSERT_EQ(change.refusal, "");
    const NetworkFiles expected = files_of(c.after);
    EXPECT_EQ(or_none(change.after.bbslist.text), or_none(expected.bbslist.text));
    EXPECT_EQ(or_none(change.after.connect.text), or_none(expected.connect.text));
    EXPECT_EQ(or_none(change.after.binkp.text), or_none(expected.binkp.text));
    // The changes list exactly the files whose text changed.
    std::size_t changed = 0;
    // Each comparison adds 0 or 1, and a file that is made counts as changed, since no text
    // differs from any text. For the first node of a network that gives 1 + 1 + 0 = 2.
    changed += before.bbslist.text != change.after.bbslist.text;
    changed += before.connect.text != change.after.connect.text;
    changed += before.binkp.text != change.after.binkp.text;
    EXPECT_EQ(change.files.size(), changed);
  }
}

TEST(NetworkEdit, NamesTheFilesItMakesInLowerCase) {
  // The host is what brings in the third file; without one, BINKP.NET would not be made and only
  // two changes would be listed.
  const Change change = add_node(files_of({nullptr, nullptr, nullptr}), 1,
                                 with(named("Hub"), {}, "&", "hub.example.net"), {});
  // Must stop the test on failure, because the lines below index the three changes directly.
  ASSERT_EQ(change.files.size(), 3u);
  for (const FileChange& file : change.files) EXPECT_TRUE(file.created) << file.name;
  EXPECT_EQ(change.files[0].name, "bbslist.net");
  EXPECT_EQ(change.files[1].name, "connect.net");
  EXPECT_EQ(change.files[2].name, "binkp.net");
  EXPECT_EQ(change.after.binkp.name, "binkp.net");
  // The other side of the rule: a file that exists keeps the name it has, and a new phone touches
  // the node list alone.
  const Change existing = set_node(files_of(PRAIRIE), 1, with({}, "555-555-1111", {}, {}));
  ASSERT_EQ(existing.files.size(), 1u);
  EXPECT_EQ(existing.files[0].name, "BBSLIST.NET");
  EXPECT_FALSE(existing.files[0].created);
}

TEST(NetworkEdit, ChangesNothingWhereTheFilesSaySoAlready) {
  const NetworkFiles files = files_of(PRAIRIE);
  EXPECT_TRUE(set_node(files, 2, with(named("Node Two"), "555-555-0002", "<", "two.example.net"))
                  .files.empty());
  // With no cost given, a connection already entered at both ends keeps the cost it has, so
  // nothing is left to change.
  EXPECT_TRUE(link_nodes(files, 1, 2, {}).files.empty());
  EXPECT_TRUE(link_nodes(files, 1, 2, "0.0").files.empty());
}

// An edit that must be turned down, with the full message expected; a change in the wording of a
// refusal has to be made here as well.
struct Refusal {
  const char* what;
  std::function<Change(const NetworkFiles&)> edit;
  std::string refusal;
};

TEST(NetworkEdit, RefusesWithAClearReason) {
  // One character more than the 39 a name may have, so the limit itself is tested.
  const std::string forty(40, 'x');
  const std::vector<Refusal> cases{
      {"a number in use in BBSLIST.NET", [](auto& f) { return add_node(f, 2, named("Two"), {}); },
       "@2 is in use (BBSLIST.NET line 3); `kelnode next` gives a free number"},
      {"a number in use as an entry only",
       [](auto& f) {
         // The network passed in is const and shared by all the cases, so a case that needs other
         // files edits a copy. Here @7 has no line of its own anywhere and is only named on the
         // line of @1.
         NetworkFiles more = f;
         more.connect.text = "@1 2=0.0 3=0.0 7=0.0\r\n@2 1=0.0\r\n@3 1=0.0\r\n";
         return add_node(more, 7, named("Seven"), {});
       },
       "@7 is in use (CONNECT.NET line 1, an entry on the line of @1); `kelnode next` gives a "
       "free number"},
      {"a number in use in BINKP.NET only",
       [](auto& f) {
         NetworkFiles more = f;
         // PRAIRIE's file has a comment and three nodes, so the line put after them is the fifth.
         more.binkp.text = *f.binkp.text + "@8 eight.example.net\n";
         return add_node(more, 8, named("Eight"), {});
       },
       "@8 is in use (BINKP.NET line 5); `kelnode next` gives a free number"},
      {"a link to a node that does not exist",
       [](auto& f) {
         return add_node(f, 4, named("Four"), {{9, {}}});
       },
       "--link 9: there is no @9 in BBSLIST.NET"},
      {"a link given twice",
       [](auto& f) {
         // The second link differs in cost, yet it is refused as a repeat: the node number alone
         // decides.
         return add_node(f, 4, named("Four"), {{2, {}}, {2, "1"}});
       },
       "--link 2 is given twice"},
      {"a link to itself",
       [](auto& f) {
         // @4 is not in BBSLIST.NET yet either, so the message expected here means the check for a
         // link to itself has to come before the check that the linked node exists.
         return add_node(f, 4, named("Four"), {{4, {}}});
       },
       "@4 cannot be connected to itself"},
      {"no name", [](auto& f) { return add_node(f, 4, {}, {}); }, "a new node needs --name"},
      {"a name over 39 characters",
       [&](auto& f) { return add_node(f, 4, named(forty.c_str()), {}); },
       "the name \"" + forty + "\" has 40 characters; a node's record keeps 39"},
      {"a name with a quote", [](auto& f) { return add_node(f, 4, named("Four \"4\""), {}); },
       "the name \"Four \"4\"\" holds a '\"', which ends the name in BBSLIST.NET"},
      {"a phone over 12 characters",
       [](auto& f) { return add_node(f, 4, with(named("Four"), "555-555-00004", {}, {}), {}); },
       "the phone \"555-555-00004\" has 13 characters; a node's record keeps 12"},
      {"a phone with a blank", [](auto& f) { return set_node(f, 2, with({}, "555 0002", {}, {})); },
       "the phone \"555 0002\" holds a blank, a quote or a control character, which BBSLIST.NET "
       "cannot carry in a phone"},
      {"a letter among the flags",
       [](auto& f) { return add_node(f, 4, with(named("Four"), {}, "<x", {}), {}); },
       "'x' in the flags \"<x\" is no node flag (they are &%^~$\\|<>!/?_+=)"},
      {"a host with a bad port",
       [](auto& f) { return set_node(f, 2, with({}, {}, {}, "two.example.net:0")); },
       "a BINKP.NET line with the host \"two.example.net:0\" has port \"0\", not a number from 1 "
       "to 65535"},
      {"a phone given as the host",
       [](auto& f) { return set_node(f, 2, with({}, {}, {}, "555-555-0002")); },
       "a BINKP.NET line with the host \"555-555-0002\" gives a phone number as the host"},
      {"a change of a node that is not there",
       [](auto& f) { return set_node(f, 9, named("Nine")); }, "there is no @9 in BBSLIST.NET"},
      {"a connection to a node that is not there", [](auto& f) { return link_nodes(f, 1, 9, {}); },
       "there is no @9 in BBSLIST.NET"},
      {"a connection to itself", [](auto& f) { return link_nodes(f, 2, 2, {}); },
       "@2 cannot be connected to itself"},
      {"a cost that is no number", [](auto& f) { return link_nodes(f, 2, 3, "cheap"); },
       "the cost \"cheap\" is no number such as 0, 10 or 2.5"},
      {"no connection to take away", [](auto& f) { return unlink_nodes(f, 2, 3); },
       "@2 and @3 are not connected in CONNECT.NET"},
      {"a node no file has", [](auto& f) { return remove_node(f, 9); }, "no file has @9"},
  };
  const NetworkFiles files = files_of(PRAIRIE);
  for (const Refusal& c : cases) {
    const Change change = c.edit(files);
    EXPECT_EQ(change.refusal, c.refusal) << c.what;
    // A refused edit must not hand back half of its work, since a caller could take the listed
    // changes for ones to be written.
    EXPECT_TRUE(change.files.empty()) << c.what;
  }
}

}  // namespace
}  // namespace kelnode
