// Every file kel and kelrecv read, damaged on purpose: cut short, empty, too
// long, with text fields that run to the end of their width, with lengths and
// counts that disagree, with odd lengths, or filled with 0xFF. Each row runs
// the built program on a BBS whose packet files already hold older packets
// and checks, besides what the row itself does: the program ends by itself
// (no crash, no hang), no file it only reads has changed or gone, each packet
// file still begins with its older packets and holds whole packets only, and
// CONFIG.KEL holds a whole record. docs/RELIABILITY.md lists the rows.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "testing/bbs_fixture.h"
#include "testing/le_bytes.h"
#include "testing/packets.h"
#include "testing/settings_bytes.h"

using records::DEFAULT_COLORS;
using records::SET_FBACK_ON_UPDATE;
using records::SET_SEND_SSM;
using records::SET_SUPER_FAST;
using records::Settings;
using records::SETTINGS_FLAGS_OFFSET;
using records::SETTINGS_SIZE;
using records::SETTINGS_STAMP;
using records::SETTINGS_STAMP_OFFSET;

namespace {

using fixture::le16;
using fixture::le32;
using fixture::lower;
using fixture::split_packets;
using fixture::u16_at;
using fixture::u32_at;

namespace fs = std::filesystem;

constexpr uint16_t NODE_NC_FLAG = 0x0200;
constexpr uint16_t DEFAULT_FLAGS = SET_SEND_SSM | SET_FBACK_ON_UPDATE;
const std::string NET_DIR = "NETS\\TESTNET\\";
const std::vector<uint16_t> NODES = {1, 2, 7, 300};
// Sent unchecked (/U): the rows carry damaged and arbitrary bytes, which the
// check of the network's files before a send would otherwise stop.
const std::vector<std::string> BATCH = {"/F", "/S", "/P", "/U"};
// Past the banner's pause, the help page (Ctrl-O) and its pause, then quit.
constexpr char MENU_KEYS[] = " \x0f QY";

// The header is 24 bytes: seven words, two double words and a last word. The checks below read it
// by offset: the list length at 12 and the content length at 18, with the node list starting at
// 24.
std::string net_header(uint16_t main_type, uint16_t list_length, uint32_t length) {
  return le16(0) + le16(1) + le16(9) + le16(1) + le16(main_type) + le16(0) + le16(list_length) +
         le32(820000000) + le32(length) + le16(0);
}

// A whole packet is the 24-byte header, two bytes for each node in the list, then the content.
// With the four NODES, "older mail" makes 24 + 8 + 10 = 42 bytes. The length field counts the
// content alone, not the list.
std::string packet(uint16_t main_type, const std::string& content) {
  std::string list;
  for (uint16_t n : NODES) list += le16(n);
  return net_header(main_type, static_cast<uint16_t>(NODES.size()),
                    static_cast<uint32_t>(content.size())) +
         list + content;
}

// Packets that other programs left in the packet files before the run.
const std::map<std::string, std::string> OLDER_PACKETS = {
    {"P2.NET", packet(2, "older mail") + packet(22, std::string(120, 'u'))},
    {"P4.NET", packet(20, "")},
    {"P7.NET", packet(15, "older notice")},
};

// Builds CONFIG.KEL by copying the struct's memory, so the struct's layout is the file's layout,
// and the offsets used in the checks refer to both. Fields not set here are zero because of the
// value initialisation.
std::string settings_bytes(uint16_t flags) {
  Settings settings{};
  settings.flags = flags;
  settings.stamp = SETTINGS_STAMP;
  // Both tables hold the colour defaults.
  std::memcpy(settings.colors, DEFAULT_COLORS.data(), sizeof settings.colors);
  std::memcpy(settings.mono_colors, DEFAULT_COLORS.data(), sizeof settings.mono_colors);
  return std::string(reinterpret_cast<const char*>(&settings), sizeof settings);
}

// This BBS is node 1, the NC, of TESTNET with four nodes and all four
// information files.
fixture::BbsSetup base_bbs(uint16_t flags) {
  fixture::BbsSetup bbs;
  // The damage is placed by the offsets of the directories as given.
  bbs.drive_paths = false;
  fixture::NetworkSetup net;
  net.name = "TESTNET";
  net.directory = NET_DIR;
  net.own_node = 1;
  for (uint16_t n : NODES) {
    net.nodes.push_back({n, "555-555-5555", "System " + std::to_string(n), 1,
                         static_cast<uint16_t>(n == 1 ? NODE_NC_FLAG : 0)});
  }
  net.files = {{"BBSLIST.NET", "systems\r\n"},
               {"CONNECT.NET", "@1 2=10\r\n"},
               {"SUBS.LST", "subs\r\n"},
               {"FBACKHDR.NET", "feedback\r\n"}};
  // The older packets are laid down as ordinary network files, so each run starts with packet
  // files that are not empty. Without them a run that overwrote the files could not be told from
  // one that appends.
  for (const auto& [name, bytes] : OLDER_PACKETS) net.files[name] = bytes;
  bbs.networks = {net};
  const std::string settings = settings_bytes(flags);
  bbs.config_kel = std::vector<uint8_t>(settings.begin(), settings.end());
  return bbs;
}

using Damage = std::function<std::string(const std::string& original)>;

// substr clamps the count, so a length beyond the end leaves the file as it was rather than
// failing. A row must pick a length below the real size to do any damage.
Damage cut_to(std::size_t length) {
  return [length](const std::string& s) { return s.substr(0, length); };
}
Damage emptied() {
  return [](const std::string&) { return std::string(); };
}
Damage filled_ff() {
  return [](const std::string& s) { return std::string(s.size(), '\xFF'); };
}
Damage extended(std::size_t extra, char fill = 'Z') {
  return [extra, fill](const std::string& s) { return s + std::string(extra, fill); };
}
Damage replaced(std::string bytes) {
  return [bytes](const std::string&) { return bytes; };
}
// `count` bytes at `offset` become `fill` (so a text field loses its NUL).
Damage overwritten(std::size_t offset, std::size_t count, char fill) {
  // Captures by value, because the returned function outlives this call: it is stored in a KelCase
  // and run later by the test.
  return [=](const std::string& s) {
    std::string out = s;
    // Pads with NULs first when the file is too short, so that the replacement starts inside the
    // string and covers exactly the bytes asked for. The file can grow by this.
    if (out.size() < offset + count) out.resize(offset + count, '\0');
    out.replace(offset, count, std::string(count, fill));
    return out;
  };
}
// Unlike overwritten, this does not lengthen the file first, so the offset must lie within it:
// std::string::replace throws when it starts past the end.
Damage put_word(std::size_t offset, uint16_t value) {
  return [=](const std::string& s) {
    std::string out = s;
    out.replace(offset, 2, le16(value));
    return out;
  };
}

// What must be true of CONFIG.KEL after the run. With record it holds at least SETTINGS_SIZE bytes
// with the current stamp; with unchanged it is byte for byte what it was after the damage and
// before the run.
enum class Stored { record, unchanged };

// Filled in step by step by the test and then handed to the row's own check. The packets hold only
// what this run appended, with the older ones already taken off the front.
struct KelRun {
  fixture::RunResult result;
  std::map<std::string, std::vector<std::string>> new_packets;  // by packet file
  std::string config_kel;
};

// The defaults describe a run the damage does not disturb, so a row names only what differs.
// Designated initialisers must follow the order of declaration, so a new field has to go where the
// existing rows still compile. The pointers are not owned and must point to text that lives as
// long as the tests.
struct KelCase {
  std::string name{};
  const char* dos_path = nullptr;  // the damaged file
  Damage damage{};
  int exit_code = 0;
  // A normal run sends the four information files, one notice for each of them and one ping. The
  // test counts them in P2.NET, P7.NET and P4.NET in that order.
  int updates = 4, notices = 4, pings = 1;  // packets this run appends
  const char* out = nullptr;                // a text standard output holds
  const char* err = nullptr;                // a text standard error holds; else it is empty
  Stored stored = Stored::record;
  // Called last and only if set, when the new packets and CONFIG.KEL have been read back.
  std::function<void(const KelRun&)> check = nullptr;  // what else the row shows
  uint16_t flags = DEFAULT_FLAGS;
  std::vector<std::string> args = BATCH;
  const char* keys = "";
  bool older_packets_lost = false;  // the damaged packet file holds no whole packet
  bool damaged_file_kept = false;   // the damaged packet file is left exactly as it is
};

// Standard error without the findings of the check before a send, which
// lists what it finds in the fixture's arbitrary files and is tested apart.
std::string without_check_findings(const std::string& err) {
  std::string kept;
  std::size_t start = 0;
  while (start < err.size()) {
    const std::size_t end = std::min(err.find('\n', start), err.size() - 1) + 1;
    const std::string line = err.substr(start, end - start);
    const bool finding = line.find(": error: ") != std::string::npos ||
                         line.find(": warning: ") != std::string::npos ||
                         line.rfind("... and ", 0) == 0;
    if (!finding) kept += line;
    start = end;
  }
  return kept;
}

// Test names carry the row; its bytes say nothing.
void PrintTo(const KelCase& row, std::ostream* os) {
  *os << row.name;
}

std::string net(const char* name) {
  return NET_DIR + name;
}

// Reads the content length from each new notice's header. With no notices the loop would check
// nothing; the test's own count of notices covers that case.
void expect_notice_text_length(const KelRun& run, std::size_t length) {
  for (const std::string& notice : run.new_packets.at("P7.NET")) {
    EXPECT_EQ(u32_at(notice, 18), length);
  }
}

// Compares the content lengths in the order the packets were appended: BBSLIST.NET, CONNECT.NET,
// FBACKHDR.NET, SUBS.LST. Each is the 98-byte update header plus the file, so the undamaged files
// of 9, 9, 10 and 6 bytes give 107, 107, 108 and 104.
void expect_update_lengths(const KelRun& run, std::vector<uint32_t> lengths) {
  std::vector<uint32_t> found;
  for (const std::string& update : run.new_packets.at("P2.NET"))
    found.push_back(u32_at(update, 18));
  EXPECT_EQ(found, lengths);
}

// Checks the node count stated in the header, at offset 12, not the number of list bytes that
// follow it.
void expect_list_length(const KelRun& run, const char* file, unsigned count) {
  for (const std::string& p : run.new_packets.at(file)) EXPECT_EQ(u16_at(p, 12), count);
}

// Builds the whole table of damaged-file rows. A row that leaves the counts and exit code alone
// claims that kel copes with the damage and does its full work.
std::vector<KelCase> kel_cases() {
  const std::string data = "DATA\\";
  const std::string gfiles = "GFILES\\";
  // Static, because the rows keep c_str() pointers into these strings and are used after this
  // function has returned. The order must match the enum below, entry for entry, as the enum
  // values are indexes into this list.
  static const std::vector<std::string> paths = {
      "CONFIG.DAT",        data + "STATUS.DAT", data + "NETWORKS.DAT", data + "USER.LST",
      data + "CONFIG.KEL", gfiles + "KEL.STR",  gfiles + "MENUS.KEL",  gfiles + "HELP.KEL",
      net("BBSDATA.NET"),  net("BBSDATA.IND"),  net("BBSLIST.NET"),    net("CONNECT.NET"),
      net("SUBS.LST"),     net("FBACKHDR.NET"), net("P2.NET"),         net("P4.NET"),
      net("P7.NET")};
  enum {
    CONFIG_DAT,
    STATUS,
    NETWORKS,
    USERS,
    CONFIG_KEL,
    STRINGS,
    MENUS,
    HELP,
    NODES_NET,
    INDEX,
    BBSLIST,
    CONNECT,
    SUBS,
    FBACK,
    P2,
    P4,
    P7
  };
  const auto at = [](int file) { return paths[static_cast<std::size_t>(file)].c_str(); };
  const char* missing_strings = "WARNING KEL.STR IS MISSING";
  const char* no_networks = "you need at least one network";
  const char* nc_only = "This is for network NCs only";
  const char* too_old = "KEL Needs WWIV 4.22+ and NET31+ to run";

  std::vector<KelCase> c;
  // CONFIG.DAT: gfiles directory at 123 (81 bytes), data directory at 204,
  // user record length at 5313.
  c.push_back({.name = "config_dat_empty",
               .dos_path = at(CONFIG_DAT),
               .damage = emptied(),
               .exit_code = 1,
               .updates = 0,
               .notices = 0,
               .pings = 0,
               .out = missing_strings,
               .stored = Stored::unchanged});
  // The cut falls exactly before the word at 5313, so both directories survive and only the user
  // record length is missing. The run must still do its full work.
  c.push_back({.name = "config_dat_cut_before_user_record_length",
               .dos_path = at(CONFIG_DAT),
               .damage = cut_to(5313)});
  c.push_back({.name = "config_dat_too_long",
               .dos_path = at(CONFIG_DAT),
               .damage = extended(3000, '\xFF')});
  // The 81 bytes at 123 reach up to 204, where the data directory begins, so no NUL separates the
  // two fields any more. The data directory itself is intact, which is why CONFIG.KEL must still
  // hold a valid record here, unlike in the next row.
  c.push_back({.name = "config_dat_gfiles_dir_unterminated",
               .dos_path = at(CONFIG_DAT),
               .damage = overwritten(123, 81, 'G'),
               .exit_code = 1,
               .updates = 0,
               .notices = 0,
               .pings = 0,
               .out = missing_strings});
  // No network, so no NC: the full update is refused, and the run ends with 1.
  c.push_back({.name = "config_dat_data_dir_unterminated",
               .dos_path = at(CONFIG_DAT),
               .damage = overwritten(204, 81, 'D'),
               .exit_code = 1,
               .updates = 0,
               .notices = 0,
               .pings = 0,
               .out = no_networks,
               .stored = Stored::unchanged});
  // 0x8000 is -32768 when read as a signed 16-bit number. It must not upset the run: all packets
  // are still expected.
  c.push_back({.name = "config_dat_user_record_length_negative",
               .dos_path = at(CONFIG_DAT),
               .damage = put_word(5313, 0x8000)});
  // 0x7FFF is 32767, the largest positive signed word. A record that far into USER.LST cannot be
  // relied on to exist, and the run must do without it.
  c.push_back({.name = "config_dat_user_record_length_past_the_file",
               .dos_path = at(CONFIG_DAT),
               .damage = put_word(5313, 0x7FFF)});
  c.push_back({.name = "config_dat_all_ff",
               .dos_path = at(CONFIG_DAT),
               .damage = filled_ff(),
               .exit_code = 1,
               .updates = 0,
               .notices = 0,
               .pings = 0,
               .out = missing_strings,
               .stored = Stored::unchanged});

  // STATUS.DAT: versions at 100 and 102.
  c.push_back({.name = "status_dat_empty",
               .dos_path = at(STATUS),
               .damage = emptied(),
               .updates = 0,
               .notices = 0,
               .pings = 0,
               .out = too_old,
               .stored = Stored::unchanged});
  // 101 bytes leave just one byte of the version word at 100. Half a version must count as too
  // old, as no version does, and the run ends with 0 before it writes anything.
  c.push_back({.name = "status_dat_cut_inside_the_version",
               .dos_path = at(STATUS),
               .damage = cut_to(101),
               .updates = 0,
               .notices = 0,
               .pings = 0,
               .out = too_old,
               .stored = Stored::unchanged});
  c.push_back({.name = "status_dat_too_long", .dos_path = at(STATUS), .damage = extended(500)});
  // Versions of 0xFFFF pass as new enough, so this row expects a complete run, not the message
  // about an old version.
  c.push_back({.name = "status_dat_all_ff", .dos_path = at(STATUS), .damage = filled_ff()});

  // NETWORKS.DAT: records of 100 bytes; name at 1 (16), directory at 17 (69).
  // No network, so no NC: the full update is refused.
  const KelCase no_network_row{
      .exit_code = 1, .updates = 0, .notices = 0, .pings = 0, .out = no_networks};
  // A file of 60 bytes holds no whole 100-byte record, so it must behave just like an empty one.
  // In both rows CONFIG.KEL can still be found, so it keeps the default expectation of a whole
  // record.
  for (auto [name, damage] : {std::pair{"networks_dat_empty", emptied()},
                              std::pair{"networks_dat_cut_inside_the_record", cut_to(60)}}) {
    KelCase row = no_network_row;
    row.name = name;
    row.dos_path = at(NETWORKS);
    row.damage = damage;
    c.push_back(row);
  }
  // 150 bytes are one whole record and half of another. The half must not become a second network:
  // the packet counts stay those of one.
  c.push_back(
      {.name = "networks_dat_odd_length", .dos_path = at(NETWORKS), .damage = extended(50)});
  c.push_back({.name = "networks_dat_name_unterminated",
               .dos_path = at(NETWORKS),
               .damage = overwritten(1, 16, 'N'),
               .check = [](const KelRun& run) {
                 // The name ends with its field; the directory behind it is no part of it.
                 for (const std::string& notice : run.new_packets.at("P7.NET")) {
                   EXPECT_NE(notice.find(std::string(16, 'N')), std::string::npos);
                   // Had the name run on into the directory behind it, the sixteen N's would be
                   // followed by "NETS", and this piece of text would appear.
                   EXPECT_EQ(notice.find("NNNNETS"), std::string::npos);
                 }
               }});
  // The real directory, 13 characters long, stays in front, and the other 56 bytes of the field
  // become X. The network is still listed, but its directory now leads nowhere useful, so kel
  // cannot see that it is the NC and says so instead of reporting that there is no network.
  c.push_back({.name = "networks_dat_directory_unterminated",
               .dos_path = at(NETWORKS),
               .damage = overwritten(17 + NET_DIR.size(), 69 - NET_DIR.size(), 'X'),
               .exit_code = 1,
               .updates = 0,
               .notices = 0,
               .pings = 0,
               .out = nc_only});
  c.push_back({.name = "networks_dat_all_ff",
               .dos_path = at(NETWORKS),
               .damage = filled_ff(),
               .exit_code = 1,
               .updates = 0,
               .notices = 0,
               .pings = 0,
               .out = nc_only});

  // USER.LST: the sysop's colours in record 1.
  c.push_back({.name = "user_lst_empty", .dos_path = at(USERS), .damage = emptied()});
  // 1614 bytes leave record 0 whole and 590 bytes of record 1. The colours are a matter of display
  // only, so the packets must go out as usual.
  c.push_back({.name = "user_lst_cut_inside_the_sysop",
               .dos_path = at(USERS),
               .damage = cut_to(1024 + 590)});
  c.push_back({.name = "user_lst_all_ff", .dos_path = at(USERS), .damage = filled_ff()});

  // CONFIG.KEL: the 1102-byte settings record, stamp 53 at 1082.
  c.push_back({.name = "config_kel_empty",
               .dos_path = at(CONFIG_KEL),
               .damage = emptied(),
               .check = [](const KelRun& run) {
                 EXPECT_EQ(u16_at(run.config_kel, SETTINGS_FLAGS_OFFSET), DEFAULT_FLAGS);
               }});
  // 1000 bytes end before the stamp at 1082, so the file is taken for an older layout and
  // converted, which the expected message shows.
  c.push_back({.name = "config_kel_cut_before_the_stamp",
               .dos_path = at(CONFIG_KEL),
               .damage = cut_to(1000),
               .out = "Updating config.kel file"});
  // One byte short of the 1102-byte record, but the stamp at 1082 is still there. The test's
  // common check then demands that the file has been brought back to full size.
  c.push_back({.name = "config_kel_odd_length_after_the_stamp",
               .dos_path = at(CONFIG_KEL),
               .damage = cut_to(1101)});
  c.push_back({.name = "config_kel_too_long",
               .dos_path = at(CONFIG_KEL),
               .damage = extended(100),
               .check = [](const KelRun& run) {
                 // The record goes at the start; the bytes behind it are left alone.
                 EXPECT_EQ(run.config_kel.size(), SETTINGS_SIZE + 100u);
                 EXPECT_EQ(run.config_kel.substr(SETTINGS_SIZE), std::string(100, 'Z'));
               }});
  // The fifth update and its notice come from the second sending of FBACKHDR.NET. The ping still
  // counts as one packet, but takes the quick form because that flag is on as well.
  c.push_back({.name = "config_kel_all_ff",
               .dos_path = at(CONFIG_KEL),
               .damage = filled_ff(),
               .updates = 5,
               .notices = 5,
               .out = "Quick Pinging net",
               .check = [](const KelRun& run) {
                 // Every flag is on (FBACKHDR.NET goes with SUBS.LST too); only the
                 // stamp is mended.
                 std::string expected(SETTINGS_SIZE, '\xFF');
                 expected.replace(SETTINGS_STAMP_OFFSET, 2, le16(SETTINGS_STAMP));
                 EXPECT_EQ(run.config_kel, expected);
               }});
  // 1024 bytes again end before the stamp, so this goes through the conversion and not through the
  // current layout, where the same 0xFF bytes would turn every flag on.
  c.push_back({.name = "config_kel_older_layout_all_ff",
               .dos_path = at(CONFIG_KEL),
               .damage = replaced(std::string(1024, '\xFF')),
               .out = "Updating config.kel file",
               .check = [](const KelRun& run) {
                 // Switches hold 0xFFFF, not 1: none is on.
                 EXPECT_EQ(u16_at(run.config_kel, SETTINGS_FLAGS_OFFSET), DEFAULT_FLAGS);
               }});

  // KEL.STR: a header, then records; text 32 is the notice's format.
  c.push_back({.name = "kel_str_empty",
               .dos_path = at(STRINGS),
               .damage = emptied(),
               .check = [](const KelRun& run) { expect_notice_text_length(run, 0); }});
  c.push_back({.name = "kel_str_header_only",
               .dos_path = at(STRINGS),
               .damage = cut_to(3),
               .check = [](const KelRun& run) { expect_notice_text_length(run, 0); }});
  c.push_back({.name = "kel_str_cut_inside_the_header",
               .dos_path = at(STRINGS),
               .damage = cut_to(2),
               .check = [](const KelRun& run) { expect_notice_text_length(run, 0); }});
  // The file is scrambled: 00 FF FF 00, the record length at 4, the key at 5.
  c.push_back({.name = "kel_str_negative_record_length",
               .dos_path = at(STRINGS),
               .damage = overwritten(4, 1, '\x80'),
               .check = [](const KelRun& run) { expect_notice_text_length(run, 0); }});
  c.push_back({.name = "kel_str_all_ff",
               .dos_path = at(STRINGS),
               .damage = filled_ff(),
               .check = [](const KelRun& run) { expect_notice_text_length(run, 0); }});
  // The third byte, 0x7F, gives records of 127 bytes, and the 45 records are filled to the last
  // byte, so no text has a NUL to end it. A reader that looked for one would run on through the
  // file.
  c.push_back({.name = "kel_str_texts_fill_their_records",
               .dos_path = at(STRINGS),
               .damage = replaced(std::string("\xFF\xFF\x7F", 3) + std::string(127 * 45, '%')),
               .check = [](const KelRun& run) {
                 // 127 percent signs make 63 of them and one lone one: within 99.
                 for (const std::string& notice : run.new_packets.at("P7.NET"))
                   EXPECT_LE(u32_at(notice, 18), 99u);
               }});
  // Puts a hostile format string in place of text 32. The row asks that the notice stays within 99
  // characters whatever the conversions ask for, the width of 99999 included.
  c.push_back({.name = "kel_str_notice_format_asks_too_much",
               .dos_path = at(STRINGS),
               .damage =
                   [](const std::string& s) {
                     std::string out = s;
                     // The cast keeps a length byte of 128 or more from turning negative where
                     // char is signed, which would put the offset below in the wrong place.
                     const std::size_t length = static_cast<uint8_t>(s.at(4));
                     const char key = s.at(5);
                     std::string format = "%s%s%s%s%n%d%x%p%99999s";
                     // The file's texts are XORed with the key, so the new text has to be as well,
                     // or kel would read something else. The closing NUL is added after this loop
                     // and so stands in the file as a plain zero byte.
                     for (char& ch : format) ch = static_cast<char>(ch ^ key);
                     format += '\0';
                     // Records start at 7, and text 32 is the record with index 31. The same
                     // number of bytes goes out as comes in, so the records behind it keep their
                     // places.
                     out.replace(7 + 31 * length, format.size(), format);
                     return out;
                   },
               .check =
                   [](const KelRun& run) {
                     for (const std::string& notice : run.new_packets.at("P7.NET"))
                       EXPECT_LE(u32_at(notice, 18), 99u);
                   }});
  // Adds 1,048,576 bytes behind the real records; the texts before them must still be found.
  c.push_back(
      {.name = "kel_str_too_long", .dos_path = at(STRINGS), .damage = extended(1 << 20, 'x')});

  // MENUS.KEL and HELP.KEL, shown at the main menu and by Ctrl-O.
  const KelCase menu_row{.out = "Are you sure you want to quit?", .args = {}, .keys = MENU_KEYS};
  struct ScreenDamage {
    const char* name;
    Damage damage;
  };
  // The contents are written out in full, so these rows do not depend on what the real screens
  // hold. A section starts with a backquote and its number. The longest line, 70000 characters,
  // exceeds what a 16-bit length can count, and the long number does not fit in 32 bits.
  const std::vector<ScreenDamage> screen_damages = {
      {"empty", emptied()},
      {"all_ff", replaced(std::string(3000, '\xFF'))},
      {"header_without_line_end", replaced("`0")},
      {"line_longer_than_a_line", replaced("`0\r\n" + std::string(5000, 'L') + "\r\n`1\r\n")},
      {"section_number_overflows", replaced("`99999999999999\r\nWrapped\r\n")},
      {"too_long", replaced("`0\r\n" + std::string(70000, 'x') + "\r\n")},
  };
  // Gives twelve rows, six kinds of damage for each of the two files. The file becomes part of the
  // name because test names within a suite must differ.
  for (int file : {MENUS, HELP}) {
    for (const ScreenDamage& d : screen_damages) {
      KelCase row = menu_row;
      row.name = (file == MENUS ? "menus_kel_" : "help_kel_") + std::string(d.name);
      row.dos_path = at(file);
      row.damage = d.damage;
      // The keys only look at the help page and quit, so nothing may be appended to any packet
      // file.
      row.updates = row.notices = row.pings = 0;
      c.push_back(row);
    }
  }

  // BBSDATA.NET: records of 68 bytes, the node number in the first two.
  c.push_back({.name = "bbsdata_net_empty",
               .dos_path = at(NODES_NET),
               .damage = emptied(),
               .exit_code = 1,
               .updates = 1,
               .notices = 1,
               .out = nc_only,
               .check = [](const KelRun& run) {
                 // The own record is not there: no NC. SUBS.LST still goes, to no node.
                 expect_list_length(run, "P2.NET", 0);
                 expect_list_length(run, "P4.NET", 0);
               }});
  // 166 bytes are two whole records and 30 bytes of the third. Only nodes 1 and 2 may be listed;
  // the cut record must not add a node.
  c.push_back({.name = "bbsdata_net_cut_inside_a_record",
               .dos_path = at(NODES_NET),
               .damage = cut_to(68 * 2 + 30),
               .check = [](const KelRun& run) {
                 expect_list_length(run, "P2.NET", 2);
                 expect_list_length(run, "P7.NET", 2);
               }});
  // The file is still four records long, so four nodes are listed, each with number 0xFFFF. The
  // index is untouched and still names node 1, so the run is not refused.
  c.push_back({.name = "bbsdata_net_all_ff",
               .dos_path = at(NODES_NET),
               .damage = filled_ff(),
               .check = [](const KelRun& run) {
                 expect_list_length(run, "P2.NET", 4);
                 // Offset 24 is the first entry of the node list, right behind the packet header.
                 EXPECT_EQ(u16_at(run.new_packets.at("P2.NET").at(0), 24), 0xFFFF);
               }});
  // The header counts the list in 16 bits, and 4 + 65536 = 65540 records are more than that can
  // hold. The expected count is the ceiling, 0xFFFF; a count that wrapped round would come out as
  // 4.
  c.push_back({.name = "bbsdata_net_more_records_than_a_list_holds",
               .dos_path = at(NODES_NET),
               .damage =
                   [](const std::string& s) {
                     std::string out = s;
                     // The numbers run from 1000 to 60999 and then start again, so they fit in a
                     // word and the last 5536 are duplicates. Two bytes of number and 66 zero
                     // bytes make one 68-byte record.
                     for (unsigned n = 0; n < 65540 - NODES.size(); ++n)
                       out += le16(1000 + n % 60000) + std::string(66, '\0');
                     return out;
                   },
               .check =
                   [](const KelRun& run) {
                     for (const char* file : {"P2.NET", "P4.NET", "P7.NET"})
                       expect_list_length(run, file, 0xFFFF);
                   }});

  // BBSDATA.IND: one 16-bit node number per record of BBSDATA.NET.
  c.push_back({.name = "bbsdata_ind_empty",
               .dos_path = at(INDEX),
               .damage = emptied(),
               .exit_code = 1,
               .updates = 1,
               .notices = 1,
               .out = nc_only});
  // Nine bytes are four entries and a stray byte, which must be ignored.
  c.push_back({.name = "bbsdata_ind_odd_length", .dos_path = at(INDEX), .damage = extended(1)});
  // BBSDATA.NET is whole, yet the run is refused, since no index entry names node 1. The own node
  // is looked up through the index, and SUBS.LST still goes out, as in the row before.
  c.push_back({.name = "bbsdata_ind_all_ff",
               .dos_path = at(INDEX),
               .damage = filled_ff(),
               .exit_code = 1,
               .updates = 1,
               .notices = 1,
               .out = nc_only});
  // Adds 35000 entries of 0x0707 behind the four good ones. They match no record, and the own
  // entry in front must still be found.
  c.push_back(
      {.name = "bbsdata_ind_too_long", .dos_path = at(INDEX), .damage = extended(70000, '\x07')});
  // Two index entries stand against four records. The ping must name all four nodes: 24 bytes of
  // header, 8 of list and no text make 32.
  c.push_back({.name = "bbsdata_ind_fewer_entries_than_records_fast_ping",
               .dos_path = at(INDEX),
               .damage = cut_to(4),
               .out = "Quick Pinging net",
               .check =
                   [](const KelRun& run) {
                     // The index does not match the node list: the ping lists the records.
                     expect_list_length(run, "P4.NET", 4);
                     EXPECT_EQ(run.new_packets.at("P4.NET").at(0).size(), 24u + 8u);
                   },
               .flags = DEFAULT_FLAGS | SET_SUPER_FAST});
  // The extra 20 bytes are ten more entries, so the index claims 14 nodes against four records.
  // The ping must still be 32 bytes long, with four nodes in its list.
  c.push_back({.name = "bbsdata_ind_more_entries_than_records_fast_ping",
               .dos_path = at(INDEX),
               .damage = extended(20, '\x05'),
               .out = "Quick Pinging net",
               .check =
                   [](const KelRun& run) {
                     EXPECT_EQ(run.new_packets.at("P4.NET").at(0).size(), 24u + 8u);
                   },
               .flags = DEFAULT_FLAGS | SET_SUPER_FAST});

  // The information files travel as they are, at most 30,000 bytes of each.
  c.push_back({.name = "bbslist_net_empty",
               .dos_path = at(BBSLIST),
               .damage = emptied(),
               .check = [](const KelRun& run) {
                 expect_update_lengths(run, {98, 107, 108, 104});
               }});
  // 45000 bytes are cut to the limit of 30,000, and the header makes that 30098.
  c.push_back({.name = "connect_net_too_long",
               .dos_path = at(CONNECT),
               .damage = replaced(std::string(45000, 'c')),
               .check = [](const KelRun& run) {
                 expect_update_lengths(run, {107, 30098, 108, 104});
               }});
  // Exactly at the limit, so nothing may be cut; SUBS.LST is the last of the four updates.
  c.push_back({.name = "subs_lst_all_ff",
               .dos_path = at(SUBS),
               .damage = replaced(std::string(30000, '\xFF')),
               .check = [](const KelRun& run) {
                 expect_update_lengths(run, {107, 107, 108, 30098});
               }});
  c.push_back({.name = "fbackhdr_net_cut_to_one_byte",
               .dos_path = at(FBACK),
               .damage = cut_to(1),
               .check = [](const KelRun& run) {
                 expect_update_lengths(run, {107, 107, 99, 104});
               }});

  // Packet files: whatever follows the last whole packet is cut off, with a
  // line on standard error, before anything is appended.
  const char* cut_off = "ended inside a packet";
  // The whole packet would be 24 + 8 + 3 = 35 bytes. Thirty of them leave a full header but only
  // three of the four nodes in the list.
  c.push_back({.name = "p2_net_ends_in_a_cut_short_packet",
               .dos_path = at(P2),
               .damage = [](const std::string& s) { return s + packet(22, "xyz").substr(0, 30); },
               .err = cut_off});
  // Seven bytes are less than a header, so there are no counts to read at all.
  c.push_back({.name = "p2_net_ends_in_a_cut_short_header",
               .dos_path = at(P2),
               .damage = extended(7),
               .err = cut_off});
  // Nothing is cut off here, as an empty file has no partial packet, and so standard error must
  // stay empty. The test expects only the ping of this run in the file.
  c.push_back({.name = "p4_net_empty",
               .dos_path = at(P4),
               .damage = emptied(),
               .older_packets_lost = true});
  c.push_back(
      {.name = "p7_net_odd_length", .dos_path = at(P7), .damage = extended(1), .err = cut_off});
  // The header is complete and its type is plausible, but neither the list nor the 100000 bytes it
  // promises are there. The packet must be judged by its counts against the file size.
  c.push_back({.name = "p7_net_header_claims_more_than_the_file",
               .dos_path = at(P7),
               .damage = [](const std::string& s) { return s + net_header(15, 4, 100000); },
               .err = cut_off});
  // Bytes no run of kel can have left are not kel's to cut: the file stays as
  // it is, neither the updates nor their notices are sent, and the run ends
  // with exit code 1.
  c.push_back({.name = "p2_net_all_ff",
               .dos_path = at(P2),
               .damage = replaced(std::string(1000, '\xFF')),
               .exit_code = 1,
               .updates = 0,
               .notices = 0,
               .err = "not appended to",
               .damaged_file_kept = true});
  return c;
}

// Every file under `root` with its content.
std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file())
      files[entry.path().string()] = fixture::read_file(entry.path().string()).value_or("");
  }
  return files;
}

