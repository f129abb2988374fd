/*
 * Turns a command line into a list of directories, checks each with netcheck and reports by text
 * and exit status. The parser either fills `options`, which leads on to run(), or leaves it empty
 * with an exit code to end on. run() has check_directory() build the whole text for one directory
 * before it prints any, so a directory that cannot be read does not stop the later ones.
 */
#include "tools/kelcheck/kelcheck.h"

#include <string_view>

#include "netcheck/network_check.h"
#include "platform/help_or_version.h"

namespace kelcheck {

const char USAGE[] =
    "Usage: kelcheck [--werror] DIR...\n"
    "Checks the network files of each DIR (BBSLIST.NET, CONNECT.NET, BINKP.NET,\n"
    "SUBS.LST, CATEG.NET, names in any case) as the nodes' software reads them:\n"
    "one line for each finding, then a summary line for each DIR.\n"
    "\n"
    "  --werror       count warnings as errors\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when no error was found, 1 for an error (with --werror any\n"
    "finding) or a DIR that cannot be read, 2 for a wrong command line.\n";

namespace {

CommandLine wrong(const std::string& why) {
  CommandLine command_line;
  command_line.exit_code = EXIT_USAGE;
  command_line.complaint = "kelcheck: " + why + "\n" + USAGE;
  return command_line;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
  Options options;
  bool only_directories = false;  // after "--", a name that begins with '-' is a directory
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    // A lone "-" and an empty argument are shorter than two characters and so count as
    // directories.
    if (only_directories || arg.size() < 2 || arg[0] != '-') {
      options.directories.emplace_back(arg);
    } else if (help_or_version::answered({"kelcheck", USAGE}, argv[i])) {
      // Arguments are taken from left to right, so an unknown option before --help is still a
      // wrong command line. The empty result carries exit code 0 and no complaint.
      return {};
    } else if (arg == "--werror") {
      options.werror = true;
    } else if (arg == "--") {
      only_directories = true;
    } else {
      return wrong("unknown option " + std::string(arg));
    }
  }
  if (options.directories.empty()) return wrong("no directory to check");
  CommandLine command_line;
  command_line.options = std::move(options);
  return command_line;
}

DirectoryCheck check_directory(const std::string& directory, bool werror) {
  DirectoryCheck check;
  netcheck::NetworkFiles files;
  std::string error;
  if (!netcheck::read_network_files(directory, files, error)) {
    check.err = "kelcheck: " + error + "\n";
    check.failed = true;
    return check;
  }
  const netcheck::Report report = netcheck::check_network(files);
  for (const netcheck::Finding& finding : report.findings)
    check.out += netcheck::format_finding(finding) + "\n";
  check.out += netcheck::format_summary(report, directory) + "\n";
  // One warning and no error gives false without werror and true with it.
  check.failed = report.errors > 0 || (werror && report.warnings > 0);
  return check;
}

int run(const Options& options, std::FILE* out, std::FILE* err) {
  bool failed = false;
  for (const std::string& directory : options.directories) {
    const DirectoryCheck check = check_directory(directory, options.werror);
    std::fwrite(check.out.data(), 1, check.out.size(), out);
    // What stands on both streams comes in the order it was found.
    std::fflush(out);
    std::fwrite(check.err.data(), 1, check.err.size(), err);
    // One failed directory decides the exit status, whatever the later ones give.
    failed = failed || check.failed;
  }
  return failed ? EXIT_FOUND : EXIT_CLEAN;
}

}  // namespace kelcheck
