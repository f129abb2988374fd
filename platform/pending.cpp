// Placeholders until the platform layer lands; the file goes away then.
#include <cstdlib>
#include "platform/display.h"
#include "platform/dos_file.h"
#include "platform/keyboard.h"
#include "platform/signals.h"
#include "platform/video_bios.h"
namespace dos {
// The path comes back unchanged, so callers get a value for any input.
std::optional<std::string> resolve_path(std::string_view p, bool) { return std::string(p); }
File::~File() {}
File::File(File&&) noexcept {}
File& File::operator=(File&&) noexcept { return *this; }
// No file opens here: open reports false, and the calls for its data, position and length report
// -1.
bool File::open(std::string_view, OpenMode) { return false; }
void File::close() {}
long File::read(void*, std::size_t) { return -1; }
long File::write(const void*, std::size_t) { return -1; }
long File::seek(long, Origin) { return -1; }
long File::tell() { return -1; }
long File::length() { return -1; }
bool File::truncate(long) { return false; }
bool remove_file(std::string_view) { return false; }
bool file_exists(std::string_view) { return false; }
void set_write_hook(WriteHook) {}
void install_signal_exit() {}
void check_signal_exit() {}
int signal_wakeup_fd() { return -1; }
}  // namespace dos
namespace bios {
void video_interrupt(VideoRegs&) {}
int text_rows() { return 25; }
// One static object, built at the first call, so what a caller writes to the screen is still there
// at the next call.
TextScreen& screen() { static TextScreen s; return s; }
void reset_screen(int) {}
}  // namespace bios
namespace display {
void start() {}
void start_memory(int) {}
void stop() {}
// The mode stays the same whether start or start_memory was called.
Mode mode() { return Mode::memory; }
void note_char(uint8_t) {}
void note_screen_changed() {}
void before_key_wait() {}
void console_write(std::string_view) {}
std::string take_console_output() { return {}; }
std::string take_transcript() { return {}; }
}  // namespace display
namespace keyboard {
bool key_waiting() { return false; }
int read_byte() { return -1; }
// Declared [[noreturn]], so it must end the process; returning from it would be undefined
// behaviour.
void input_ended() { std::exit(1); }
// The keys are dropped, so read_byte gives -1 even after a script.
void script(std::string_view, bool) {}
std::size_t script_remaining() { return 0; }
}  // namespace keyboard
