#pragma once
// The files of one round in a network directory: SUBS.INF (the answers),
// SUBS.LST (the list the BBS reads and kel sends) and SUBS.BAK (the list
// before the last compile). Names are matched without regard to case, as a
// network directory carried over from DOS holds them in upper case; a file
// that does not exist yet gets its name in lower case.

#include <cstddef>
#include <optional>
#include <string>

namespace subs {

// Neither file is read when larger: no network's answers come near it.
constexpr std::size_t MAX_INPUT_SIZE = 16u * 1024u * 1024u;

struct RoundFiles {
  std::string answers;  // host paths
  std::string list;
  std::string backup;
};

// The host paths in `network_dir`, or nothing when the directory cannot be mapped.
std::optional<RoundFiles> find_round_files(const std::string& network_dir);

enum class EntryKind { missing, regular, symbolic_link, other };
EntryKind entry_kind(const std::string& path);

enum class ReadStatus { ok, missing, too_large, failed };
ReadStatus read_whole_file(const std::string& path, std::string& content);

// Puts `new_list` at `files.list` and, when there was an old list,
// `old_list` at `files.backup`. Each is written whole under a new name of
// its own in the same directory, created exclusively (never through a
// symbolic link), and then renamed into place, the backup first. On failure
// the temporary files are removed, SUBS.LST is left as it was and `error`
// says what failed.
bool replace_list(const RoundFiles& files, const std::optional<std::string>& old_list,
                  const std::string& new_list, std::string& error);

}  // namespace subs
