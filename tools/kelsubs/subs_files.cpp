#include "tools/kelsubs/subs_files.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/dos_file.h"

namespace subs {
namespace {

std::string in_directory(const std::string& dir, const char* name) {
  if (dir.empty()) return name;
  const char last = dir.back();
  return (last == '/' || last == '\\') ? dir + name : dir + "/" + name;
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name no entry of the directory has yet, lower case as the file names the
// network software makes on Linux.
bool create_temporary(const std::string& dir, dos::File& file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        "kelsubs-" + std::to_string(dos::process_id()) + "-" + std::to_string(attempt) + ".tmp";
    const std::string path = in_directory(dir, name.c_str());
    if (file.open(path, dos::OpenMode::create_exclusive)) return true;
    // Only a name already taken is worth another try.
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) return false;
  }
  return false;
}

// The content written whole under a temporary name in `dir`; its host path,
// or nothing (and no file left behind) when it could not be written.
std::optional<std::string> write_temporary(const std::string& dir, const std::string& content,
                                           std::string& error) {
  dos::File file;
  if (!create_temporary(dir, file)) {
    error = "cannot create a temporary file in " + dir;
    return std::nullopt;
  }
  const std::string path = file.host_path();
  const long written = file.write(content.data(), content.size());
  // What was written is on the disk before the rename makes it the file the
  // BBS and kel read.
  const bool synced = written == static_cast<long>(content.size()) && file.sync();
  file.close();
  if (!synced) {
    error = "cannot write " + path + " (disk full?)";
    std::remove(path.c_str());
    return std::nullopt;
  }
  return path;
}

// Replaces whatever file stands at `to`, in one step.
bool rename_into_place(const std::string& from, const std::string& to, std::string& error) {
  std::error_code failure;
  std::filesystem::rename(from, to, failure);
  if (!failure) return true;
  error = "cannot rename " + from + " to " + to + ": " + failure.message();
  std::remove(from.c_str());
  return false;
}

}  // namespace

std::optional<RoundFiles> find_round_files(const std::string& network_dir) {
  // The lower-case names first, as kel itself looks for "subs.lst".
  auto answers = dos::resolve_path(in_directory(network_dir, "subs.inf"), true);
  auto list = dos::resolve_path(in_directory(network_dir, "subs.lst"), true);
  auto backup = dos::resolve_path(in_directory(network_dir, "subs.bak"), true);
  if (!answers || !list || !backup) return std::nullopt;
  return RoundFiles{*answers, *list, *backup};
}

EntryKind entry_kind(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  if (error || !std::filesystem::exists(status)) return EntryKind::missing;
  if (std::filesystem::is_symlink(status)) return EntryKind::symbolic_link;
  if (std::filesystem::is_regular_file(status)) return EntryKind::regular;
  return EntryKind::other;
}

ReadStatus read_whole_file(const std::string& path, std::string& content) {
  dos::File file;
  if (!file.open(path, dos::OpenMode::read_only))
    return entry_kind(path) == EntryKind::missing ? ReadStatus::missing : ReadStatus::failed;
  const long length = file.length();
  if (length < 0) return ReadStatus::failed;
  if (static_cast<unsigned long>(length) > MAX_INPUT_SIZE) return ReadStatus::too_large;
  content.resize(static_cast<std::size_t>(length));
  if (file.seek(0) != 0) return ReadStatus::failed;
  const long got = file.read(content.data(), content.size());
  if (got < 0) return ReadStatus::failed;
  content.resize(static_cast<std::size_t>(got));
  return ReadStatus::ok;
}

bool replace_list(const RoundFiles& files, const std::optional<std::string>& old_list,
                  const std::string& new_list, std::string& error) {
  const std::string dir = directory_of(files.list);
  const auto new_path = write_temporary(dir, new_list, error);
  if (!new_path) return false;
  if (old_list) {
    const auto backup_path = write_temporary(dir, *old_list, error);
    if (!backup_path || !rename_into_place(*backup_path, files.backup, error)) {
      std::remove(new_path->c_str());
      return false;
    }
  }
  return rename_into_place(*new_path, files.list, error);
}

}  // namespace subs
