// DOS paths and file handles on Windows. Drive letters, backslashes and
// names without regard to case are the file system's own, so a DOS path is
// the host path as it stands. Separators are written as forward slashes,
// which the Windows API takes as well, so a host path has one kind. A file
// that is created gets a lower-case name, as on Linux.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

namespace dos {
namespace {

// Standard input, output and error in binary mode, as on Linux, for every
// program that uses the file services: the transcript, kelrecv's line and the
// keys of a pipe are bytes, never text with CR LF and Ctrl-Z.
bool set_standard_streams_binary() {
  for (int fd = 0; fd <= 2; ++fd) ::_setmode(fd, _O_BINARY);
  return true;
}
[[maybe_unused]] const bool standard_streams_binary = set_standard_streams_binary();

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A file about to be created where no entry of that name exists (in any
// case) gets its name in lower case, as on Linux, where the network software
// looks for it so; an existing file keeps the name it has.
std::size_t last_component_start(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // "C:NAME" names a file in drive C's working directory.
  if (slash == std::string::npos && path.size() > 1 && path[1] == ':') return 2;
  return slash == std::string::npos ? 0 : slash + 1;
}

// The name of an existing entry as the directory holds it, so that messages
// and later matches show the case on disk.
bool take_name_on_disk(std::string& path, std::size_t start) {
  const std::string_view name = std::string_view(path).substr(start);
  if (name.empty() || name == "." || name == ".." || name.find_first_of("*?") != name.npos)
    return false;
  WIN32_FIND_DATAA found;
  const HANDLE search = ::FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  ::FindClose(search);
  path.replace(start, std::string::npos, found.cFileName);
  return true;
}

void match_or_lower_last_component(std::string& path) {
  const std::size_t start = last_component_start(path);
  if (take_name_on_disk(path, start)) return;
  if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return;
  std::transform(path.begin() + static_cast<long>(start), path.end(),
                 path.begin() + static_cast<long>(start), lower_ascii);
}

struct OpenRequest {
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  bool truncate = false;
};

// Creating and truncating opens the existing file (hidden or not) and cuts it,
// where CREATE_ALWAYS would refuse a hidden file.
OpenRequest request_for(OpenMode mode) {
  constexpr DWORD READ_WRITE = GENERIC_READ | GENERIC_WRITE;
  switch (mode) {
    case OpenMode::read_only:
      return {};
    case OpenMode::read_write:
      return {READ_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, false};
    case OpenMode::read_write_create:
      return {READ_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, false};
    case OpenMode::create_truncate:
      return {READ_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, true};
    case OpenMode::create_exclusive:
      // CREATE_NEW fails on any entry at the name; with the reparse-point flag
      // a symbolic link or junction there is never followed.
      return {READ_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, false};
    case OpenMode::append_create:
      // Append access without write access: the system puts every write at
      // the end of the file in one step.
      return {FILE_APPEND_DATA, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, false};
  }
  return {};
}

// Other programs of the BBS may read, write and delete the files meanwhile,
// as under DOS's compatibility sharing.
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_handle(const std::string& path, const OpenRequest& request) {
  return ::CreateFileA(path.c_str(), request.access, SHARE_ALL, nullptr, request.disposition,
                       request.flags, nullptr);
}

bool cut_to(HANDLE handle, long long length) {
  LARGE_INTEGER position{};
  LARGE_INTEGER target{};
  target.QuadPart = length;
  if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT)) return false;
  const bool cut =
      ::SetFilePointerEx(handle, target, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle);
  ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  return cut;
}

DWORD move_method(Origin origin) {
  switch (origin) {
    case Origin::start:
      return FILE_BEGIN;
    case Origin::current:
      return FILE_CURRENT;
    case Origin::end:
      return FILE_END;
  }
  return FILE_BEGIN;
}

// One read from `offset` on; a synchronous handle moves its position with it.
bool read_chunk_at(HANDLE handle, long long offset, char* out, DWORD count, DWORD& got) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  got = 0;
  if (::ReadFile(handle, out, count, &got, &where)) return true;
  // Reading at or past the end is the end of the file, not an error.
  return ::GetLastError() == ERROR_HANDLE_EOF;
}

