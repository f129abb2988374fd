// kelsubs: compiles a network's SUBS.LST from the answers that the hosts of
// subs sent to a ping (SUBS.INF) and the current SUBS.LST.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "packet/packet.h"
#include "platform/dos_file.h"
#include "platform/help_or_version.h"
#include "tools/kelsubs/subs_files.h"
#include "tools/kelsubs/subs_list.h"

using packet::MAX_UPDATE_BODY;

namespace {

// Status 0 also covers runs that write nothing: help, version, a dry run and a list that is
// already up to date.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

const char* const USAGE =
    "Usage: kelsubs [--drop-silent] [--dry-run] NETWORK_DIR\n"
    "Compiles SUBS.LST in NETWORK_DIR from the answers to a ping in SUBS.INF\n"
    "and the current SUBS.LST; the old list is kept as SUBS.BAK.\n"
    "\n"
    "  --drop-silent  leave out the subs of hosts that did not answer\n"
    "  --dry-run      show the summary, write nothing\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n";

struct Options {
  bool drop_silent = false;
  bool dry_run = false;
  std::string network_dir;
};

// Faults go to standard error, which keeps standard output to the summary and the outcome of the
// compile.
void say(const std::string& line) {
  std::fprintf(stderr, "kelsubs: %s\n", line.c_str());
}

// Nothing when the program is done already (help, version, a bad argument);
// `exit_code` then holds its result.
std::optional<Options> parse_arguments(int argc, char** argv, int& exit_code) {
  Options options;
  bool have_dir = false;
  // Arguments are taken left to right and the first that settles the outcome ends the loop:
  // "--help" after a directory is still answered, but "--bogus --help" stops at the unknown option
  // with status 2.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (help_or_version::answered({"kelsubs", USAGE}, argv[i])) {
      exit_code = EXIT_OK;
      return std::nullopt;
    }
    if (arg == "--drop-silent") {
      options.drop_silent = true;
    } else if (arg == "--dry-run") {
      options.dry_run = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short for this branch and is taken as the directory name.
      say("unknown option " + std::string(arg));
      std::fputs(USAGE, stderr);
      exit_code = EXIT_USAGE;
      return std::nullopt;
    } else if (have_dir) {
      say("one network directory only");
      exit_code = EXIT_USAGE;
      return std::nullopt;
    } else {
      options.network_dir = std::string(arg);
      have_dir = true;
    }
  }
  if (!have_dir) {
    std::fputs(USAGE, stderr);
    exit_code = EXIT_USAGE;
    return std::nullopt;
  }
  return options;
}

// SUBS.INF must hold something: without answers a compile would only drop.
bool read_answers_file(const std::string& path, std::string& content) {
  // A file that was read but holds no bytes counts as a failure here, unlike an empty SUBS.LST.
  switch (subs::read_whole_file(path, content)) {
    case subs::ReadStatus::ok:
      if (!content.empty()) return true;
      say(path + " is empty: no host has answered yet; nothing written");
      return false;
    case subs::ReadStatus::missing:
      say(path + " is missing: ping the network first; nothing written");
      return false;
    case subs::ReadStatus::too_large:
      say(path + " is over 16 MB: not the answers to a ping; nothing written");
      return false;
    case subs::ReadStatus::failed:
      break;
  }
  say(path + " cannot be read: " + std::strerror(errno) + "; nothing written");
  return false;
}

// The current list, or nothing (with `ok` true) when there is none yet.
std::optional<std::string> read_current_list_file(const std::string& path, bool& ok) {
  // Both "no list yet" and "unreadable" return nothing, so the caller must test `ok` before it
  // takes the result for a first compile.
  ok = true;
  std::string content;
  switch (subs::read_whole_file(path, content)) {
    case subs::ReadStatus::ok:
      // An empty file still returns a value, so it counts as an old list and gets a backup.
      return content;
    case subs::ReadStatus::missing:
      return std::nullopt;
    case subs::ReadStatus::too_large:
      say(path + " is over 16 MB: not a list of subs; nothing written");
      break;
    case subs::ReadStatus::failed:
      say(path + " cannot be read: " + std::strerror(errno) + "; nothing written");
      break;
  }
  ok = false;
  return std::nullopt;
}

