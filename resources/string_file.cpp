// KEL.STR: numbered texts in fixed-length records behind a short header.
#include "resources/string_file.h"

#include <array>
#include <cstring>

#include "platform/dos_file.h"

namespace resources {

using records::count_texts;
using records::decode_text;
using records::parse_string_header;
using records::STRING_HEADER_MAX;
using records::StringHeader;
using records::text_offset;

namespace {

constexpr int16_t KEEP_OPEN_SLOT = 0;

struct StringSlot {
  dos::File file;
  StringHeader header;
  int32_t text_count = 0;
  uint8_t open_mode = 0;  // read-only, the only mode in use
  char path[STRING_PATH_SIZE] = {};
};

// Kept for the whole run and never destroyed: the global string file's
// destructor and the end of the run still read it while statics go away.
std::array<StringSlot, STRING_SLOTS>& slots() {
  static auto* table = new std::array<StringSlot, STRING_SLOTS>;
  return *table;
}

// One record at a time; the bytes behind the longest record stay NUL.
char text_buffer[STRING_TEXT_BUFFER_SIZE];
const char EMPTY_TEXT[] = "";

bool valid_slot(int16_t slot) {
  return slot >= 0 && slot < STRING_SLOTS;
}

void clear_slot(StringSlot& s) {
  s.file.close();
  s.header = StringHeader{};
  s.text_count = 0;
  s.open_mode = 0;
  s.path[0] = '\0';
}

bool build_path(StringSlot& s, const char* directory, const char* name) {
  std::size_t length = 0;
  const auto append = [&](const char* part, std::size_t count) {
    if (length + count >= STRING_PATH_SIZE) return false;
    std::memcpy(s.path + length, part, count);
    length += count;
    s.path[length] = '\0';
    return true;
  };
  if (directory != nullptr && directory[0] != '\0') {
    const std::size_t dir_length = std::strlen(directory);
    if (!append(directory, dir_length)) return false;
    if (directory[dir_length - 1] != '\\' && !append("\\", 1)) return false;
  }
  return name == nullptr || append(name, std::strlen(name));
}

void read_header(StringSlot& s) {
  uint8_t bytes[STRING_HEADER_MAX];
  if (s.file.seek(0) != 0) return;
  const long got = s.file.read(bytes, sizeof bytes);
  s.header = parse_string_header(bytes, got > 0 ? static_cast<std::size_t>(got) : 0);
}

// Opens the slot's file from its path; a file without a usable header is
// read for one again at every open.
bool open_slot_file(StringSlot& s) {
  if (s.path[0] == '\0' || !s.file.open(s.path, dos::OpenMode::read_only)) return false;
  if (s.header.record_length == 0) read_header(s);
  s.text_count = s.header.record_length == 0 ? 0 : count_texts(s.header, s.file.length());
  return true;
}

bool read_record(StringSlot& s, int16_t n) {
  const long offset = static_cast<long>(text_offset(s.header, n));
  if (s.file.seek(offset) != offset) return false;
  const long got = s.file.read(text_buffer, static_cast<std::size_t>(s.header.record_length));
  if (got < 0) return false;
  text_buffer[got] = '\0';
  decode_text(text_buffer, s.header);
  return true;
}

}  // namespace

// Constant-initialised, so it exists before any object that is dynamically
// initialised (the terminal). Its destructor only closes its slot's file; the
// slot table stays for the whole run.
constinit StringFile string_file;

StringFile::~StringFile() {
  if (valid_slot(slot)) slots()[static_cast<std::size_t>(slot)].file.close();
}

bool StringFile::open(int16_t new_slot, const char* directory, const char* name) {
  if (!valid_slot(new_slot)) return false;
  StringSlot& s = slots()[static_cast<std::size_t>(new_slot)];
  clear_slot(s);
  if (!build_path(s, directory, name) || !open_slot_file(s)) {
    clear_slot(s);
    return false;
  }
  s.file.close();
  slot = new_slot;
  return true;
}

std::string StringFile::text(int16_t n) const {
  return read_text(slot, n);
}

std::string StringFile::read_text(int16_t slot_number, int16_t n) {
  if (!valid_slot(slot_number) || n < 1) return EMPTY_TEXT;
  StringSlot& s = slots()[static_cast<std::size_t>(slot_number)];
  if (!s.file.is_open() && !open_slot_file(s)) return EMPTY_TEXT;
  const bool have = n - 1 < s.text_count && read_record(s, n);
  if (slot_number != KEEP_OPEN_SLOT) s.file.close();
  return have ? text_buffer : EMPTY_TEXT;
}

const char* StringFile::slot_path(int16_t slot_number) {
  if (!valid_slot(slot_number)) return EMPTY_TEXT;
  return slots()[static_cast<std::size_t>(slot_number)].path;
}

}  // namespace resources
