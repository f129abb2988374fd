// The inspector on packet files built byte by byte: the lines it shows, the
// faults it finds and where, and the files it makes of the updates.

#include "tools/kelpkt/packet_inspect.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>

#include "testing/bbs_fixture.h"
#include "testing/host_files.h"
#include "testing/test_host.h"
#include "testing/test_packets.h"

using packet::MAX_UPDATE_BODY;
using packet::MINOR_BBSLIST;
using packet::MINOR_FBACKHDR;
using packet::MINOR_SUBS;
using packet::NET_HEADER_SIZE;
using packet::PACKET_BLOCK_SIZE;
using packet::UPDATE_HEADER_SIZE;
using packet::UPDATE_MAIN_TYPE;

namespace packet_inspect {
namespace {

using namespace std::literals;
namespace tp = test_packets;

// Feeds the packet inspector files put together in memory and checks what it makes of them. Most
// tests join packets from the test builders into one byte string, write it to the fixture's
// temporary directory and read it back through walk(), which keeps the packets and the first fault
// side by side for comparison. Covered are the describing line, the offset and wording of faults,
// walks over more than one read block, and the naming and writing of carried files. GoogleTest
// builds a new fixture object for each test, so each has a directory member of its own.
class Inspector : public ::testing::Test {
 protected:
  // describe() prints times in local time, so the zone is fixed before each test; otherwise the
  // expected "1971-01-01 00:00:00" would shift with the zone of the machine.
  void SetUp() override {
    test_host::set_environment("TZ", "UTC");
    // The C library takes up the changed TZ here, before the first time is formatted.
    tzset();
  }

  // With the default name, a second call in one test puts its bytes in place of the first file's,
  // which the loops over cuts and cases rely on.
  std::string file(const std::string& bytes, const std::string& name = "p2.net") {
    const std::string path = dir.path() + "/" + name;
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and so
    // cannot stand in a function that returns one.
    EXPECT_TRUE(fixture::write_file(path, bytes));
    return path;
  }

  // Every packet read, and the first fault (framing or content) with its offset.
  struct Walk {
    std::vector<Packet> packets;
    std::optional<Fault> fault;
  };
  // Opens and checks in one go. A file that does not open gives no packets and the fault from
  // open(); otherwise the callback copies each whole packet. Packet owns its node list and
  // content, so the copies outlive the reader, which ends with this call.
  Walk walk(const std::string& path) {
    Walk result;
    PacketReader reader;
    Fault fault;
    if (!reader.open(path, fault)) return {{}, fault};
    result.fault =
        check_packets(reader, [&](const Packet& packet) { result.packets.push_back(packet); });
    return result;
  }

