/*
 * Gives the harnesses a private directory, file helpers that work below it, checks that abort, and
 * functions that turn fuzzed bytes into harmless directory names or split them into parts. The
 * first call of work_dir makes the directory and enters it, so relative paths used by the code
 * under test land there too. That path lives in a function-local static for the whole process,
 * while clear_work_dir empties the directory between inputs without removing it.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/video_bios.h"

namespace fuzz {

namespace {

std::string make_work_dir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/kel-fuzz-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("kel fuzz: private directory");
    std::abort();
  }
  return pattern + "/";
}

void remove_work_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(work_dir(), ignored);
}

}  // namespace

const std::string& work_dir() {
  static const std::string dir = [] {
    std::string made = make_work_dir();
    return made;
  }();
  // Registered only once dir is constructed: exit work runs in reverse order, so the string is
  // still alive when remove_work_dir asks for it.
  static const bool removal_installed = std::atexit(remove_work_dir) == 0;
  (void)removal_installed;
  return dir;
}

void clear_work_dir() {
  const std::string& dir = work_dir();
  // A harness may have left the working directory elsewhere below it.
  if (chdir(dir.c_str()) != 0) std::abort();
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

void write_file(const std::string& name, std::string_view bytes) {
  const std::filesystem::path path = work_dir() + name;
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& name) {
  std::ifstream file(work_dir() + name, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool file_exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(work_dir() + name, ignored);
}

void start_quiet_screen() {
  static const bool started = [] {
    display::start_memory();
    return true;
  }();
  (void)started;
  // Unlike the screen, the script is set on every call, so no keys of an earlier input are left.
  keyboard::script("");
}

void check(bool condition, const char* promise) {
  if (condition) return;
  std::fprintf(stderr, "kel fuzz: broken: %s\n", promise);
  std::abort();
}

void check_cursor_on_screen() {
  const bios::TextScreen& screen = bios::screen();
  check(screen.cursor_row >= 0 && screen.cursor_row < screen.rows,
        "the cursor row is on the screen");
  check(screen.cursor_col >= 0 && screen.cursor_col < bios::SCREEN_COLUMNS,
        "the cursor column is on the screen");
}

// Dropping colons, dots and slashes, and any backslash at the start or after another, leaves no
// drive, root or parent step. For example C:\..\NETS\\A becomes C\NETS\A\, and text without a
// usable character gives an empty prefix.
std::string confined_prefix(std::string_view text) {
  std::string prefix;
  for (const char c : text) {
    if (c == '\0') break;
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-';
    if (plain) {
      prefix += c;
    } else if (c == '\\' && !prefix.empty() && prefix.back() != '\\') {
      prefix += c;
    }
  }
  if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';
  return prefix;
}

std::string host_prefix(const std::string& prefix) {
  std::string host = prefix;
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  if (!host.empty() && host.back() != '/') host += '/';
  return host;
}

void confine_field(char* field, std::size_t width) {
  std::string prefix = confined_prefix(std::string_view(field, width));
  if (prefix.size() > width) prefix.resize(width);
  std::memset(field, 0, width);
  std::memcpy(field, prefix.data(), prefix.size());
}

std::string_view InputParts::next() {
  if (bytes_.size() < 2) {
    bytes_ = {};
    return {};
  }
  // Bytes 03 00 61 62 announce three bytes but give the part "ab", since substr stops at the end.
  // A single byte left over cannot hold a length and is dropped above.
  const std::size_t length = static_cast<uint8_t>(bytes_[0]) |
                             static_cast<std::size_t>(static_cast<uint8_t>(bytes_[1])) << 8;
  bytes_.remove_prefix(2);
  const std::string_view part = bytes_.substr(0, length);
  bytes_.remove_prefix(part.size());
  return part;
}

uint8_t InputParts::byte() {
  // An exhausted input reads as zeros, so short inputs still give every option a value.
  if (bytes_.empty()) return 0;
  const auto value = static_cast<uint8_t>(bytes_[0]);
  bytes_.remove_prefix(1);
  return value;
}

std::string_view InputParts::rest() {
  const std::string_view all = bytes_;
  bytes_ = {};
  return all;
}

}  // namespace fuzz
