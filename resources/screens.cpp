// MENUS.KEL and HELP.KEL: sections found once by their header lines, shown
// line by line from their offsets.
#include "resources/screens.h"

#include <memory>
#include <new>
#include <string>

#include "platform/dos_file.h"
#include "records/bbs_path.h"
#include "terminal/control_chars.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"

namespace resources {

using records::bbs_path;
using term::BACK_TO_NORMAL;
using term::CARRIAGE_RETURN;
using term::LINE_FEED;
using term::terminal;
using term::write_line_stoppable;

namespace {

// Turns a sectioned text file into a table of byte offsets, and later shows one section by seeking
// to its offset in a freshly opened file. build_section_index reads the file whole and
// index_sections fills the table; show_section then pulls bytes through SectionReader into
// LineWriter, which hands pieces to the terminal. Output ends at a mark, Ctrl-Z, the end of the
// file or a stop. The offsets hold only while the file stays as it was when indexed.
constexpr char MENUS_FILE[] = "MENUS.KEL";
constexpr char HELP_FILE[] = "HELP.KEL";
constexpr std::size_t READ_CHUNK = 512;
// A line as the screens have always held it; longer ones go out in pieces.
constexpr std::size_t LINE_PIECE = 161;

bool is_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// Gives the size when no line feed is left, so a header cut off by the end of the data points just
// past it: for "`5 x" the result is 4.
std::size_t after_line_feed(const uint8_t* data, std::size_t size, std::size_t at) {
  while (at < size && data[at] != LINE_FEED) ++at;
  return at < size ? at + 1 : size;
}

void store_section(SectionIndex& index, int16_t number, std::size_t offset) {
  if (number < 0 || number >= SECTION_COUNT || offset > INT32_MAX) return;
  index[static_cast<std::size_t>(number)] = static_cast<int32_t>(offset);
}

// Feeds a section's bytes from the file, one 512-byte read at a time; the end
// of the file reads as Ctrl-Z.
class SectionReader {
 public:
  explicit SectionReader(dos::File& file) : file_(file) {}
  char next() {
    if (pos_ == have_) {
      const long got = file_.read(buffer_, READ_CHUNK);
      // A failed read ends the section just as the end of the file does.
      if (got <= 0) return SECTION_END;
      have_ = static_cast<std::size_t>(got);
      pos_ = 0;
    }
    return buffer_[pos_++];
  }

 private:
  dos::File& file_;
  char buffer_[READ_CHUNK];
  std::size_t have_ = 0;
  std::size_t pos_ = 0;
};

class LineWriter {
 public:
  // False once Space has stopped the screen.
  bool add(char c) {
    line_[length_++] = c;
    // Tested before the length, so a carriage return that is the 161st byte still ends the line.
    // Text left over when the section ends is never written.
    if (c == CARRIAGE_RETURN || c == '\0') return complete_line();
    if (length_ == LINE_PIECE) return write_piece();
    return true;
  }

 private:
  bool write_piece() {
    // length_ can be 161 here, which is why line_ has one more byte for the NUL.
    line_[length_] = '\0';
    length_ = 0;
    write_line_stoppable(stop_, line_);
    return !stop_;
  }
  bool complete_line() {
    if (!write_piece()) return false;
    terminal.new_lines(1);
    return true;
  }

  char line_[LINE_PIECE + 1] = {};
  std::size_t length_ = 0;
  bool stop_ = false;
};

void write_section_lines(SectionReader& reader) {
  LineWriter writer;
  for (;;) {
    const char c = reader.next();
    if (c == SECTION_MARK || c == SECTION_END) return;
    // new_lines already supplies the line feed after a carriage return; passing on the file's own
    // would add a second.
    if (c == LINE_FEED) continue;
    if (!writer.add(c)) return;
  }
}

int32_t offset_of(const SectionIndex& index, int16_t n) {
  // Gives 0, as for a section without a header. In a file that begins with a header that byte is a
  // mark, so nothing is shown.
  if (n < 0 || n >= SECTION_COUNT) return 0;
  return index[static_cast<std::size_t>(n)];
}

}  // namespace

void index_sections(const uint8_t* data, std::size_t size, SectionIndex& index) {
  index.fill(0);
  bool in_header = false;
  int16_t number = 0;
  std::size_t at = 0;
  while (at < size) {
    const uint8_t c = data[at];
    // A mark restarts the number even within a header's digits; one with no digits after it means
    // section 0.
    if (c == static_cast<uint8_t>(SECTION_MARK)) {
      in_header = true;
      number = 0;
      ++at;
    } else if (in_header && is_digit(c)) {
      number = static_cast<int16_t>(number * 10 + (c - '0'));
      ++at;
    } else if (in_header) {
      // The first byte that is not a digit ends the number; digits and marks later in the header
      // line are skipped as words.
      at = after_line_feed(data, size, at);
      store_section(index, number, at);
      in_header = false;
    } else {
      ++at;
    }
  }
}

SectionIndexResult build_section_index(std::string_view gfiles_dir, const char* file_name,
                                       SectionIndex& index) {
  index.fill(0);
  dos::File file;
  const auto path = bbs_path(gfiles_dir, file_name);
  // Read-only: the file is only read, and a write-protected install must work.
  if (!path || !file.open(*path, dos::OpenMode::read_only)) return SectionIndexResult::not_found;
  const long length = file.length();
  const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
  // An empty file still gets one byte, so a null pointer can only mean that memory ran out.
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
  if (!data) return SectionIndexResult::out_of_memory;
  const long got = file.read(data.get(), size);
  const std::size_t have = got > 0 ? static_cast<std::size_t>(got) : 0;
  file.close();
  index_sections(data.get(), have, index);
  return SectionIndexResult::built;
}

void show_section(const char* path, const SectionIndex& index, int16_t n) {
  dos::File file;
  if (path == nullptr || !file.open(path, dos::OpenMode::read_only)) return;
  const int32_t offset = offset_of(index, n);
  if (file.seek(offset) == offset) {
    SectionReader reader(file);
    write_section_lines(reader);
  }
  file.close();
  // Sent after a stop or a failed seek too, so a colour set inside the section does not carry
  // over.
  terminal.write_text(BACK_TO_NORMAL);
}

void show_menu(const ScreenFiles& screens, std::string_view gfiles_dir, int16_t n) {
  const auto path = bbs_path(gfiles_dir, MENUS_FILE);
  if (path) show_section(path->c_str(), screens.menus, n);
}

void show_menu_unless_expert(const ScreenFiles& screens, std::string_view gfiles_dir, bool expert,
                             int16_t n) {
  if (expert) {
    terminal.new_lines(1);
  } else {
    show_menu(screens, gfiles_dir, n);
  }
}

void show_help_screen(const ScreenFiles& screens, std::string_view gfiles_dir) {
  terminal.select_color(0);
  terminal.new_lines(1);
  const auto path = bbs_path(gfiles_dir, HELP_FILE);
  if (path) show_section(path->c_str(), screens.help, screens.help_context);
  terminal.pause_prompt();
  terminal.new_lines(1);
}

}  // namespace resources
