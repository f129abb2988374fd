// The menus and the screens behind them, driven by random keys (the arrows,
// Ctrl-O and every other byte included) over a small BBS with a WWIV-type
// network where this node is the NC, one where it is an ordinary node, and a
// Fidonet-type one. The input gives the options' flags, the network to start
// on, whether keys count as waiting while screens are written, and the keys.
// Every run must end within its keys: by the quit question, or because the
// keys ran out. Colour slots 8 and 9 and the settings' reserved bytes never
// change, and every packet file holds whole packets only.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "app/entry.h"
#include "app/menus.h"
#include "app/network.h"
#include "app/program.h"
#include "app/settings.h"
#include "app/startup.h"
#include "fuzz/fuzz_support.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "records/network_records.h"
#include "resources/screens.h"
#include "resources/string_file.h"
#include "terminal/keys.h"
#include "terminal/load_colors.h"
#include "terminal/terminal.h"
#include "testing/bbs_fixture.h"
#include "testing/blackbox.h"
#include "testing/packets.h"

using app::gfiles_dir;
using app::install_program_hooks;
using app::main_menu;
using app::MenuEnd;
using app::Program;
using app::read_user_record;
using app::select_network;
using app::set_default_settings;
using records::NET_TYPE_FIDONET;
using records::NODE_AC;
using records::NODE_GC;
using records::NODE_NC;
using records::Settings;
using resources::build_section_index;
using resources::SectionIndexResult;
using resources::string_file;
using term::load_colors;
using term::set_help_hook;
using term::Terminal;
using term::terminal;

namespace {

constexpr std::size_t MAX_KEYS = 4096;
const char* const NET_DIRS[] = {"NETS/ALPHA/", "NETS/BETA/"};
const char* const PACKET_FILES[] = {"p2.net", "p4.net", "p7.net"};

// The black-box tests' network, with a group of its own for this node, a GC
// and an AC among the others, a connection list and an older SUBS.INF, so
// that every role and file has something to show.
fixture::NetworkSetup wwiv_network(const std::string& name, const std::string& directory,
                                   uint16_t own, uint16_t flags) {
  fixture::NetworkSetup net = fixture::wwiv_network(name, directory, own, flags);
  net.nodes[0].group = 200;
  net.nodes[1].flags = NODE_GC;
  net.nodes[2].flags = NODE_AC;
  net.files["CONNECT.NET"] = "@1 9=5";
  net.files["SUBS.INF"] = "old";
  return net;
}

fixture::BbsSetup small_bbs() {
  fixture::BbsSetup setup;
  // With a node list and every file, so that a send there would show.
  fixture::NetworkSetup fido = wwiv_network("FIDO", "NETS\\FIDO\\", 3, 0);
  fido.type = NET_TYPE_FIDONET;
  setup.networks = {wwiv_network("ALPHA", "NETS\\ALPHA\\", 1, NODE_NC),
                    wwiv_network("BETA", "NETS\\BETA\\", 42, 0), fido};
  return setup;
}

// What load_configuration leaves; the harness ends runs, not the process,
// so the run's end is not taken.
void load_bbs(Program& program, const fixture::BbsSetup& setup, uint16_t flags, uint8_t network) {
  std::strcpy(program.bbs_config.gfiles_dir, "GFILES\\");
  std::strcpy(program.bbs_config.data_dir, "DATA\\");
  program.bbs_config.user_record_length = setup.user_record_length;
  set_default_settings(program.settings);
  program.settings.flags = flags;
  fuzz::check(read_user_record(program, 1, program.user_record), "the sysop's record is read");
  fuzz::check(string_file.open(0, gfiles_dir(program).c_str(), "KEL.STR"), "KEL.STR opens");
  fuzz::check(build_section_index(gfiles_dir(program), "MENUS.KEL", program.screens.menus) ==
                      SectionIndexResult::built &&
                  build_section_index(gfiles_dir(program), "HELP.KEL", program.screens.help) ==
                      SectionIndexResult::built,
              "the screen files are indexed");
  program.current_network.count = static_cast<int16_t>(setup.networks.size());
  select_network(program, 0);
  select_network(program, static_cast<int16_t>(network % setup.networks.size()));
}

void start_screen(const Program& program, const std::string& keys, bool waiting_visible) {
  display::start_memory();
  terminal = Terminal();
  Terminal::color_code_pending = false;
  load_colors(program.settings, program.user_record);
  terminal.select_color(0);
  terminal.pause_enabled = true;
  keyboard::script(keys, waiting_visible);
}

void check_settings(const Settings& before, const Settings& after) {
  fuzz::check(
      std::memcmp(after.reserved_0, before.reserved_0, sizeof after.reserved_0) == 0 &&
          std::memcmp(after.reserved_874, before.reserved_874, sizeof after.reserved_874) == 0 &&
          after.stamp == before.stamp,
      "the menus change only the flags and the colours");
  for (int slot : {8, 9}) {
    fuzz::check(after.colors[slot] == before.colors[slot] &&
                    after.mono_colors[slot] == before.mono_colors[slot],
                "colour slots 8 and 9 never change");
  }
}

void check_packet_files() {
  for (const char* dir : NET_DIRS) {
    for (const char* name : PACKET_FILES) {
      const std::string path = std::string(dir) + name;
      if (!fuzz::file_exists(path)) continue;
      fuzz::check(fixture::split_packets(fuzz::read_file(path)).has_value(),
                  "packet files hold whole packets only");
    }
  }
  fuzz::check(!fuzz::file_exists("NETS/FIDO/p2.net") && !fuzz::file_exists("NETS/FIDO/p4.net"),
              "nothing is sent on the Fidonet-type network");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::clear_work_dir();
  fuzz::InputParts parts(data, size);
  const uint8_t low = parts.byte();
  const uint16_t flags = static_cast<uint16_t>(low | parts.byte() << 8);
  const uint8_t network = parts.byte();
  const bool waiting_visible = (parts.byte() & 1) != 0;
  std::string keys(parts.rest().substr(0, MAX_KEYS));

  const fixture::BbsSetup setup = small_bbs();
  fuzz::check(fixture::build_bbs(fuzz::work_dir(), setup), "the BBS is built");
  // Each run's own state, as each run of kel has.
  Program program;
  load_bbs(program, setup, flags, network);
  const Settings before = program.settings;
  start_screen(program, keys, waiting_visible);
  install_program_hooks(program);

  const MenuEnd end = main_menu(program);
  fuzz::check(
      end == MenuEnd::quit || (end == MenuEnd::keys_ended && keyboard::script_remaining() == 0),
      "a run ends by the quit question or when its keys run out");
  check_settings(before, program.settings);
  check_packet_files();
  fuzz::check_cursor_on_screen();
  display::take_console_output();
  display::take_transcript();
  set_help_hook(nullptr);  // it holds this run's Program
  return 0;
}
