// DOS paths and file handles on a POSIX file system.
#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/error_line.h"

namespace dos {
namespace {

char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

std::string lower_name(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(), lower_ascii);
  return out;
}

bool entry_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// The entry of `dir` whose name matches `name` without regard to case; the
// smallest such name when there are several, so the choice does not depend on
// the order of the directory.
std::optional<std::string> find_ignoring_case(const std::string& dir, std::string_view name) {
  DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
  if (handle == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(handle)) {
    const std::string_view entry_name(entry->d_name);
    if (!same_name_ignoring_case(entry_name, name)) continue;
    if (!found || entry_name < *found) found = std::string(entry_name);
  }
  ::closedir(handle);
  return found;
}

struct Prefix {
  std::string base;       // host directory the components are looked up in ("" for the working one)
  std::string_view rest;  // the path after the drive or root, separators unchanged
};

std::set<char>& drives_reported() {
  static std::set<char> reported;
  return reported;
}

void report_missing_drive(char letter) {
  if (!drives_reported().insert(letter).second) return;
  char line[96];
  std::snprintf(line, sizeof line,
                "kel: drive %c: is not mapped; set KEL_DRIVE_%c to its host directory\n", letter,
                letter);
  error_line::write_error_line(line);
}

std::optional<std::string> drive_directory(char letter) {
  const std::string variable = std::string("KEL_DRIVE_") + letter;
  const char* value = std::getenv(variable.c_str());
  if (value == nullptr || *value == '\0') {
    report_missing_drive(letter);
    return std::nullopt;
  }
  return std::string(value);
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

std::optional<Prefix> split_prefix(std::string_view path) {
  const bool has_drive = path.size() >= 2 && path[1] == ':' &&
                         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (has_drive) {
    const char letter = static_cast<char>(path[0] & ~0x20);
    auto dir = drive_directory(letter);
    if (!dir) return std::nullopt;
    return Prefix{*dir, path.substr(2)};
  }
  if (!path.empty() && path[0] == '\\') {
    auto dir = drive_directory('C');
    if (!dir) return std::nullopt;
    return Prefix{*dir, path};
  }
  if (!path.empty() && path[0] == '/') return Prefix{"/", path};
  return Prefix{"", path};
}

std::vector<std::string_view> split_components(std::string_view rest) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && is_separator(rest[i])) ++i;
    std::size_t end = i;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    if (end > i) {
      const std::string_view part = rest.substr(i, end - i);
      if (part != ".") parts.push_back(part);
    }
    i = end;
  }
  return parts;
}

std::string resolve_component(const std::string& dir, std::string_view name, bool last,
                              bool creating) {
  const std::string exact = join(dir, name);
  if (entry_exists(exact)) return exact;
  if (auto match = find_ignoring_case(dir, name)) return join(dir, *match);
  // Nothing on disk: a file about to be created gets the lower-case name that
  // the BBS's network software looks for; anything else keeps its name and
  // simply fails to open.
  if (last && creating) return join(dir, lower_name(name));
  return exact;
}

int open_flags(OpenMode mode) {
  switch (mode) {
    case OpenMode::read_only:
      return O_RDONLY;
    case OpenMode::read_write:
      return O_RDWR;
    case OpenMode::read_write_create:
      return O_RDWR | O_CREAT;
    case OpenMode::create_truncate:
      return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::create_exclusive:
      return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    case OpenMode::append_create:
      return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

FileIdentity identity_of(const struct stat& st) {
  constexpr int64_t NS = 1000000000;
  FileIdentity id;
  id.size = static_cast<int64_t>(st.st_size);
  id.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * NS + st.st_mtim.tv_nsec;
  id.changed_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * NS + st.st_ctim.tv_nsec;
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.device = static_cast<uint64_t>(st.st_dev);
  return id;
}

int whence_of(Origin origin) {
  switch (origin) {
    case Origin::start:
      return SEEK_SET;
    case Origin::current:
      return SEEK_CUR;
    case Origin::end:
      return SEEK_END;
  }
  return SEEK_SET;
}

}  // namespace

std::optional<std::string> resolve_path(std::string_view dos_path, bool creating) {
  // Paths come from fixed-width fields; nothing after a NUL belongs to them.
  dos_path = dos_path.substr(0, dos_path.find('\0'));
  if (dos_path.empty()) return std::nullopt;
  auto prefix = split_prefix(dos_path);
  if (!prefix) return std::nullopt;
  const auto parts = split_components(prefix->rest);
  if (parts.empty()) return prefix->base.empty() ? std::string(".") : prefix->base;
  // Where the path exists as it is written, every component matches exactly,
  // which is what the search component by component would choose: one look
  // instead of one per component.
  std::string exact = prefix->base;
  for (const std::string_view part : parts) exact = join(exact, part);
  if (entry_exists(exact)) return exact;
  std::string path = prefix->base;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    path = resolve_component(path, parts[i], i + 1 == parts.size(), creating);
  }
  return path;
}

