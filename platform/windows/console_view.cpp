// The text screen in the Windows console, through a screen buffer of its own.
#include "platform/windows/console_view.h"

#include <io.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "platform/too_small.h"

namespace console_view {

CHAR_INFO console_cell(const bios::Cell& cell) {
  CHAR_INFO out{};
  out.Char.UnicodeChar = static_cast<WCHAR>(cp437::glyph(cell.ch));
  // The console's attribute has the PC's layout; its bit 7 is a bright
  // background, which is how a PC with blinking off shows a blinking cell.
  out.Attributes = cell.attr;
  return out;
}

Presenter::Span Presenter::changed_columns(const bios::TextScreen& screen, int row) const {
  const int columns = std::min(bios::SCREEN_COLUMNS, columns_);
  if (!row_shown_.test(row)) return {0, columns - 1};
  Span span{columns, -1};
  for (int col = 0; col < columns; ++col) {
    const auto& now = screen.cells[row][col];
    const auto& before = shown_[row][col];
    if (now.ch == before.ch && now.attr == before.attr) continue;
    span.first = std::min(span.first, col);
    span.last = col;
  }
  return span;
}

CHAR_INFO Presenter::cell_for(const bios::Cell& cell) const {
  CHAR_INFO out = console_cell(cell);
  if (own_attributes_) out.Attributes = *own_attributes_;
  return out;
}

void Presenter::show_in_own_colours(WORD attributes) {
  own_attributes_ = attributes;
  invalidate();
}

void Presenter::write_rows(const bios::TextScreen& screen, int top, int bottom, int left,
                           int right) {
  std::vector<CHAR_INFO> cells;
  cells.reserve(static_cast<std::size_t>((bottom - top + 1) * (right - left + 1)));
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) cells.push_back(cell_for(screen.cells[row][col]));
    shown_[row] = screen.cells[row];
    row_shown_.set(row);
  }
  const SMALL_RECT region{static_cast<SHORT>(left), static_cast<SHORT>(top),
                          static_cast<SHORT>(right), static_cast<SHORT>(bottom)};
  output_.write_region(cells, region);
}

void Presenter::show_too_small(const bios::TextScreen& screen) {
  if (message_shown_ && message_size_ == std::pair{rows_, columns_}) return;
  const auto lines = too_small::message_lines(bios::SCREEN_COLUMNS, screen.rows, columns_, rows_);
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_),
                               console_cell(bios::Cell{}));
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const std::size_t start = row * static_cast<std::size_t>(columns_);
    for (std::size_t col = 0; col < lines[row].size(); ++col)
      cells[start + col] = console_cell(bios::Cell{static_cast<uint8_t>(lines[row][col]), 0x07});
  }
  output_.write_region(
      cells, SMALL_RECT{0, 0, static_cast<SHORT>(columns_ - 1), static_cast<SHORT>(rows_ - 1)});
  output_.place_cursor(0, 0, false);
  message_shown_ = true;
  message_size_ = {rows_, columns_};
}

void Presenter::show(const bios::TextScreen& screen) {
  if (rows_ < screen.rows || columns_ < bios::SCREEN_COLUMNS) {
    show_too_small(screen);
    return;
  }
  if (message_shown_) {
    message_shown_ = false;
    invalidate();
  }
  if (screen.generation == shown_generation_) return;
  const int rows = std::min(screen.rows, rows_);
  int top = -1;
  Span run;
  for (int row = 0; row <= rows; ++row) {
    const Span span = row < rows ? changed_columns(screen, row) : Span{};
    if (span.first <= span.last) {
      if (top < 0) {
        top = row;
        run = span;
      } else {
        run = {std::min(run.first, span.first), std::max(run.last, span.last)};
      }
      continue;
    }
    if (top >= 0) write_rows(screen, top, row - 1, run.first, run.last);
    top = -1;
  }
  const bool on_console = screen.cursor_row < rows_ && screen.cursor_col < columns_;
  output_.place_cursor(on_console ? screen.cursor_row : 0, on_console ? screen.cursor_col : 0,
                       screen.cursor_visible && on_console);
  shown_generation_ = screen.generation;
}

void Presenter::invalidate() {
  row_shown_.reset();
  shown_generation_ = ~uint64_t{0};
}

void Presenter::resize(int console_rows, int console_columns) {
  if (console_rows == rows_ && console_columns == columns_) return;
  rows_ = console_rows;
  columns_ = console_columns;
  invalidate();
}

namespace {

constexpr DWORD DEFAULT_CURSOR_SIZE = 25;

class ScreenBuffer : public ConsoleOutput {
 public:
  ScreenBuffer(HANDLE buffer, DWORD cursor_size) : buffer_(buffer), cursor_size_(cursor_size) {}

  void write_region(const std::vector<CHAR_INFO>& cells, SMALL_RECT region) override {
    const COORD size{static_cast<SHORT>(region.Right - region.Left + 1),
                     static_cast<SHORT>(region.Bottom - region.Top + 1)};
    ::WriteConsoleOutputW(buffer_, cells.data(), size, COORD{0, 0}, &region);
  }