// The files a run of kel may write: its packet files, SUBS.INF and CONFIG.KEL.
bool written_by_kel(const std::string& path) {
  // Judges by name alone, in any directory. The test looks at the packet files and CONFIG.KEL
  // separately; SUBS.INF is merely left out of the comparison.
  const std::string name = lower(fs::path(path).filename().string());
  return name == "p2.net" || name == "p4.net" || name == "p7.net" || name == "subs.inf" ||
         name == "config.kel";
}

// googletest makes a new fixture object for each row, so each run gets its own directory and no
// damage carries over to the next.
class HostileKelInput : public testing::TestWithParam<KelCase> {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a program that was not built
    // shows up as just that.
    ASSERT_TRUE(fs::exists(fixture::program_path("kel"))) << "kel not built";
    ASSERT_FALSE(dir_.path().empty());
  }

  // Uses bbs_, so it can be called only after the test has filled that in.
  std::string host(const std::string& dos_path) const {
    return fixture::host_path(dir_.path(), bbs_, dos_path);
  }

  fixture::TempDir dir_;
  fixture::BbsSetup bbs_;
};

TEST_P(HostileKelInput, EndsByItselfAndLosesNothing) {
  const KelCase& row = GetParam();
  bbs_ = base_bbs(row.flags);
  ASSERT_TRUE(fixture::build_bbs(dir_.path(), bbs_));
  const std::string damaged_path = host(row.dos_path);
  const std::string original = fixture::read_file(damaged_path).value_or("");
  ASSERT_TRUE(fixture::write_file(damaged_path, row.damage(original)));
  std::map<std::string, std::string> older = OLDER_PACKETS;
  const std::string damaged_name = fs::path(damaged_path).filename().string();
  if (row.older_packets_lost) older[damaged_name] = "";
  if (row.damaged_file_kept) older.erase(damaged_name);
  const std::string config_kel_path = host("DATA\\CONFIG.KEL");
  const std::string config_kel_before = fixture::read_file(config_kel_path).value_or("");
  const auto before = snapshot(dir_.path());

  KelRun run;
  run.result = fixture::run_program(fixture::program_path("kel"), row.args, dir_.path(), row.keys);
  const fixture::RunResult& result = run.result;
  ASSERT_FALSE(result.timed_out) << result.out;
  EXPECT_EQ(result.exit_code, row.exit_code) << result.out << result.err;
  if (row.out) {
    EXPECT_NE(result.out.find(row.out), std::string::npos) << result.out;
  }
  const std::string err = without_check_findings(result.err);
  if (row.err) {
    EXPECT_NE(err.find(row.err), std::string::npos) << err;
  } else {
    EXPECT_EQ(err, "");
  }

  // Nothing kel only reads has changed or gone.
  const auto after = snapshot(dir_.path());
  for (const auto& [path, content] : before) {
    if (written_by_kel(path)) continue;
    SCOPED_TRACE(path);
    ASSERT_TRUE(after.count(path));
    EXPECT_TRUE(after.at(path) == content);
  }

  for (const auto& [name, older_bytes] : older) {
    SCOPED_TRACE(name);
    const std::string now = fixture::read_file(host(net(name.c_str()))).value_or("");
    ASSERT_GE(now.size(), older_bytes.size());
    ASSERT_EQ(now.substr(0, older_bytes.size()), older_bytes);
    auto added = split_packets(now.substr(older_bytes.size()));
    ASSERT_TRUE(added.has_value()) << "not whole packets";
    run.new_packets[name] = *added;
  }
  if (row.damaged_file_kept) {
    EXPECT_TRUE(fixture::read_file(damaged_path).value_or("") == row.damage(original));
  }
  EXPECT_EQ(run.new_packets["P2.NET"].size(), static_cast<std::size_t>(row.updates));
  EXPECT_EQ(run.new_packets["P7.NET"].size(), static_cast<std::size_t>(row.notices));
  EXPECT_EQ(run.new_packets["P4.NET"].size(), static_cast<std::size_t>(row.pings));

  run.config_kel = fixture::read_file(config_kel_path).value_or("");
  if (row.stored == Stored::unchanged) {
    EXPECT_TRUE(run.config_kel == config_kel_before);
  } else {
    ASSERT_GE(run.config_kel.size(), SETTINGS_SIZE);
    EXPECT_EQ(u16_at(run.config_kel, SETTINGS_STAMP_OFFSET), SETTINGS_STAMP);
  }
  if (row.check) row.check(run);
}

