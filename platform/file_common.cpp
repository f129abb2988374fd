// The parts of the DOS file services that are the same on every host: opening
// and removing by DOS path, moving an open file, whole reads, directories, and
// the write hook that tests use to make writes fail or come back short.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/dos_file.h"

namespace dos {
namespace {

WriteHook write_hook;
FileObserver file_observer;

bool opens_for_creation(OpenMode mode) {
  return mode == OpenMode::read_write_create || mode == OpenMode::create_truncate ||
         mode == OpenMode::create_exclusive;
}

}  // namespace

File::~File() {
  close();
}

File::File(File&& other) noexcept : fd_(other.fd_), host_path_(std::move(other.host_path_)) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    host_path_ = std::move(other.host_path_);
    other.fd_ = -1;
  }
  return *this;
}

bool File::open(std::string_view dos_path, OpenMode mode) {
  close();
  const auto host = resolve_path(dos_path, opens_for_creation(mode));
  return host && open_host(*host, mode);
}

long File::read_fully(void* buffer, std::size_t count) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const long got = read(bytes + done, count - done);
    if (got < 0 && done == 0) return -1;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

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
  const long offset = tell();
  const long written = write_some(buffer, count);
  if (written > 0) {
    FileOperation operation;
    operation.path = host_path_;
    operation.offset = offset;
    operation.data =
        std::string_view(static_cast<const char*>(buffer), static_cast<std::size_t>(written));
    observe(operation);
  }
  return written;
}

long File::tell() {
  return seek(0, Origin::current);
}

std::optional<std::string> resolve_directory(std::string_view dos_prefix) {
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
  std::error_code error;
  return host && std::filesystem::is_directory(*host, error);
}

void set_write_hook(WriteHook hook) {
  write_hook = std::move(hook);
}

void set_file_observer(FileObserver observer) {
  file_observer = std::move(observer);
}

bool observing_files() {
  return static_cast<bool>(file_observer);
}

void observe(const FileOperation& operation) {
  if (file_observer) file_observer(operation);
}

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
