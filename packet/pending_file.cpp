/*
 * Makes a pending packet file in two stages, so that a reader never sees half of one under its
 * final name. The directory is listed once; that list serves both to clear leftovers of ended
 * processes and to pick the first number to try. The bytes go to a temporary file named after this
 * process, which is then renamed to a free pending name. If either stage fails, the temporary file
 * is removed and no name is returned.
 */
#include "packet/pending_file.h"

#include <charconv>

#include "platform/dos_file.h"

namespace packet {

namespace {

constexpr std::string_view TEMP_PREFIX = "kel-pending-";
constexpr std::string_view TEMP_SUFFIX = ".tmp";
// Names tried after the first free one, for pending files that other
// programs make meanwhile.
constexpr unsigned RENAME_TRIES = 1000;

char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (lower_ascii(text[i]) != lower_ascii(start[i])) return false;
  }
  return true;
}

bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         starts_with_ignoring_case(text.substr(text.size() - end.size()), end);
}

// A decimal number that is the whole text, without sign or leading zeros.
template <typename Number>
std::optional<Number> whole_number(std::string_view digits) {
  // from_chars takes a minus sign for signed types, so it is refused here. Refusing leading zeros
  // leaves one spelling for each number: "0" passes, "01" does not.
  if (digits.empty() || digits[0] == '-' || (digits.size() > 1 && digits[0] == '0'))
    return std::nullopt;
  Number value{};
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A number too large for the type gives an error, and trailing characters, as in "3x", leave
  // `end` short of the text's end.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::string in_dir(const std::string& host_dir, const std::string& name) {
  return host_dir + "/" + name;
}

std::string pending_name(unsigned n) {
  return std::string("p1-") + KEL_PENDING_LETTER + "-" + std::to_string(n) + ".net";
}

bool write_whole(const std::string& temp_path, const std::vector<uint8_t>& bytes) {
  dos::File file;
  if (!file.open_host(temp_path, dos::OpenMode::create_exclusive)) return false;
  const long written = file.write(bytes.data(), bytes.size());
  // A short write counts as a failure, and the sync must succeed too before the file may be
  // published.
  return written == static_cast<long>(bytes.size()) && file.sync();
}

// Renames the temporary file to the first free pending name; the name, or
// nothing.
std::optional<std::string> publish(const std::string& host_dir, const std::string& temp_path,
                                   unsigned first_free) {
  // The directory may have changed since it was listed, so a taken name only moves the search on:
  // from 2 it tries p1-k-2.net up to p1-k-1001.net. Any other failure ends it at once.
  for (unsigned n = first_free; n < first_free + RENAME_TRIES; ++n) {
    const std::string name = pending_name(n);
    switch (dos::rename_no_replace(temp_path, in_dir(host_dir, name))) {
      case dos::RenameResult::renamed:
        return name;
      case dos::RenameResult::target_exists:
        continue;
      case dos::RenameResult::failed:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string pending_temp_name(int pid) {
  return std::string(TEMP_PREFIX) + std::to_string(pid) + std::string(TEMP_SUFFIX);
}

std::optional<int> pending_temp_pid(std::string_view name) {
  if (!starts_with_ignoring_case(name, TEMP_PREFIX) || !ends_with_ignoring_case(name, TEMP_SUFFIX))
    return std::nullopt;
  // Needs at least one character between prefix and suffix, which also keeps the subtraction below
  // from wrapping.
  if (name.size() <= TEMP_PREFIX.size() + TEMP_SUFFIX.size()) return std::nullopt;
  return whole_number<int>(
      name.substr(TEMP_PREFIX.size(), name.size() - TEMP_PREFIX.size() - TEMP_SUFFIX.size()));
}

std::optional<unsigned> pending_number(std::string_view name, char letter) {
  const std::string start = std::string("p1-") + letter + "-";
  if (!starts_with_ignoring_case(name, start) || !ends_with_ignoring_case(name, ".net"))
    return std::nullopt;
  if (name.size() <= start.size() + 4) return std::nullopt;
  // The 4 is the length of ".net": "p1-k-17.net" has 11 characters and a start of 5, which leaves
  // the 2 digits.
  return whole_number<unsigned>(name.substr(start.size(), name.size() - start.size() - 4));
}

unsigned first_free_pending_number(const std::vector<std::string>& names, char letter) {
  std::vector<bool> used;
  for (const std::string& name : names) {
    const auto n = pending_number(name, letter);
    // More numbers than entries cannot be in use: the larger ones do not matter.
    if (!n || *n > names.size()) continue;
    if (used.size() <= *n) used.resize(*n + 1);
    used[*n] = true;
  }
  unsigned n = 0;
  while (n < used.size() && used[n]) ++n;
  return n;
}

void remove_left_temp_files(const std::string& host_dir, const std::vector<std::string>& names) {
  const int own = dos::process_id();
  for (const std::string& name : names) {
    const auto pid = pending_temp_pid(name);
    // A process that has since been given the same id keeps the leftover in place until a later
    // call finds that id unused.
    if (!pid || *pid == own || dos::process_exists(*pid)) continue;
    dos::remove_host_file(in_dir(host_dir, name));
  }
}

std::optional<std::string> write_pending_file(std::string_view dos_directory,
                                              const std::vector<uint8_t>& bytes) {
  const auto host_dir = dos::resolve_directory(dos_directory);
  if (!host_dir) return std::nullopt;
  const auto names = dos::list_directory(*host_dir);
  if (!names) return std::nullopt;
  remove_left_temp_files(*host_dir, *names);

  const std::string temp_path = in_dir(*host_dir, pending_temp_name(dos::process_id()));
  // A file of our own name can only be one this process left: nobody else
  // writes under it.
  dos::remove_host_file(temp_path);
  std::optional<std::string> published;
  if (write_whole(temp_path, bytes))
    published =
        publish(*host_dir, temp_path, first_free_pending_number(*names, KEL_PENDING_LETTER));
  // After a successful rename the temporary name is already gone, so only failures need this.
  if (!published) dos::remove_host_file(temp_path);
  return published;
}

}  // namespace packet