// googletest accepts only letters, digits and underscores in these names and needs them to be
// unique, which is why the row names look as they do.
INSTANTIATE_TEST_SUITE_P(Files, HostileKelInput, testing::ValuesIn(kel_cases()),
                         [](const testing::TestParamInfo<KelCase>& param) {
                           return std::string(param.param.name);
                         });

// kelrecv's message: the UpdateHeader (minor type at 18, length at 26), then
// the body.
std::string message(uint16_t minor, uint32_t length, const std::string& body) {
  // The lengths are given explicitly because the text contains a NUL. This part is 32 bytes; the
  // next line adds 1 + 2 + 61 + 2 = 66, which makes the 98 bytes that the length field counts
  // along with the body.
  std::string header = std::string("\xFF\x00\xFF\xFF", 4) + "KELP" + le16(0) + le16(1) + le16(1) +
                       le16(1) + le16(22) + le16(minor) + le16(4) + le32(820000000) + le32(length) +
                       le16(42);
  header += std::string(1, '\0') + "NC" + std::string(61, '\0') + std::string("\0\xFF", 2);
  return header + body;
}

// A row with no output file must set err, since the test then searches standard error for it
// without checking for null.
struct ReceiverCase {
  const char* name;
  std::string message;
  const char* output;  // the file made; nullptr: the message is refused
  std::string body;    // what that file holds
  const char* err = nullptr;
};