// File times count 100 ns from 1601; identities count nanoseconds from 1970,
// as the system clock does.
int64_t unix_ns(long long windows_ticks) {
  constexpr long long TICKS_1601_TO_1970 = 116444736000000000LL;
  return (windows_ticks - TICKS_1601_TO_1970) * 100;
}

int64_t unix_ns(const FILETIME& time) {
  return unix_ns(static_cast<long long>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
                                        time.dwLowDateTime));
}

// The status change time where the file system keeps one; else the time of
// the last write, which every change of the contents moves as well.
int64_t changed_ns(HANDLE handle, const FILETIME& last_write) {
  FILE_BASIC_INFO basic{};
  if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
      basic.ChangeTime.QuadPart != 0)
    return unix_ns(basic.ChangeTime.QuadPart);
  return unix_ns(last_write);
}

std::optional<FileIdentity> identity_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  FileIdentity id;
  id.size =
      static_cast<int64_t>((static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  id.modified_ns = unix_ns(info.ftLastWriteTime);
  id.changed_ns = changed_ns(handle, info.ftLastWriteTime);
  id.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.device = info.dwVolumeSerialNumber;
  return id;
}

// The entry at the path itself: a symbolic link or junction there is not
// followed, and a directory can be looked at as well.
std::optional<FileIdentity> entry_identity(const std::string& path) {
  const HANDLE handle =
      ::CreateFileA(path.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto id = identity_of(handle);
  ::CloseHandle(handle);
  return id;
}

std::string in_directory(const std::string& dir, const char* pattern) {
  if (dir.empty()) return pattern;
  const char last = dir.back();
  if (last == '/' || last == '\\' || last == ':') return dir + pattern;
  return dir + "/" + pattern;
}

}  // namespace

std::optional<std::string> resolve_path(std::string_view dos_path, bool creating) {
  // Paths come from fixed-width fields; nothing after a NUL belongs to them.
  dos_path = dos_path.substr(0, dos_path.find('\0'));
  if (dos_path.empty()) return std::nullopt;
  std::string path(dos_path);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (creating) match_or_lower_last_component(path);
  return path;
}

bool File::open_host(const std::string& host_path, OpenMode mode) {
  close();
  const OpenRequest request = request_for(mode);
  const HANDLE handle = open_handle(host_path, request);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // Devices (CON, NUL, COM1) and pipes are no files of the BBS.
  if (::GetFileType(handle) != FILE_TYPE_DISK || (request.truncate && !cut_to(handle, 0))) {
    ::CloseHandle(handle);
    return false;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    return false;
  }
  fd_ = fd;
  host_path_ = host_path;
  observe_open(host_path, mode);
  return true;
}

void File::close() {
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
  host_path_.clear();
}

long File::read(void* buffer, std::size_t count) {
  if (fd_ < 0) return -1;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(handle_of(fd_), out + done, chunk, &got, nullptr))
      return done > 0 ? static_cast<long>(done) : -1;
    if (got == 0) break;
    done += got;
  }
  return static_cast<long>(done);
}

long File::read_at(long offset, void* buffer, std::size_t count) {
  if (fd_ < 0 || offset < 0) return -1;
  const HANDLE handle = handle_of(fd_);
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT)) return -1;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  bool failed = false;
  while (done < count) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD got = 0;
    if (!read_chunk_at(handle, offset + static_cast<long long>(done), out + done, chunk, got)) {
      failed = true;
      break;
    }
    if (got == 0) break;
    done += got;
  }
  ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  if (failed && done == 0) return -1;
  return static_cast<long>(done);
}

