// kelpkt: looks into packet files before the network software takes them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/help_or_version.h"
#include "tools/kelpkt/packet_inspect.h"

namespace {

using packet_inspect::CarriedFile;
using packet_inspect::Fault;
using packet_inspect::Packet;
using packet_inspect::PacketReader;

enum class Mode { list, check, extract };

// What parse makes of the command line; `directory` is set only along with Mode::extract.
struct Options {
  Mode mode = Mode::list;
  std::string directory;
  std::vector<std::string> files;
};

const char USAGE[] =
    "Usage: kelpkt [--check | --extract DIR] FILE...\n"
    "Lists the packets of network packet files (P2.NET, P4.NET, P7.NET, ...),\n"
    "one line each, after checking that every packet is whole.\n"
    "\n"
    "  --check        only check the files; exit 1 at the first fault\n"
    "  --extract DIR  write the files that the updates carry into DIR,\n"
    "                 as a receiving node would\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when every file is sound, 1 at the first fault or when a\n"
    "file cannot be read or written, 2 for a wrong command line.\n";

// Returns the exit status for a wrong command line, so that parse can pass it straight on to main.
int usage_error(const char* what) {
  std::fprintf(stderr, "kelpkt: %s\nTry 'kelpkt --help'.\n", what);
  return 2;
}

// A negative offset stands for a fault of the file as a whole, such as one that cannot be opened,
// and no position is printed.
void report(const std::string& path, const Fault& fault) {
  if (fault.offset < 0) {
    std::fprintf(stderr, "kelpkt: %s: %s\n", path.c_str(), fault.what.c_str());
  } else {
    std::fprintf(stderr, "kelpkt: %s: at offset %ld: %s\n", path.c_str(), fault.offset,
                 fault.what.c_str());
  }
}

// Walks one file; every packet is checked, listed when asked, and its carried
// file collected. False at the first fault, which has been reported.
bool walk(const std::string& path, const Options& options, std::vector<CarriedFile>& carried) {
  PacketReader reader;
  Fault fault;
  if (!reader.open(path, fault)) {
    report(path, fault);
    return false;
  }
  if (options.mode == Mode::list) std::printf("%s\n", path.c_str());
  long count = 0;
  // The callback runs before the packet's content is checked, so in list mode an unsound packet
  // still gets its line, just ahead of the message about its fault.
  const auto problem = packet_inspect::check_packets(reader, [&](const Packet& packet) {
    ++count;
    if (options.mode == Mode::list) std::printf("%s\n", packet_inspect::describe(packet).c_str());
    // Nothing for a packet whose content is unsound; its fault ends the walk.
    if (options.mode != Mode::extract) return;
    if (auto file = packet_inspect::carried_file(packet)) carried.push_back(std::move(*file));
  });
  if (problem) {
    // Puts the lines listed so far ahead of the fault on stderr when both streams go to the same
    // place; stdout may be buffered.
    std::fflush(stdout);
    report(path, *problem);
    return false;
  }
  if (options.mode != Mode::extract)
    std::printf("%s: %ld packet%s, %ld bytes, all whole\n", path.c_str(), count,
                count == 1 ? "" : "s", reader.file_length());
  return true;
}

// Nothing is written unless every file is sound.
int extract(const Options& options, const std::vector<CarriedFile>& carried) {
  if (!dos::directory_exists(options.directory)) {
    std::fprintf(stderr, "kelpkt: %s: not a directory\n", options.directory.c_str());
    return 1;
  }
  std::vector<std::string> lines;
  const bool written = packet_inspect::write_carried_files(options.directory, carried, lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // When writing fails, write_carried_files leaves its error as the last line. That one goes to
    // stderr with the program's name, and the lines before it still tell on stdout what was
    // written or kept.
    const bool failure = !written && i + 1 == lines.size();
    std::fprintf(failure ? stderr : stdout, "%s%s\n", failure ? "kelpkt: " : "", lines[i].c_str());
  }
  return written ? 0 : 1;
}

// Returns 0 or the exit status. The two mode options are accepted only while the mode is still
// `list`, so a second one, or --check together with --extract, falls through to the "unknown or
// repeated" error.
int parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--check") == 0 && options.mode == Mode::list) {
      options.mode = Mode::check;
    } else if (std::strcmp(arg, "--extract") == 0 && options.mode == Mode::list) {
      // The next argument is taken as the directory whatever it looks like, even when it starts
      // with a dash.
      if (++i >= argc) return usage_error("--extract needs a directory");
      options.mode = Mode::extract;
      options.directory = argv[i];
    } else if (std::strcmp(arg, "--") == 0) {
      // After "--" the rest are file names, dashes or not; this loop uses up the arguments and so
      // ends the outer one too.
      for (++i; i < argc; ++i) options.files.emplace_back(argv[i]);
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return usage_error((std::string("unknown or repeated option ") + arg).c_str());
    } else {
      options.files.emplace_back(arg);
    }
  }
  if (options.files.empty()) return usage_error("no packet file given");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Only the first argument is looked at here; a --help further on reaches parse and is refused as
  // an unknown option.
  if (argc > 1 && help_or_version::answered({"kelpkt", USAGE}, argv[1])) return 0;
  Options options;
  if (const int error = parse(argc, argv, options)) return error;
  // Gathered over the files in command-line order, which later decides which of two carried files
  // with one name is written.
  std::vector<CarriedFile> carried;
  for (const std::string& path : options.files) {
    // The first unsound file ends the run, before extract has written anything.
    if (!walk(path, options, carried)) return 1;
  }
  return options.mode == Mode::extract ? extract(options, carried) : 0;
}