constexpr char MESSAGE_NAME[] = "UPD0000.1X";  // ten characters, as the network software names it
constexpr char OLDER_LIST[] = "older node list, kept when nothing replaces it\r\n";

// A message is refused when it is shorter than 98 bytes, or when its length is under 98 or over
// 30098. Only the low 16 bits of the length count: 0x10000 + 102 is taken as 102, which leaves a
// body of 4 bytes. When length and body disagree, the smaller decides: 598 claimed with 11 present
// writes 11, and 102 claimed with more present writes "keep".
std::vector<ReceiverCase> receiver_cases() {
  const std::string body = "node list\r\n";
  const char* short_header = "is shorter than an update header";
  const char* impossible = "carries an impossible length";
  return {
      {"empty", "", nullptr, "", short_header},
      {"cut_inside_the_header", message(1, 98 + 11, body).substr(0, 50), nullptr, "", short_header},
      {"length_under_the_header", message(1, 40, body), nullptr, "", impossible},
      {"length_over_the_largest_update", message(1, 30099, std::string(30001, 'x')), nullptr, "",
       impossible},
      {"all_ff", std::string(40000, '\xFF'), nullptr, "", impossible},
      {"length_wraps_in_16_bits", message(3, 0x10000 + 98 + 4, "subs"), "SUBS.LST", "subs"},
      {"body_shorter_than_its_length", message(1, 98 + 500, body), "BBSLIST.NET", body},
      {"body_longer_than_its_length", message(2, 98 + 4, "keep this tail out"), "CONNECT.NET",
       "keep"},
      {"unknown_minor_type", message(0xFFFF, 98 + 11, body), "ERROR.TXT", body},
      {"largest_update", message(5, 30098, std::string(30000, '\xFF')), "FBACKHDR.NET",
       std::string(30000, '\xFF')},
  };
}