  void place_cursor(int row, int col, bool visible) override {
    if (visible)
      ::SetConsoleCursorPosition(buffer_, COORD{static_cast<SHORT>(col), static_cast<SHORT>(row)});
    if (visible == cursor_visible_) return;
    const CONSOLE_CURSOR_INFO info{cursor_size_, visible ? TRUE : FALSE};
    ::SetConsoleCursorInfo(buffer_, &info);
    cursor_visible_ = visible;
  }

 private:
  HANDLE buffer_;
  DWORD cursor_size_;
  bool cursor_visible_ = true;
};

HANDLE original_output = INVALID_HANDLE_VALUE;
HANDLE own_buffer = INVALID_HANDLE_VALUE;
CONSOLE_SCREEN_BUFFER_INFO original_info{};
int window_rows = 25;
std::optional<ScreenBuffer> screen_buffer;
std::optional<Presenter> presenter;

SHORT window_height(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
}

// The text screen is 80 columns wide; a narrower window is widened where the
// console allows it. The buffer is exactly the window: nothing to scroll.
SHORT size_own_buffer(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  const SHORT rows = window_height(info);
  const SHORT largest = ::GetLargestConsoleWindowSize(own_buffer).X;
  SHORT columns = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  if (columns < bios::SCREEN_COLUMNS && largest >= bios::SCREEN_COLUMNS)
    columns = bios::SCREEN_COLUMNS;
  const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  // The buffer may not be smaller than its window, nor the window larger than
  // its buffer: the order that works depends on which one grows.
  if (!::SetConsoleScreenBufferSize(own_buffer, COORD{columns, rows})) {
    ::SetConsoleWindowInfo(own_buffer, TRUE, &window);
    ::SetConsoleScreenBufferSize(own_buffer, COORD{columns, rows});
  }
  ::SetConsoleWindowInfo(own_buffer, TRUE, &window);
  CONSOLE_SCREEN_BUFFER_INFO now{};
  if (!::GetConsoleScreenBufferInfo(own_buffer, &now)) return columns;
  return std::min(now.dwSize.X, static_cast<SHORT>(now.srWindow.Right + 1));
}

void write_text(const std::wstring& text) {
  DWORD written = 0;
  ::WriteConsoleW(original_output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// One row in the console's own colours: the screen's colours behind the text
// alone would leave bars of uneven length on a light console.
void print_row(const bios::TextScreen& screen, int row) {
  const int end = bios::text_width(screen, row);
  std::wstring text;
  for (int col = 0; col < end; ++col)
    text += static_cast<wchar_t>(cp437::glyph(screen.cells[row][col].ch));
  text += L"\r\n";
  write_text(text);
}

// The console's window as it is now; a resize shows here at the next refresh
// or key wait.
void follow_window_size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(own_buffer, &info)) return;
  const int columns = std::min<int>(info.dwSize.X, info.srWindow.Right + 1);
  presenter->resize(window_height(info), columns);
}

// The program's screen buffer goes away with its contents; the rows down to
// the cursor are written again on the console's own buffer, so the last
// words of the program stay readable above the prompt.
void print_last_screen(const bios::TextScreen& screen) {
  const bios::RowSpan rows = bios::rows_left_at_exit(screen);
  for (int row = rows.first; row <= rows.last; ++row) print_row(screen, row);
}

}  // namespace

bool start() {
  if (own_buffer != INVALID_HANDLE_VALUE) return true;
  original_output = reinterpret_cast<HANDLE>(::_get_osfhandle(1));
  if (original_output == INVALID_HANDLE_VALUE || original_output == nullptr ||
      !::GetConsoleScreenBufferInfo(original_output, &original_info))
    return false;
  CONSOLE_CURSOR_INFO cursor{};
  const DWORD cursor_size =
      ::GetConsoleCursorInfo(original_output, &cursor) ? cursor.dwSize : DEFAULT_CURSOR_SIZE;
  own_buffer =
      ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (own_buffer == INVALID_HANDLE_VALUE) return false;
  const SHORT columns = size_own_buffer(original_info);
  if (!::SetConsoleActiveScreenBuffer(own_buffer)) {
    ::CloseHandle(own_buffer);
    own_buffer = INVALID_HANDLE_VALUE;
    return false;
  }
  window_rows = window_height(original_info);
  screen_buffer.emplace(own_buffer, cursor_size);
  presenter.emplace(*screen_buffer, window_rows, columns);
  return true;
}

int console_rows() {
  return window_rows;
}

bool active() {
  return own_buffer != INVALID_HANDLE_VALUE;
}

void show() {
  if (!presenter) return;
  follow_window_size();
  presenter->show(bios::screen());
}

bool too_small() {
  return presenter && presenter->too_small();
}

void show_in_own_colours() {
  if (presenter) presenter->show_in_own_colours(original_info.wAttributes);
}

void invalidate() {
  if (presenter) presenter->invalidate();
}

void stop() {
  if (!active()) return;
  // The program's buffer goes away at once: the last rows are written on the
  // console's own buffer below, so nothing is painted on it first.
  ::SetConsoleActiveScreenBuffer(original_output);
  presenter.reset();
  screen_buffer.reset();
  ::CloseHandle(own_buffer);
  own_buffer = INVALID_HANDLE_VALUE;
  print_last_screen(bios::screen());
}

}  // namespace console_view