// The list and its backup are replaced, never written through a link found at their names.
bool names_are_safe(const subs::RoundFiles& files) {
  // SUBS.INF is not checked, as it is only read. A missing name passes, since a first compile has
  // neither list nor backup.
  for (const std::string* path : {&files.list, &files.backup}) {
    switch (subs::entry_kind(*path)) {
      case subs::EntryKind::missing:
      case subs::EntryKind::regular:
        continue;
      case subs::EntryKind::symbolic_link:
        say(*path + " is a symbolic link; nothing written");
        return false;
      case subs::EntryKind::other:
        say(*path + " is not a plain file; nothing written");
        return false;
    }
  }
  return true;
}

void report_problems(const std::string& path, const std::vector<subs::Problem>& problems) {
  for (const subs::Problem& problem : problems)
    say(path + " line " + std::to_string(problem.line) + ": " + problem.what);
}

// The list's own rename is the last step of replace_list, so a failure at any point leaves
// SUBS.LST alone. If only that last rename fails, SUBS.BAK has already been replaced.
int write_new_list(const subs::RoundFiles& files, const std::optional<std::string>& old_list,
                   const std::string& new_list) {
  std::string error;
  if (!subs::replace_list(files, old_list, new_list, error)) {
    say(error + "; SUBS.LST left as it was");
    return EXIT_FAILED;
  }
  std::printf("%s written: %zu bytes\n", files.list.c_str(), new_list.size());
  // Without an old list no backup is made, and a SUBS.BAK already there stays untouched.
  if (old_list) std::printf("The old list is in %s\n", files.backup.c_str());
  static_assert(MAX_UPDATE_BODY == 30000, "the note below names the limit");
  // The list is written in full whatever its size; exactly 30,000 bytes gives no note, 30,001
  // does.
  if (new_list.size() > MAX_UPDATE_BODY)
    std::puts("Note: an update carries only the first 30,000 bytes of SUBS.LST");
  return EXIT_OK;
}

// Every check and read comes before the first write, so each early return leaves the directory
// unchanged. A dry run passes the same checks and can fail on them too.
int run(const Options& options) {
  if (!dos::directory_exists(options.network_dir)) {
    say(options.network_dir + " is not a directory");
    return EXIT_FAILED;
  }
  const auto files = subs::find_round_files(options.network_dir);
  if (!files) return EXIT_FAILED;
  if (!names_are_safe(*files)) return EXIT_FAILED;

  std::string answer_text;
  if (!read_answers_file(files->answers, answer_text)) return EXIT_FAILED;
  bool list_ok = false;
  // The raw text is kept beside its parsed form because the backup and the comparison below need
  // the exact bytes.
  const std::optional<std::string> old_list = read_current_list_file(files->list, list_ok);
  if (!list_ok) return EXIT_FAILED;

  const subs::AnswerFile answers = subs::read_answers(answer_text);
  report_problems(files->answers, answers.problems);
  // Lines with problems are reported but do not stop the compile; only a file without a single
  // usable answer does.
  if (answers.answers.empty()) {
    say(files->answers + " holds no answer line that can be read; nothing written");
    return EXIT_FAILED;
  }
  // A missing list is parsed as empty text, so a first compile takes the same path as later ones.
  const subs::CurrentList current = subs::read_current_list(old_list.value_or(""));
  report_problems(files->list, current.problems);

  const subs::Compiled compiled = subs::compile(answers, current, options.drop_silent);
  std::fputs(subs::format_summary(compiled).c_str(), stdout);
  // This comes before the comparison, so a dry run does not tell whether the list would change.
  if (options.dry_run) {
    std::puts("Dry run: nothing written");
    return EXIT_OK;
  }
  // Without this stop, a second run on the same answers would replace SUBS.BAK with a copy of the
  // current list and lose the one before it. A missing list never matches, so even an empty result
  // is then written.
  if (old_list && *old_list == compiled.text) {
    std::puts("SUBS.LST is unchanged; nothing written");
    return EXIT_OK;
  }
  return write_new_list(*files, old_list, compiled.text);
}

}  // namespace

int main(int argc, char** argv) {
  int exit_code = EXIT_OK;
  const auto options = parse_arguments(argc, argv, exit_code);
  // parse_arguments sets `exit_code` on each path that returns nothing.
  if (!options) return exit_code;
  return run(*options);
}
