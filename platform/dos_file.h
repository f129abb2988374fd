#pragma once
// DOS-style file services on the host file system.
//
// Paths given here are DOS paths as the BBS's files hold them: a directory
// prefix ending in a backslash followed by a file name ("DATA\CONFIG.KEL",
// "C:\WWIV\DATA\CONFIG.KEL", "/srv/bbs/data/config.kel"). Backslashes become
// separators, and every component is matched against what is on disk without
// regard to case. A file created where no file of that name exists in any
// case gets its name in lower case. A drive-letter prefix ("C:\", or a bare
// leading "\", which is drive C) is mapped through the environment variable
// KEL_DRIVE_<letter> to a host directory; without it a one-line message on
// standard error names the variable, and the path cannot be opened. On
// Windows drive letters, backslashes and names without regard to case are
// the file system's own: a DOS path is used as it stands, no variable is
// read, and a file created where none of that name exists gets its name in
// lower case as well.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

enum class OpenMode {
  read_only,
  read_write,
  read_write_create,  // created with read and write permission when missing, never truncated
  create_truncate,    // created, or cut to length 0
  create_exclusive,   // created new; fails on any existing entry, a symbolic link included
  append_create,      // write only, created when missing; each write goes whole at the end,
                      // after whatever other processes appended meanwhile
};

enum class Origin { start, current, end };

// What tells one state of a file's contents from another without reading
// them: a file written, replaced or renamed over since has another identity.
struct FileIdentity {
  int64_t size = 0;
  int64_t modified_ns = 0;  // modification time in nanoseconds
  int64_t changed_ns = 0;   // status change time in nanoseconds
  uint64_t inode = 0;
  uint64_t device = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A host path for a DOS path, or nothing when it cannot be mapped. With
// `creating`, a last component that matches no entry comes back lower-cased.
std::optional<std::string> resolve_path(std::string_view dos_path, bool creating = false);

// A DOS path as a message names it: in the host's form, the host path it
// stands for (on Linux "DATA/kel.log" for "DATA\kel.log"), with the names
// as they are on disk, or as a file made there would get; the DOS path as
// it stands where it maps to none (a drive without its variable).
std::string shown_path(std::string_view dos_path);

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  bool open(std::string_view dos_path, OpenMode mode);
  // Opens a host path as it stands, without matching its components.
  bool open_host(const std::string& host_path, OpenMode mode);
  bool is_open() const { return fd_ >= 0; }
  explicit operator bool() const { return is_open(); }
  void close();

  // Reads until `count` bytes are in or the file ends: the bytes read, or -1
  // when an error came before the first byte.
  long read(void* buffer, std::size_t count);
  // The bytes written, -1 on error; a write may come back short.
  long write(const void* buffer, std::size_t count);
  // Like read from `offset` on, with positioned reads that leave the
  // position where it was: one system call when the file holds the bytes.
  long read_at(long offset, void* buffer, std::size_t count);
  // The new position from the start, or -1.
  long seek(long offset, Origin origin = Origin::start);
  long tell();
  long length();
  bool truncate(long length);
  // Puts what was written on the disk; false when that fails.
  bool sync();
  // The identity of the open file now; nothing when it cannot be had.
  std::optional<FileIdentity> identity() const;
  const std::string& host_path() const { return host_path_; }

 private:
  // One write of the host's, past the write hook.
  long write_some(const void* buffer, std::size_t count);

  int fd_ = -1;
  std::string host_path_;
};

bool remove_file(std::string_view dos_path);
// True when the path names the very file that is open in `file` (the same
// file on disk, whatever its name); a symbolic link at the path is not
// followed.
bool is_same_file(const File& file, std::string_view dos_path);

// True when an entry that is not a directory exists at the path (hidden files count).
bool file_exists(std::string_view dos_path);

// The host directory of a DOS directory prefix, with or without a trailing
// separator; "." for the empty prefix (the working directory).
std::optional<std::string> resolve_directory(std::string_view dos_prefix);

// True when the path names a directory, matched without regard to case (a
// symbolic link to one counts).
bool directory_exists(std::string_view dos_path);

// Makes a host directory where no entry stands; true when a directory stands
// there afterwards (one made before counts).
bool make_host_directory(const std::string& host_path);

// The names in a host directory, "." and ".." left out; nothing when it
// cannot be read.
std::optional<std::vector<std::string>> list_directory(const std::string& host_dir);

enum class RenameResult { renamed, target_exists, failed };
// Gives a host file a new name where no entry stands, in one step that never
// replaces an entry: a rename that refuses an existing target, or a link
// and an unlink where the file system has no such rename.
RenameResult rename_no_replace(const std::string& from_host, const std::string& to_host);

bool remove_host_file(const std::string& host_path);

// Gives a host file the name of another in one step that replaces it, and
// puts the new name on the disk before it returns: after a power loss the name
// holds the old file or the new one, never neither. The caller syncs the new
// file's data first. False when it cannot be done (on Windows, while another
// program holds the old file open); the old file is then as it was.
bool replace_file(const std::string& from_host, const std::string& to_host);

// The directory part of a host path ("." for a bare name).
std::string host_directory(const std::string& host_path);
// A temporary file's path beside a host file: "<stem>-<process id>.tmp" in
// its directory, a name nobody but this process writes under.
std::string temp_path_beside(const std::string& host_path, std::string_view stem);
// Removes the "<stem>-<process id>.tmp" files in a host directory that
// processes no longer running left behind (a run killed while it wrote one).
void remove_left_temp_files(const std::string& host_dir, std::string_view stem);

// This process's id, and whether a process of the given id is running.
int process_id();
bool process_exists(int pid);

// Fault injection for tests: called before every write with the host path and
// the byte count; returns how many bytes the write may put down (fewer makes
// it short) or -1 to fail it. Without a hook every write goes through.
using WriteHook = std::function<long(const std::string& host_path, std::size_t count)>;
void set_write_hook(WriteHook hook);

// Fault injection for tests: called before every replace_file and
// rename_no_replace with both host paths; false fails that one call, leaving
// both names as they were (a rename the file system refused). Without a hook
// every rename goes through.
using RenameHook = std::function<bool(const std::string& from_host, const std::string& to_host)>;
void set_rename_hook(RenameHook hook);
// Asked by the host's side of the file services before each rename.
bool rename_allowed(const std::string& from_host, const std::string& to_host);

// What changed on the disk, for tests that record a run and build the states
// a power loss could leave: each operation that succeeded, in program order.
struct FileOperation {
  enum class Kind { create, write, truncate, sync, rename, replace, remove };
  Kind kind = Kind::write;
  std::string path;       // host path; the old name of a rename
  std::string to;         // the new name of a rename
  long offset = 0;        // where a write began
  long length = 0;        // a truncation's new length
  std::string_view data;  // the bytes a write put down
};
using FileObserver = std::function<void(const FileOperation&)>;
void set_file_observer(FileObserver observer);
// Called by the host's side of the file services after each operation.
void observe(const FileOperation& operation);
void observe_open(const std::string& host_path, OpenMode mode);
void observe_path(FileOperation::Kind kind, const std::string& path, const std::string& to = {},
                  long length = 0);

}  // namespace dos
