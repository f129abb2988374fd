#include "netupdate/sent_copy.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/dos_file.h"
#include "platform/fresh_memory.h"
#include "records/bbs_path.h"

namespace netupdate {

using records::bbs_path;
using records::CurrentNetwork;

namespace {

constexpr std::string_view LIST_HEADER = "kelsent 1";
constexpr std::string_view TEMP_STEM = "kel-sent";
// No network's information file comes near it; a larger one is not read.
constexpr long MAX_TEXT_SIZE = 64L * 1024 * 1024;

// A name that every file system takes as it stands.
bool is_plain_name(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

std::string last_part(std::string directory) {
  while (!directory.empty() && (directory.back() == '\\' || directory.back() == '/'))
    directory.pop_back();
  const std::size_t cut = directory.find_last_of("\\/:");
  return cut == std::string::npos ? directory : directory.substr(cut + 1);
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// 64-bit FNV-1a: a file changed by hand or cut short shows another sum.
// FNV-1a over 8-byte words (little-endian), then the last bytes one by one:
// a copy of a large network's files is summed at every full update, and a
// byte at a time would cost as much as the check of the files. Taken in
// parts of any length, as a file read in blocks comes.
class Checksum {
 public:
  void add(std::string_view bytes) {
    while (held_ > 0 && !bytes.empty()) {
      hold(bytes.front());
      bytes.remove_prefix(1);
    }
    for (; bytes.size() >= 8; bytes.remove_prefix(8)) {
      uint64_t word = 0;
      for (std::size_t i = 0; i < 8; ++i)
        word |= uint64_t{static_cast<uint8_t>(bytes[i])} << (8 * i);
      sum_ = (sum_ ^ word) * PRIME;
    }
    for (const char c : bytes) hold(c);
  }
  uint64_t value() const {
    uint64_t sum = sum_;
    for (std::size_t i = 0; i < held_; ++i) sum = (sum ^ ((word_ >> (8 * i)) & 0xFF)) * PRIME;
    return sum;
  }

 private:
  static constexpr uint64_t PRIME = 0x100000001b3ULL;
  // A byte of a word that a part left unfinished.
  void hold(char c) {
    word_ |= uint64_t{static_cast<uint8_t>(c)} << (8 * held_);
    if (++held_ < 8) return;
    sum_ = (sum_ ^ word_) * PRIME;
    word_ = 0;
    held_ = 0;
  }
  uint64_t sum_ = 0xcbf29ce484222325ULL;
  uint64_t word_ = 0;
  std::size_t held_ = 0;
};

uint64_t checksum(std::string_view bytes) {
  Checksum sum;
  sum.add(bytes);
  return sum.value();
}

std::optional<std::string> read_text(const std::string& dos_path) {
  dos::File file;
  if (!file.open(dos_path, dos::OpenMode::read_only)) return std::nullopt;
  const long length = file.length();
  if (length < 0 || length > MAX_TEXT_SIZE) return std::nullopt;
  std::string text;
  text.reserve(static_cast<std::size_t>(length));
  fresh_memory::back_now(text.data(), static_cast<std::size_t>(length));
  text.resize(static_cast<std::size_t>(length));
  if (file.read(text.data(), text.size()) != length) return std::nullopt;
  return text;
}

std::string in_copy(const std::string& copy_dir, const std::string& name) {
  return bbs_path(copy_dir, name).value_or("");
}

const std::string_view* view_in(const FileViews& files, const std::string& name) {
  const auto found = files.find(name);
  return found == files.end() ? nullptr : &found->second;
}

struct ListedFile {
  std::string name;
  std::size_t size = 0;
  uint64_t sum = 0;
};

// "NAME SIZE SUM", the sum in 16 hexadecimal digits.
std::optional<ListedFile> listed_file(std::string_view line) {
  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (first == 0 || second == std::string_view::npos) return std::nullopt;
  ListedFile file;
  file.name = std::string(line.substr(0, first));
  const std::string_view size = line.substr(first + 1, second - first - 1);
  const std::string_view sum = line.substr(second + 1);
  const char* size_end = size.data() + size.size();
  const char* sum_end = sum.data() + sum.size();
  if (size.empty() || sum.size() != 16 ||
      std::from_chars(size.data(), size_end, file.size).ptr != size_end ||
      std::from_chars(sum.data(), sum_end, file.sum, 16).ptr != sum_end)
    return std::nullopt;
  return file;
}

// The list's files, or nothing when it is not a list kel wrote.
std::optional<std::vector<ListedFile>> parse_list(const std::string& text) {
  std::vector<ListedFile> files;
  std::size_t at = 0;
  bool header = true;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (header) {
      if (line != LIST_HEADER) return std::nullopt;
      header = false;
      continue;
    }
    const auto file = listed_file(line);
    if (!file) return std::nullopt;
    files.push_back(*file);
  }
  if (header) return std::nullopt;
  return files;
}

std::string list_text(const FileViews& files) {
  std::string text = std::string(LIST_HEADER) + "\n";
  for (const auto& [name, bytes] : files) {
    std::string sum(16, '0');
    const uint64_t value = checksum(bytes);
    for (std::size_t i = 0; i < 16; ++i) sum[15 - i] = "0123456789abcdef"[(value >> (4 * i)) & 0xF];
    text += name + " " + std::to_string(bytes.size()) + " " + sum + "\n";
  }
  return text;
}

bool is_temp_name(std::string_view name) {
  return upper(std::string(name.substr(0, TEMP_STEM.size()))) == upper(std::string(TEMP_STEM));
}

// A folder without a list is no copy only when it holds none of a copy's files.
SentCopy without_list(const std::string& copy_dir) {
  const auto host = dos::resolve_directory(copy_dir);
  const auto names = host ? dos::list_directory(*host) : std::nullopt;
  if (!names) return {};
  for (const std::string& name : *names) {
    if (!is_temp_name(name)) return {CopyState::damaged, {}, {}};
  }
  return {};
}

bool write_all(dos::File& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const long n = file.write(bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Under a temporary name beside the target, put on the disk, then renamed
// over it: the name holds the old file or the new, never a part of one.
bool replace_whole(const std::string& dos_path, std::string_view bytes) {
  const auto target = dos::resolve_path(dos_path, true);
  if (!target) return false;
  const std::string temp = dos::temp_path_beside(*target, TEMP_STEM);
  dos::remove_host_file(temp);
  dos::File out;
  bool written =
      out.open_host(temp, dos::OpenMode::create_exclusive) && write_all(out, bytes) && out.sync();
  out.close();
  written = written && dos::replace_file(temp, *target);
  if (!written) dos::remove_host_file(temp);
  return written;
}

// The folder and the one above it, made where missing.
std::optional<std::string> made_folder(const std::string& copy_dir) {
  std::string dos_dir = copy_dir;
  while (!dos_dir.empty() && dos_dir.back() == '\\') dos_dir.pop_back();
  const std::size_t cut = dos_dir.rfind('\\');
  if (cut == std::string::npos) return std::nullopt;
  for (const std::string& part : {dos_dir.substr(0, cut), dos_dir}) {
    const auto host = dos::resolve_path(part, true);
    if (!host || !dos::make_host_directory(*host)) return std::nullopt;
  }
  return dos::resolve_directory(copy_dir);
}

// What an older copy held beyond the new one goes.
void remove_unlisted(const std::string& host_dir, const FileViews& files) {
  const auto names = dos::list_directory(host_dir);
  if (!names) return;
  for (const std::string& name : *names) {
    const std::string key = upper(name);
    if (key == SENT_COPY_LIST || files.count(key) || is_temp_name(name)) continue;
    dos::remove_host_file(host_dir + "/" + name);
  }
}

// The copy's files that hold the current bytes are read through one block
// of this size, compared and summed as they come.
constexpr std::size_t COPY_BLOCK = 64 * 1024;

enum class Match { same, differs, damaged };

// A listed file of the copy read in blocks against `current`, a text of the
// listed size: the same bytes with the listed sum, other bytes (not yet
// summed), or damaged.
Match match_in_blocks(const std::string& dos_path, const ListedFile& listed,
                      std::string_view current, char* block) {
  dos::File file;
  if (!file.open(dos_path, dos::OpenMode::read_only)) return Match::damaged;
  const long length = file.length();
  if (length < 0 || length > MAX_TEXT_SIZE || static_cast<std::size_t>(length) != listed.size)
    return Match::damaged;
  Checksum sum;
  for (std::size_t at = 0; at < listed.size;) {
    const std::size_t part = std::min(COPY_BLOCK, listed.size - at);
    if (file.read(block, part) != static_cast<long>(part)) return Match::damaged;
    if (std::memcmp(block, current.data() + at, part) != 0) return Match::differs;
    sum.add({block, part});
    at += part;
  }
  return sum.value() == listed.sum ? Match::same : Match::damaged;
}

// A listed file of the copy read whole; nothing when it is damaged.
std::optional<std::string> whole_listed(const std::string& dos_path, const ListedFile& listed) {
  auto text = read_text(dos_path);
  if (!text || text->size() != listed.size || checksum(*text) != listed.sum) return std::nullopt;
  return text;
}

// Reads the listed files into `copy`, those of `now`'s size through `block`;
// false when one is damaged.
bool read_listed(const std::string& copy_dir, const std::vector<ListedFile>& listed,
                 const FileViews& now, SentCopy& copy) {
  std::unique_ptr<char[]> block;  // made for the first file compared in blocks
  for (const ListedFile& file : listed) {
    const std::string path = in_copy(copy_dir, file.name);
    const std::string name = upper(file.name);
    const std::string_view* current = view_in(now, name);
    if (current && current->size() == file.size) {
      if (!block) block = std::make_unique_for_overwrite<char[]>(COPY_BLOCK);
      const Match match = match_in_blocks(path, file, *current, block.get());
      if (match == Match::damaged) return false;
      if (match == Match::same) {
        copy.same.insert(name);
        continue;
      }
    }
    auto text = whole_listed(path, file);
    if (!text) return false;
    copy.files.emplace(name, std::move(*text));
  }
  return true;
}

}  // namespace

std::string sent_copy_dir(const std::string& data_dir, const CurrentNetwork& net) {
  std::string folder = net.name();
  if (!is_plain_name(folder)) folder = last_part(net.directory());
  if (!is_plain_name(folder)) folder = "net" + std::to_string(net.index);
  return bbs_path(data_dir, std::string(SENT_COPY_FOLDER) + "\\" + folder + "\\").value_or("");
}

FileTexts read_network_texts(const std::string& net_dir, const std::vector<std::string>& names) {
  FileTexts texts;
  for (const std::string& name : names) {
    const auto path = bbs_path(net_dir, name);
    if (!path) continue;
    if (auto text = read_text(*path)) texts.emplace(upper(name), std::move(*text));
  }
  return texts;
}

SentCopy read_sent_copy(const std::string& copy_dir, const FileViews& now) {
  if (copy_dir.empty()) return {};
  const std::string folder = copy_dir.substr(0, copy_dir.size() - 1);
  // Something else in the folder's place keeps every copy out.
  if (dos::file_exists(folder)) return {CopyState::damaged, {}, {}};
  if (!dos::directory_exists(folder)) return {};
  const std::string list_path = in_copy(copy_dir, SENT_COPY_LIST);
  if (!dos::file_exists(list_path)) return without_list(copy_dir);
  const auto list = read_text(list_path);
  const auto listed = list ? parse_list(*list) : std::nullopt;
  if (!listed) return {CopyState::damaged, {}, {}};
  SentCopy copy{CopyState::kept, {}, {}};
  if (!read_listed(copy_dir, *listed, now, copy)) return {CopyState::damaged, {}, {}};
  return copy;
}

FileViews copy_texts(const SentCopy& copy, const FileViews& now) {
  FileViews texts = views_of(copy.files);
  for (const std::string& name : copy.same) texts.emplace(name, now.at(name));
  return texts;
}

bool holds_exactly(const SentCopy& copy, const FileViews& now) {
  return copy.state == CopyState::kept && copy.files.empty() && copy.same.size() == now.size();
}

void remove_left_copy_files(const std::string& copy_dir) {
  if (copy_dir.empty()) return;
  if (const auto host_dir = dos::resolve_directory(copy_dir))
    dos::remove_left_temp_files(*host_dir, TEMP_STEM);
}

bool write_sent_copy(const std::string& copy_dir, const FileViews& files) {
  const auto host_dir = made_folder(copy_dir);
  if (!host_dir) return false;
  dos::remove_left_temp_files(*host_dir, TEMP_STEM);
  for (const auto& [name, bytes] : files) {
    if (!replace_whole(in_copy(copy_dir, name), bytes)) return false;
  }
  // The list last: until it is in place the old list names the old sums.
  if (!replace_whole(in_copy(copy_dir, SENT_COPY_LIST), list_text(files))) return false;
  remove_unlisted(*host_dir, files);
  return true;
}

}  // namespace netupdate
