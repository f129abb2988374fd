// The parts of the DOS file services that are the same on every host: opening
// and removing by DOS path, moving an open file, whole reads, directories, and
// the write hook that tests use to make writes fail or come back short, and
// the rename hook that makes renames fail.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/dos_file.h"

namespace dos {
namespace {

// All three start empty, and each use tests for that first, so with no hook set writes and renames
// go straight through and nothing is reported. They are shared by every File and every free
// function here until replaced; passing an empty function to a setter turns one off again.
WriteHook write_hook;
RenameHook rename_hook;
FileObserver file_observer;

// Decides both how open resolves the DOS path and whether observe_open reports anything, so a new
// mode that can create a file must be listed here.
bool opens_for_creation(OpenMode mode) {
  return mode == OpenMode::read_write_create || mode == OpenMode::create_truncate ||
         mode == OpenMode::create_exclusive || mode == OpenMode::append_create;
}

}  // namespace

File::~File() {
  close();
}

File::File(File&& other) noexcept : fd_(other.fd_), host_path_(std::move(other.host_path_)) {
  // The source gives up the descriptor; otherwise its destructor would close the file that this
  // object now owns.
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  // Without this test, assigning a file to itself would close the very descriptor it is meant to
  // keep.
  if (this != &other) {
    close();
    fd_ = other.fd_;
    host_path_ = std::move(other.host_path_);
    other.fd_ = -1;
  }
  return *this;
}

bool File::open(std::string_view dos_path, OpenMode mode) {
  // The old file is closed first, so it is gone even when the new path cannot be resolved or
  // opened.
  close();
  const auto host = resolve_path(dos_path, opens_for_creation(mode));
  return host && open_host(*host, mode);
}

// Returns the bytes written, or -1. The hook may cut a write down: asked for 100 bytes and
// answering 40, it lets at most 40 through and the caller sees a short count. A negative answer
// fails as EIO before anything is written.
long File::write(const void* buffer, std::size_t count) {
  if (fd_ < 0) return -1;
  if (write_hook) {
    const long allowed = write_hook(host_path_, count);
    if (allowed < 0) {
      errno = EIO;
      return -1;
    }
    count = std::min(count, static_cast<std::size_t>(allowed));
  }
  if (!file_observer) return write_some(buffer, count);
  // Taken before the write, which moves the position past the new bytes.
  const long offset = tell();
  const long written = write_some(buffer, count);
  if (written > 0) {
    FileOperation operation;
    operation.path = host_path_;
    operation.offset = offset;
    // Cut to what really went out, so a short write is observed as short.
    operation.data =
        std::string_view(static_cast<const char*>(buffer), static_cast<std::size_t>(written));
    observe(operation);
  }
  return written;
}

long File::tell() {
  return seek(0, Origin::current);
}

std::string shown_path(std::string_view dos_path) {
  // A path that cannot be resolved is shown as it was given, so there is always something to
  // print.
  return resolve_path(dos_path, true).value_or(std::string(dos_path));
}

std::optional<std::string> resolve_directory(std::string_view dos_prefix) {
  // The prefix may come from a NUL-terminated field: what follows the first NUL is ignored, and
  // with no NUL the whole of it counts.
  dos_prefix = dos_prefix.substr(0, dos_prefix.find('\0'));
  if (dos_prefix.empty()) return std::string(".");
  return resolve_path(dos_prefix);
}

bool remove_file(std::string_view dos_path) {
  const auto host = resolve_path(dos_path);
  return host && remove_host_file(*host);
}

bool directory_exists(std::string_view dos_path) {
  const auto host = resolve_path(dos_path);
  // Taking an error code makes a failed lookup count as no directory instead of throwing.
  std::error_code error;
  return host && std::filesystem::is_directory(*host, error);
}

bool make_host_directory(const std::string& host_path) {
  std::error_code error;
  std::filesystem::create_directory(host_path, error);
  // Asked afresh because create_directory also returns false when the directory already exists.
  // That counts as success here; a plain file of that name or a missing parent does not.
  return std::filesystem::is_directory(host_path, error);
}

void set_write_hook(WriteHook hook) {
  write_hook = std::move(hook);
}

void set_rename_hook(RenameHook hook) {
  rename_hook = std::move(hook);
}

bool rename_allowed(const std::string& from_host, const std::string& to_host) {
  return !rename_hook || rename_hook(from_host, to_host);
}

// "/a/b" gives "/a", "b" gives "." and "/b" gives "/", where cutting at the slash would leave an
// empty string.
std::string host_directory(const std::string& host_path) {
  const std::size_t slash = host_path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return host_path.substr(0, 1);
  return host_path.substr(0, slash);
}

// With stem "kel" and process id 42, "/net/data" gives "/net/kel-42.tmp". remove_left_temp_files
// reads the id back out of the name, so the two must agree on its form.
std::string temp_path_beside(const std::string& host_path, std::string_view stem) {
  return host_directory(host_path) + "/" + std::string(stem) + "-" + std::to_string(process_id()) +
         ".tmp";
}

namespace {

// The process id of a "<stem>-<id>.tmp" name, matched without regard to case.
std::optional<int> temp_file_pid(std::string_view name, std::string_view stem) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  const auto same = [&](std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
  };
  constexpr std::string_view SUFFIX = ".tmp";
  // The length test comes first: it keeps the index below in range and demands at least one
  // character for the id. With stem "kel", "kel-.tmp" has 8 characters, just the 3 + 1 + 4 refused
  // here.
  if (name.size() <= stem.size() + 1 + SUFFIX.size() || !same(name.substr(0, stem.size()), stem) ||
      name[stem.size()] != '-' || !same(name.substr(name.size() - SUFFIX.size()), SUFFIX))
    return std::nullopt;
  const std::string_view digits =
      name.substr(stem.size() + 1, name.size() - stem.size() - 1 - SUFFIX.size());
  int pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  // The number must fill the whole gap, so "12x" is refused, as are an overflowing number, zero
  // and a negative one.
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
  return pid;
}

}  // namespace

void remove_left_temp_files(const std::string& host_dir, std::string_view stem) {
  const auto names = list_directory(host_dir);
  if (!names) return;
  const int own = process_id();
  for (const std::string& name : *names) {
    const auto pid = temp_file_pid(name, stem);
    // Files of this process or of one still running may be in use, and names of another form are
    // not ours to delete.
    if (!pid || *pid == own || process_exists(*pid)) continue;
    remove_host_file(host_dir + "/" + name);
  }
}

void set_file_observer(FileObserver observer) {
  file_observer = std::move(observer);
}

void observe(const FileOperation& operation) {
  if (file_observer) file_observer(operation);
}

// A creating mode is reported as a create whether or not the file was there before;
// create_truncate adds a truncate after it.
void observe_open(const std::string& host_path, OpenMode mode) {
  if (!file_observer || !opens_for_creation(mode)) return;
  observe_path(FileOperation::Kind::create, host_path);
  if (mode == OpenMode::create_truncate) observe_path(FileOperation::Kind::truncate, host_path);
}

void observe_path(FileOperation::Kind kind, const std::string& path, const std::string& to,
                  long length) {
  if (!file_observer) return;
  FileOperation operation;
  operation.kind = kind;
  operation.path = path;
  operation.to = to;
  operation.length = length;
  file_observer(operation);
}

}  // namespace dos