bool File::open_host(const std::string& host_path, OpenMode mode) {
  close();
  int fd;
  do {
    fd = ::open(host_path.c_str(), open_flags(mode) | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  host_path_ = host_path;
  observe_open(host_path, mode);
  return true;
}

void File::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  host_path_.clear();
}

long File::read(void* buffer, std::size_t count) {
  if (fd_ < 0) return -1;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd_, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<long>(done) : -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

long File::read_at(long offset, void* buffer, std::size_t count) {
  if (fd_ < 0 || offset < 0) return -1;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, out + done, count - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<long>(done) : -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

long File::write_some(const void* buffer, std::size_t count) {
  ssize_t n;
  do {
    n = ::write(fd_, buffer, count);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

long File::seek(long offset, Origin origin) {
  if (fd_ < 0) return -1;
  return static_cast<long>(::lseek(fd_, offset, whence_of(origin)));
}

long File::length() {
  if (fd_ < 0) return -1;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

bool File::truncate(long new_length) {
  if (fd_ < 0 || new_length < 0) return false;
  if (::ftruncate(fd_, new_length) != 0) return false;
  observe_path(FileOperation::Kind::truncate, host_path_, {}, new_length);
  return true;
}

// The open file as its descriptor knows it, whatever has been renamed over
// its path since; the entry at the path is not followed.
bool is_same_file(const File& file, std::string_view dos_path) {
  const auto host = resolve_path(dos_path);
  struct stat path_status {};
  if (!host || ::lstat(host->c_str(), &path_status) != 0) return false;
  const auto open_id = file.identity();
  const FileIdentity path_id = identity_of(path_status);
  return open_id && open_id->device == path_id.device && open_id->inode == path_id.inode;
}

bool File::sync() {
  if (fd_ < 0) return false;
  int result;
  do {
    result = ::fsync(fd_);
  } while (result != 0 && errno == EINTR);
  // A file system that cannot sync (a pipe, some network mounts) has put the
  // bytes wherever it puts them.
  if (result != 0 && errno != EINVAL && errno != EROFS) return false;
  observe_path(FileOperation::Kind::sync, host_path_);
  return true;
}

std::optional<FileIdentity> File::identity() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return identity_of(st);
}

bool file_exists(std::string_view dos_path) {
  auto host = resolve_path(dos_path);
  if (!host) return false;
  struct stat st;
  return ::stat(host->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::vector<std::string>> list_directory(const std::string& host_dir) {
  DIR* handle = ::opendir(host_dir.empty() ? "." : host_dir.c_str());
  if (handle == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(handle)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(handle);
  return names;
}

namespace {

RenameResult link_and_unlink(const std::string& from_host, const std::string& to_host) {
  if (::link(from_host.c_str(), to_host.c_str()) != 0)
    return errno == EEXIST ? RenameResult::target_exists : RenameResult::failed;
  ::unlink(from_host.c_str());
  observe_path(FileOperation::Kind::rename, from_host, to_host);
  return RenameResult::renamed;
}

}  // namespace

RenameResult rename_no_replace(const std::string& from_host, const std::string& to_host) {
  if (!rename_allowed(from_host, to_host)) return RenameResult::failed;
  if (::renameat2(AT_FDCWD, from_host.c_str(), AT_FDCWD, to_host.c_str(), RENAME_NOREPLACE) == 0) {
    observe_path(FileOperation::Kind::rename, from_host, to_host);
    return RenameResult::renamed;
  }
  if (errno == EEXIST) return RenameResult::target_exists;
  if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
    return link_and_unlink(from_host, to_host);
  return RenameResult::failed;
}

bool remove_host_file(const std::string& host_path) {
  if (::unlink(host_path.c_str()) != 0) return false;
  observe_path(FileOperation::Kind::remove, host_path);
  return true;
}

namespace {

// A rename is on the disk once the directory that holds the name is.
bool sync_directory(const std::string& host_dir) {
  const int fd = ::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  const bool synced = result == 0 || errno == EINVAL || errno == EROFS;
  ::close(fd);
  return synced;
}

}  // namespace

bool replace_file(const std::string& from_host, const std::string& to_host) {
  if (!rename_allowed(from_host, to_host)) return false;
  if (::rename(from_host.c_str(), to_host.c_str()) != 0) return false;
  observe_path(FileOperation::Kind::replace, from_host, to_host);
  // The new name stands whatever the directory's sync says: a failed sync
  // leaves only the moment it reaches the disk to the file system.
  sync_directory(host_directory(to_host));
  return true;
}

int process_id() {
  return static_cast<int>(::getpid());
}

bool process_exists(int pid) {
  if (pid <= 0) return false;
  // EPERM: the process is there, it belongs to someone else.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace dos