  fixture::TempDir dir;
};

TEST_F(Inspector, DescribesEachKindOfPacketInOneLine) {
  // Sizes add up to the offsets expected below: a header is 24 bytes, a node number 2, an update's
  // own header 98. The update takes 24 + 6 + 102 = 132 bytes, so the ping starts at 132; the ping
  // takes 24 + 20 = 44, so the notice starts at 176. The notice's literal is split after \x03
  // because a hex escape would otherwise swallow the digit 1.
  const std::string bytes =
      tp::update(MINOR_SUBS, {1, 2, 7}, "subs") + tp::ping({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) +
      tp::notice({5},
                 "Update of \"SUBS.LST\" \xB3 \x03"
                 "1new") +
      tp::named_file(0x0003, "BINKP", {}, "data") + tp::net_info(2, {4}, "connect") +
      tp::packet(tp::header(2, 0, 0, 0), {}, "") + tp::net_info(16, {4}, "@4 x") +
      tp::net_info(7, {4}, "cat");
  const Walk result = walk(file(bytes));
  // GoogleTest evaluates the streamed message only when the assertion fails, so the empty optional
  // is not dereferenced on success.
  ASSERT_FALSE(result.fault) << result.fault->what;
  ASSERT_EQ(result.packets.size(), 8u);
  std::vector<std::string> lines;
  for (const Packet& packet : result.packets) lines.push_back(describe(packet));
  EXPECT_EQ(lines[0],
            "0: update, minor 3 SUBS.LST, from 1.1, list 3: 1 2 7, 1971-01-01 00:00:00, "
            "length 102, method 42, magic \"KELP\", role \"NC\", copy agrees");
  // Ten nodes are over NODES_SHOWN, so the line shows eight and then the count.
  EXPECT_EQ(lines[1],
            "132: ping, minor 0, from 1.1, list 10: 1 2 3 4 5 6 7 8 ... (10 nodes), "
            "1971-01-01 00:00:00, length 0, method 0");
  // The text is shown printable: quotes are escaped, byte 0xB3 becomes the UTF-8 of its PC glyph,
  // and the control byte 3 is spelled as \x03.
  EXPECT_EQ(lines[2],
            "176: notice, minor 0, from 1.1, list 1: 5, 1971-01-01 00:00:00, length 28, "
            "method 0, text \"Update of \\\"SUBS.LST\\\" \xE2\x94\x82 \\x031new\"");
  // Length 12 is 2 bytes of flags, "BINKP" with its NUL (6) and "data" (4). The sent name appears
  // in lower case with ".net" added, and flags 0x0003 show both bits by name.
  EXPECT_EQ(lines[3],
            "230: network-information file, minor 9 binkp.net (flags 0x0003 replace zip), "
            "from 1.1, list 0, 1971-01-01 00:00:00, length 12, method 0");
  EXPECT_EQ(lines[4],
            "266: network-information file, minor 2 CONNECT.NET, from 1.1, list 1: 4, "
            "1971-01-01 00:00:00, length 7, method 0");
  // A main type the inspector has no name for is no fault: it is shown by its number and the walk
  // goes on.
  EXPECT_EQ(lines[5],
            "299: other (main type 2), minor 0, from 1.1, list 0, 1971-01-01 00:00:00, "
            "length 0, method 0");
  EXPECT_EQ(lines[6],
            "323: network-information file, minor 16 binkp.net, from 1.1, list 1: 4, "
            "1971-01-01 00:00:00, length 4, method 0");
  EXPECT_EQ(lines[7],
            "353: network-information file, minor 7 categ.net, from 1.1, list 1: 4, "
            "1971-01-01 00:00:00, length 3, method 0");
}

// A file cut at any byte either ends where a packet ends or is reported at
// the offset of the packet it cuts short.
TEST_F(Inspector, FindsEveryCutOfASmallFileAtThePacketItCuts) {
  // The first packet is 24 + 4 + 98 + 4 = 130 bytes and the second 24 + 6 = 30, so the loop tries
  // the lengths 0 to 160, and only 130 and 160 end where a packet ends.
  const std::string first = tp::update(MINOR_BBSLIST, {1, 2}, "list");
  const std::string second = tp::ping({1, 2, 3});
  const std::string whole = first + second;
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const Walk result = walk(file(whole.substr(0, cut)));
    if (cut == 0) {
      ASSERT_TRUE(result.fault);
      // A file of no bytes already fails in open(), so the fault belongs to the whole file and not
      // to a packet.
      EXPECT_EQ(result.fault->offset, -1);
      EXPECT_EQ(result.fault->what, "is empty: it holds no packets");
    } else if (cut == first.size() || cut == whole.size()) {
      EXPECT_FALSE(result.fault);
      EXPECT_EQ(result.packets.size(), cut == first.size() ? 1u : 2u);
    } else {
      ASSERT_TRUE(result.fault);
      // A cut at 129 is reported at 0 with no packet read; a cut at 131 is reported at 130 with
      // the first packet read.
      EXPECT_EQ(result.fault->offset, cut < first.size() ? 0 : static_cast<long>(first.size()));
      EXPECT_EQ(result.packets.size(), cut < first.size() ? 0u : 1u);
    }
  }
}

TEST_F(Inspector, NamesWhatIsWrongWithAPacket) {
  const std::string ZERO_TYPE =
      "a header of main type 0, which no packet has (zeros, as a write lost in a power failure "
      "leaves)";
  std::string copy_differs = tp::update(MINOR_SUBS, {1}, "x");
  // Index 44: the 24-byte header, 2 bytes for the one node, 8 bytes of the update header before
  // its copy, and 10 bytes into that copy. The header itself says minor type 3, so 5 makes the two
  // differ.
  copy_differs[24 + 2 + 8 + 10] = 5;  // the copy's minor type
  // One byte over the limit of 30,098. Its filler would not match the packet header either, so the
  // expected message also shows that the length is judged before the copy.
  const std::string long_update =
      tp::packet(tp::header(UPDATE_MAIN_TYPE, 1, 0, 30099), {}, std::string(30099, 'u'));
  // Each case gives the file, the offset of the fault and its exact wording. For the file of 0xFF
  // bytes the size is 24 + 2 * 65535 + 4294967295 = 4295098389, more than 32 bits hold, so a sum
  // in 32 bits would show another number. In the literals ending in s, the suffix keeps the bytes
  // after the NUL, and the split after \x00 keeps the letter A from being read as a hex digit.
  const struct {
    const char* name;
    std::string bytes;
    long offset;
    std::string what;
  } cases[] = {
      {"header cut", std::string(10, '\0'), 0,
       "the file ends inside a packet header (10 of 24 bytes)"},
      {"all 0xFF", std::string(100, '\xFF'), 0,
       "the packet runs past the end of the file: list length 65535 and length 4294967295 make "
       "4295098389 bytes, 100 are left"},
      {"zeros", std::string(3 * NET_HEADER_SIZE, '\0'), 0, ZERO_TYPE},
      {"zeros after a packet", tp::ping({2}) + std::string(1280 * NET_HEADER_SIZE, '\0'), 26,
       ZERO_TYPE},
      {"main type 0 whose packet fits", tp::packet(tp::header(0, 1, 1, 4), {2}, "abcd"), 0,
       ZERO_TYPE},
      {"update too short",
       tp::packet(tp::header(UPDATE_MAIN_TYPE, 1, 0, 97), {}, std::string(97, 'u')), 0,
       "an update of length 97, shorter than its 98-byte header"},
      {"update too long", tp::ping({}) + long_update, 24,
       "an update of length 30099, over the 30,098 an update can be"},
      {"copy differs", copy_differs, 0,
       "the update header's copy of the packet header differs from it"},
      {"named file too short",
       tp::packet(tp::header(1, 9, 0, 3), {},
                  "\x01\x00"
                  "A"s),
       0, "a named network-information file shorter than its flags and name"},
      {"empty name", tp::named_file(1, "", {}, "data"), 0,
       "a named network-information file whose name is not 1 to 8 characters and a NUL"},
      {"name of 9", tp::named_file(1, "NINECHARS", {}, "data"), 0,
       "a named network-information file whose name is not 1 to 8 characters and a NUL"},
      {"no NUL",
       tp::packet(tp::header(1, 9, 0, 6), {},
                  "\x01\x00"
                  "ABCD"s),
       0, "a named network-information file whose name is not 1 to 8 characters and a NUL"},
      {"path in name", tp::named_file(1, "../X", {}, "data"), 0,
       "a named network-information file whose name \"../X\" is no plain file name"},
      {"dot dot", tp::named_file(1, "..", {}, "data"), 0,
       "a named network-information file whose name \"..\" is no plain file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Walk result = walk(file(c.bytes));
    // Fatal, because the lines below read through the optional.
    ASSERT_TRUE(result.fault);
    EXPECT_EQ(result.fault->offset, c.offset);
    EXPECT_EQ(result.fault->what, c.what);
  }
}

// The file is read in blocks of 64 KB: a packet that straddles a block's
// end and one larger than a block are read whole, and a fault in a later
// block is found at its offset, as in a file of one block.
TEST_F(Inspector, WalksAcrossBlocksAndFindsAFaultInALaterBlockAtItsOffset) {
  // Twenty nodes make a ping of 24 + 40 = 64 bytes, the step by which the loop below fills the
  // first block.
  const std::vector<uint16_t> twenty = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                        11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  std::string bytes;
  std::vector<long> offsets;
  const auto add = [&](const std::string& packet) {
    // Noted before the packet is appended, so offsets[i] is where packet i starts and i is also
    // the number of packets before it.
    offsets.push_back(static_cast<long>(bytes.size()));
    bytes += packet;
  };
  while (bytes.size() + 64 < PACKET_BLOCK_SIZE - 10) add(tp::ping(twenty));
  const std::size_t straddling = offsets.size();
  // With blocks of 65536 bytes the loop stops after 1023 pings, at 65472. This update is 24 + 6 +
  // 98 + 500 = 628 bytes, so it runs from 65472 to 66100, across the block's end; the two
  // assertions after it hold the layout to that.
  add(tp::update(MINOR_BBSLIST, {1, 2, 3}, std::string(500, 'b')));
  ASSERT_LT(offsets.back(), PACKET_BLOCK_SIZE);
  ASSERT_GT(bytes.size(), static_cast<std::size_t>(PACKET_BLOCK_SIZE));
  const std::size_t larger = offsets.size();
  // 24 + 2 * 40000 + 3 = 80027 bytes, more than one 64 KB block, nearly all of it node list.
  add(tp::packet(tp::header(1, 2, 40000, 3), std::vector<uint16_t>(40000, 7), "big"));
  while (bytes.size() < 3 * PACKET_BLOCK_SIZE) add(tp::notice({9}, "a notice in a later block"));

  const Walk sound = walk(file(bytes));
  ASSERT_FALSE(sound.fault) << sound.fault->what;
  // The counts must match before the loop indexes both lists.
  ASSERT_EQ(sound.packets.size(), offsets.size());
  for (std::size_t i = 0; i < offsets.size(); ++i)
    ASSERT_EQ(sound.packets[i].offset, offsets[i]) << i;
  // An update's content starts with its own header, which is cut off here to compare the body
  // alone.
  EXPECT_EQ(sound.packets[straddling].content.substr(UPDATE_HEADER_SIZE), std::string(500, 'b'));
  EXPECT_EQ(sound.packets[straddling].nodes, (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(sound.packets[larger].nodes, std::vector<uint16_t>(40000, 7));
  EXPECT_EQ(sound.packets[larger].content, "big");
  EXPECT_EQ(sound.packets.back().content, "a notice in a later block");

  const long last = offsets.back();
  // The third packet after the large one is a packet boundary, so zeros put in there stand where a
  // header is expected. The assertion makes sure it lies past the second block.
  const long zeros_at = offsets[larger + 3];
  ASSERT_GT(zeros_at, 2 * PACKET_BLOCK_SIZE);
  // packets_before counts the whole packets seen ahead of the fault. In the case of the inserted
  // zeros, sound packets follow them, yet the count stays at larger + 3, since the walk ends at
  // the first fault. The last case leaves 70000 of 80027 bytes: more than a block, but still too
  // few for the packet.
  const struct {
    const char* name;
    std::string bytes;
    long offset;
    std::size_t packets_before;
    std::string what;
  } cases[] = {
      {"cut in the last packet", bytes.substr(0, bytes.size() - 1), last, offsets.size() - 1,
       "the packet runs past the end of the file: list length 1 and length 25 make 51 bytes, 50 "
       "are left"},
      {"cut in the last header", bytes.substr(0, static_cast<std::size_t>(last) + 5), last,
       offsets.size() - 1, "the file ends inside a packet header (5 of 24 bytes)"},
      {"zeros of a lost append",
       bytes.substr(0, static_cast<std::size_t>(zeros_at)) + std::string(300, '\0') +
           bytes.substr(static_cast<std::size_t>(zeros_at)),
       zeros_at, larger + 3,
       "a header of main type 0, which no packet has (zeros, as a write lost in a power failure "
       "leaves)"},
      {"the packet larger than a block cut short",
       bytes.substr(0, static_cast<std::size_t>(offsets[larger]) + 70000), offsets[larger], larger,
       "the packet runs past the end of the file: list length 40000 and length 3 make 80027 "
       "bytes, 70000 are left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Walk result = walk(file(c.bytes));
    ASSERT_TRUE(result.fault);
    EXPECT_EQ(result.fault->offset, c.offset);
    EXPECT_EQ(result.fault->what, c.what);
    EXPECT_EQ(result.packets.size(), c.packets_before);
  }
}

TEST_F(Inspector, TakesTheLimitsOfSoundPackets) {
  // The accepting side of the limits that the fault cases overstep: an update that is only its
  // 98-byte header, one with the longest body, and a named file with a name of exactly 8
  // characters and no data.
  const std::string bytes = tp::update(MINOR_FBACKHDR, {}, "") +
                            tp::update(MINOR_SUBS, {}, std::string(MAX_UPDATE_BODY, 's')) +
                            tp::named_file(0, "ABCDEFGH", {}, "") + tp::net_info(7, {}, "other");
  const Walk result = walk(file(bytes));
  EXPECT_FALSE(result.fault) << result.fault->what;
  EXPECT_EQ(result.packets.size(), 4u);
}

TEST_F(Inspector, ReportsFilesThatAreNoPacketFiles) {
  Fault fault;
  // The same reader is opened twice, so a failed open() must leave it fit for another try.
  PacketReader reader;
  EXPECT_FALSE(reader.open(dir.path() + "/missing", fault));
  EXPECT_EQ(fault.what, "cannot be opened");
  std::filesystem::create_directory(dir.path() + "/Sub");
  // The directory was created as "Sub" and is asked for as "SUB": names are looked up without
  // regard to case, as DOS does.
  EXPECT_FALSE(reader.open(dir.path() + "/SUB", fault));
  EXPECT_EQ(fault.what, "is a directory, not a packet file");
}

TEST_F(Inspector, CarriedFilesAreNamedAsTheReceiversNameThem) {
  // An empty name means that the packet makes no file, and its data and replace are then not
  // compared. Data holding a NUL must come through whole. For named files the flags decide: 0x0001
  // allows replacing, while 0x0002 alone does not.
  const struct {
    std::string bytes;
    std::optional<std::string> name;
    std::string data;
    bool replace;
  } cases[] = {
      {tp::update(MINOR_BBSLIST, {1}, "b"), "BBSLIST.NET", "b", true},
      {tp::update(MINOR_FBACKHDR, {1}, "f"), "FBACKHDR.NET", "f", true},
      {tp::update(4, {1}, "e"), "ERROR.TXT", "e", true},
      {tp::net_info(1, {}, "b1"), "BBSLIST.NET", "b1", true},
      {tp::net_info(3, {}, "s1"), "SUBS.LST", "s1", true},
      {tp::net_info(7, {}, "c\0t"s), "categ.net", "c\0t"s, true},
      {tp::net_info(16, {}, "@1 example.org:24554\r\n"), "binkp.net", "@1 example.org:24554\r\n",
       true},
      {tp::net_info(12, {}, "x"), std::nullopt, "", true},
      {tp::named_file(0x0001, "BinkP", {}, "b\0k"s), "binkp.net", "b\0k"s, true},
      {tp::named_file(0x0002, "CATEG", {}, "c"), "categ.net", "c", false},
      {tp::ping({1}), std::nullopt, "", true},
      {tp::notice({1}, "n"), std::nullopt, "", true},
  };
  for (const auto& c : cases) {
    const Walk result = walk(file(c.bytes));
    ASSERT_EQ(result.packets.size(), 1u);
    const auto carried = carried_file(result.packets[0]);
    // Compared first, so that a file made where none is due fails here and does not slip past the
    // continue below.
    ASSERT_EQ(carried.has_value(), c.name.has_value()) << c.name.value_or("none");
    if (!carried) continue;
    EXPECT_EQ(carried->name, *c.name);
    EXPECT_EQ(carried->data, c.data);
    EXPECT_EQ(carried->replace, c.replace);
  }
}

TEST_F(Inspector, WritesTheLaterOfTwoFilesOfOneNameAndKeepsWhatMayNotBeReplaced) {
  const std::string out = dir.path() + "/out";
  std::filesystem::create_directory(out);
  // The old list is longer than "second", so any bytes left over from it would show in the
  // comparison below.
  ASSERT_TRUE(fixture::write_file(out + "/BBSLIST.NET", "old list, longer than the new one"));
  ASSERT_TRUE(fixture::write_file(out + "/categ.net", "old categories"));
  // The offsets are made up and serve only the report lines. The second zone.net may not replace,
  // and the first one of this same list already counts as existing, so "zone one" must stay.
  const std::vector<CarriedFile> files = {
      {"BBSLIST.NET", "first", true, 0},   {"categ.net", "new categories", false, 10},
      {"BBSLIST.NET", "second", true, 20}, {"zone.net", "zone one", false, 30},
      {"zone.net", "zone two", false, 40},
  };
  std::vector<std::string> lines;
  ASSERT_TRUE(write_carried_files(out, files, lines));
  // Where the host tells case apart, a BBSLIST.NET that was not removed would show up here beside
  // bbslist.net.
  const std::set<std::string> names = fixture::entry_names(out);
  // The old file is replaced, in whatever case its name was, by one of a lower-case name.
  EXPECT_EQ(names, (std::set<std::string>{"bbslist.net", "categ.net", "zone.net"}));
  EXPECT_EQ(fixture::read_file(out + "/bbslist.net"), "second");
  EXPECT_EQ(fixture::read_file(out + "/categ.net"), "old categories");
  EXPECT_EQ(fixture::read_file(out + "/zone.net"), "zone one");
  // Lines for kept files come ahead of those for written ones. The first BBSLIST.NET gets no line,
  // as the later one of that name took its place.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "kept " + out + "/categ.net: the packet at 10 may not replace it",
                       "kept " + out + "/zone.net: the packet at 40 may not replace it",
                       "wrote " + out + "/bbslist.net (6 bytes, from the packet at 20)",
                       "wrote " + out + "/zone.net (8 bytes, from the packet at 30)",
                   }));
}

TEST_F(Inspector, NeverWritesThroughASymbolicLink) {
  const std::string out = dir.path() + "/out";
  std::filesystem::create_directory(out);
  const std::string target = dir.path() + "/precious";
  ASSERT_TRUE(fixture::write_file(target, "keep me"));
  // Some hosts refuse links to an ordinary user, so the test is skipped there and does not fail.
  if (!test_host::make_symbolic_link(target, out + "/subs.lst"))
    GTEST_SKIP() << "symbolic links cannot be made here";
  std::vector<std::string> lines;
  ASSERT_TRUE(write_carried_files(out, {{"SUBS.LST", "subs", true, 0}}, lines));
  // Three checks together: the link's target keeps its content, the name is no longer a link, and
  // the new data is in the directory itself.
  EXPECT_EQ(fixture::read_file(target), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(out + "/subs.lst"));
  EXPECT_EQ(fixture::read_file(out + "/subs.lst"), "subs");
}

}  // namespace
}  // namespace packet_inspect
