#pragma once
// kelstr's makers of kel's resource files (KEL.STR, MENUS.KEL, HELP.KEL) from
// their readable sources, and the reader of a KEL.STR back into its source.
// Faults in a source are reported on standard error with its name and line.

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace kelstr {

// Where in a source a fault lies, for its report.
struct Source {
  std::string name;
  int line = 0;
};

struct StringOptions {
  int record_length = 0;  // 0: fitted to the longest text
  int key = 0;            // 0: plain
};

// The bytes that `text` stands for from text[at], its escapes and UTF-8
// characters turned into bytes, up to an unescaped `stop` character (none:
// to the end); `at` ends on the stop character or the end.
std::optional<std::string> unescape(const Source& where, const std::string& text, std::size_t& at,
                                    char stop);

// The texts of a source of KEL.STR by number; nothing at its first fault.
std::optional<std::map<int, std::string>> texts_from_source(const std::string& name,
                                                            const std::string& content);
// A screen file's bytes from its source; nothing at its first fault.
std::optional<std::string> screen_file_from_source(const std::string& name,
                                                   const std::string& content);

// The command line's work; each returns the exit status.
bool parse_string_options(int argc, char** argv, StringOptions& options);
int make_string_file(const std::string& source, const std::string& output,
                     const StringOptions& options);
int make_screen_file(const std::string& source, const std::string& output);
int decompile_string_file(const std::string& input, const char* output);

}  // namespace kelstr
