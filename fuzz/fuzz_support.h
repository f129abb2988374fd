#pragma once
// What the harnesses share: a private working directory that every file a
// harness makes stays in, the splitting of one input into parts, and the
// check that turns a broken promise into a crash the fuzzer records.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// The private directory (made on first use with mkdtemp, and made the working
// directory), as an absolute path ending in a slash; removed at exit.
const std::string& work_dir();
// Empties the private directory, so that every input starts from nothing.
void clear_work_dir();
// Writes a file under the private directory; `name` is relative to it.
void write_file(const std::string& name, std::string_view bytes);
// The contents of a file under the private directory; empty when missing.
std::string read_file(const std::string& name);
bool file_exists(const std::string& name);

// The in-memory screen and an empty keyboard script: nothing reaches the
// terminal, and nothing can wait for a key.
void start_quiet_screen();

// Reports the broken promise and aborts.
void check(bool condition, const char* promise);
// The promise of every screen: the cursor stays on it.
void check_cursor_on_screen();

// A directory prefix taken from fuzzed bytes, made harmless: it can only name
// a directory below the private one (no drive, no root, no "..", no slash),
// and it ends in a backslash as the BBS's files hold it.
std::string confined_prefix(std::string_view text);

// The same prefix below the private directory as a relative host path
// ("a\\b\\" is "a/b/"); a prefix cut before its last backslash is a
// directory all the same ("a\\b" is "a/b/"), as kel joins it to a name.
std::string host_prefix(const std::string& prefix);
// Confines a fixed-width directory field of a record in place: its text is
// made harmless as above and cut to the width, so it may end unterminated.
void confine_field(char* field, std::size_t width);

// One input cut into parts: each part is a 16-bit little-endian length and
// that many bytes (fewer at the end of the input); `rest` is what is left.
class InputParts {
 public:
  InputParts(const uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), data == nullptr ? 0 : size) {}
  std::string_view next();
  uint8_t byte();
  std::string_view rest();
  bool empty() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

}  // namespace fuzz