// The file in `dir` whose name matches without regard to case: kelrecv makes
// a new file's name in lower case.
std::optional<std::string> read_in(const std::string& dir, const std::string& name) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Both sides are lowered, so either spelling is found. If nothing matches, the empty optional
    // compares unequal to any text, and the caller's check fails.
    if (lower(entry.path().filename().string()) == lower(name))
      return fixture::read_file(entry.path().string());
  }
  return std::nullopt;
}

void PrintTo(const ReceiverCase& row, std::ostream* os) {
  *os << row.name;
}

class HostileReceiverInput : public testing::TestWithParam<ReceiverCase> {};

TEST_P(HostileReceiverInput, WritesWholeBodiesOrRefusesAndLosesNothing) {
  const ReceiverCase& row = GetParam();
  ASSERT_TRUE(fs::exists(fixture::program_path("kelrecv"))) << "kelrecv not built";
  fixture::TempDir dir;
  // The message goes into a subdirectory and is named by a relative path. Output is looked for
  // beside the message, not in the directory the program starts in.
  const std::string in = dir.path() + "/in";
  fs::create_directory(in);
  const std::string message_path = in + "/" + MESSAGE_NAME;
  ASSERT_TRUE(fixture::write_file(message_path, row.message));
  // The older list is there in all rows, so that a refusal or an update of another file can be
  // seen to leave it alone.
  ASSERT_TRUE(fixture::write_file(in + "/BBSLIST.NET", std::string(OLDER_LIST)));

  const auto result = fixture::run_program(fixture::program_path("kelrecv"),
                                           {"in/" + std::string(MESSAGE_NAME)}, dir.path(), "");
  ASSERT_FALSE(result.timed_out);
  std::size_t files = 0;
  // Counted after the run, so a leftover or half-written file shows up in the refusal check below.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(in)) ++files;

  if (row.output == nullptr) {
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(row.err), std::string::npos) << result.err;
    EXPECT_EQ(fixture::read_file(message_path), row.message) << "the message must stay";
    EXPECT_EQ(read_in(in, "BBSLIST.NET"), OLDER_LIST);
    // The message and the older node list, and nothing else: a refused message must not leave even
    // an empty output file.
    EXPECT_EQ(files, 2u);
    return;
  }
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // Compared in full, so the program may print this line and nothing more.
  EXPECT_EQ(result.out, "KEL: Network update recived\n");
  EXPECT_EQ(read_in(in, row.output), row.body);
  // Once its body has been written, the message must be gone; in the refused case above it has to
  // stay.
  EXPECT_FALSE(fs::exists(message_path));
  // Rows of minor type 1 replace this very file, so the older text is expected only in the others.
  if (std::string(row.output) != "BBSLIST.NET") {
    EXPECT_EQ(read_in(in, "BBSLIST.NET"), OLDER_LIST);
  }
}

INSTANTIATE_TEST_SUITE_P(Message, HostileReceiverInput, testing::ValuesIn(receiver_cases()),
                         [](const testing::TestParamInfo<ReceiverCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