long File::write_some(const void* buffer, std::size_t count) {
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  DWORD written = 0;
  if (!::WriteFile(handle_of(fd_), buffer, chunk, &written, nullptr)) return -1;
  return static_cast<long>(written);
}

long File::seek(long offset, Origin origin) {
  if (fd_ < 0) return -1;
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(handle_of(fd_), distance, &position, move_method(origin))) return -1;
  return static_cast<long>(position.QuadPart);
}

long File::length() {
  if (fd_ < 0) return -1;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle_of(fd_), &size)) return -1;
  return static_cast<long>(size.QuadPart);
}

bool File::truncate(long new_length) {
  if (fd_ < 0 || new_length < 0 || !cut_to(handle_of(fd_), new_length)) return false;
  observe_path(FileOperation::Kind::truncate, host_path_, {}, new_length);
  return true;
}

bool file_exists(std::string_view dos_path) {
  auto host = resolve_path(dos_path);
  if (!host) return false;
  const DWORD attributes = ::GetFileAttributesA(host->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The open file as its handle knows it, whatever has been renamed over its
// path since.
bool is_same_file(const File& file, std::string_view dos_path) {
  const auto host = resolve_path(dos_path);
  if (!file.is_open() || !host) return false;
  const auto open_id = file.identity();
  const auto entry_id = entry_identity(*host);
  return open_id && entry_id && open_id->device == entry_id->device &&
         open_id->inode == entry_id->inode;
}

bool File::sync() {
  if (fd_ < 0) return false;
  if (!::FlushFileBuffers(handle_of(fd_))) {
    // A file opened for reading only has nothing to put down; a file system
    // that cannot flush has put the bytes wherever it puts them.
    const DWORD error = ::GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_INVALID_FUNCTION) return false;
  }
  observe_path(FileOperation::Kind::sync, host_path_);
  return true;
}

std::optional<FileIdentity> File::identity() const {
  if (fd_ < 0) return std::nullopt;
  return identity_of(handle_of(fd_));
}

std::optional<std::vector<std::string>> list_directory(const std::string& host_dir) {
  WIN32_FIND_DATAA entry{};
  const HANDLE search = ::FindFirstFileA(in_directory(host_dir, "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    // The root of a drive has no "." or "..": an empty one has no entry at all.
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::string>{};
    return std::nullopt;
  }
  std::vector<std::string> names;
  do {
    const std::string_view name(entry.cFileName);
    if (name != "." && name != "..") names.emplace_back(name);
  } while (::FindNextFileA(search, &entry));
  const bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
  ::FindClose(search);
  if (!complete) return std::nullopt;
  return names;
}

RenameResult rename_no_replace(const std::string& from_host, const std::string& to_host) {
  if (!rename_allowed(from_host, to_host)) return RenameResult::failed;
  // Without MOVEFILE_REPLACE_EXISTING the rename refuses any entry at the
  // target, in the same step.
  if (::MoveFileExA(from_host.c_str(), to_host.c_str(), 0)) {
    observe_path(FileOperation::Kind::rename, from_host, to_host);
    return RenameResult::renamed;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
    return RenameResult::target_exists;
  return RenameResult::failed;
}

bool remove_host_file(const std::string& host_path) {
  if (::DeleteFileA(host_path.c_str()) == 0) return false;
  observe_path(FileOperation::Kind::remove, host_path);
  return true;
}

bool replace_file(const std::string& from_host, const std::string& to_host) {
  if (!rename_allowed(from_host, to_host)) return false;
  // Write-through: the move is on the disk when the call returns.
  if (!::MoveFileExA(from_host.c_str(), to_host.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return false;
  observe_path(FileOperation::Kind::replace, from_host, to_host);
  return true;
}

int process_id() {
  return static_cast<int>(::GetCurrentProcessId());
}

bool process_exists(int pid) {
  if (pid <= 0) return false;
  const HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // Access denied: the process is there, it belongs to someone else.
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

}  // namespace dos
