// The printf-style formatter of KEL.STR's texts with its arguments. The input
// gives the length limit, up to four arguments (numbers or texts) and the
// format text. Whatever the format asks for, nothing is read that was not
// passed and the limit holds; a format whose every conversion is well formed
// and gets an argument of its kind comes out as the C library prints it.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "resources/text_format.h"

using resources::format_text;
using resources::FormatArg;

namespace {

constexpr std::size_t MAX_ARGUMENTS = 4;
constexpr int MAX_PLAIN_FIELD = 999;

struct Argument {
  bool is_text = false;
  long long number = 0;
  std::string text;
};

Argument read_argument(fuzz::InputParts& parts) {
  Argument arg;
  arg.is_text = (parts.byte() & 1) != 0;
  if (arg.is_text) {
    const std::string_view text = parts.next();
    arg.text = std::string(text.substr(0, text.find('\0')));
  } else {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(parts.byte()) << (8 * i);
    arg.number = static_cast<long long>(value);
  }
  return arg;
}

FormatArg to_format_arg(const Argument& arg) {
  if (arg.is_text) return FormatArg(arg.text.c_str());
  return FormatArg(static_cast<long>(arg.number));
}

std::string format_with(const char* format, const std::vector<Argument>& args,
                        std::size_t max_length) {
  std::vector<FormatArg> a;
  for (const Argument& arg : args) a.push_back(to_format_arg(arg));
  switch (a.size()) {
    case 0:
      return format_text(format, {}, max_length);
    case 1:
      return format_text(format, {a[0]}, max_length);
    case 2:
      return format_text(format, {a[0], a[1]}, max_length);
    case 3:
      return format_text(format, {a[0], a[1], a[2]}, max_length);
    default:
      return format_text(format, {a[0], a[1], a[2], a[3]}, max_length);
  }
}

// The C library's output for one conversion `conversion` (its '*' fields already
// written out as numbers), with the argument converted to the type that the
// length modifier names.
std::string printed(const std::string& conversion, char type, int length, const Argument& arg) {
  char buffer[2048];
  int n = 0;
  const long long v = arg.number;
  const bool is_signed = type == 'd' || type == 'i';
  if (type == 's') {
    n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), arg.text.c_str());
  } else if (type == 'c' || length <= 0) {
    n = is_signed
            ? std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<int>(v))
            : std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<unsigned>(v));
  } else if (length == 1) {
    n = is_signed ? std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<long>(v))
                  : std::snprintf(buffer, sizeof buffer, conversion.c_str(),
                                  static_cast<unsigned long>(v));
  } else {
    n = is_signed ? std::snprintf(buffer, sizeof buffer, conversion.c_str(), v)
                  : std::snprintf(buffer, sizeof buffer, conversion.c_str(),
                                  static_cast<unsigned long long>(v));
  }
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

// Reads a width or precision: digits, or '*' taking a number argument that
// is written into the conversion. False when it is nothing the C library and the
// formatter agree on.
bool copy_field(const char*& p, std::string& conversion, const std::vector<Argument>& args,
                std::size_t& next, bool precision) {
  if (*p == '*') {
    ++p;
    if (next >= args.size() || args[next].is_text) return false;
    const long long value = args[next++].number;
    if (value < -MAX_PLAIN_FIELD || value > MAX_PLAIN_FIELD) return false;
    if (precision && value < 0) return false;
    conversion += std::to_string(value);
    return true;
  }
  int value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    if (value > MAX_PLAIN_FIELD) return false;
    conversion += *p++;
  }
  return true;
}

// Parses the conversion at p (after its '%') and appends the C library's
// output for it; false when the conversion is one to leave unchecked.
bool expect_conversion(const char*& p, std::string& expected, const std::vector<Argument>& args,
                       std::size_t& next) {
  std::string conversion = "%";
  std::string flags;
  while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) flags += *p++;
  conversion += flags;
  if (!copy_field(p, conversion, args, next, false)) return false;
  if (*p == '.') {
    conversion += *p++;
    if (!copy_field(p, conversion, args, next, true)) return false;
  }
  int length = 0;
  if (*p == 'h' || *p == 'l') {
    const char modifier = *p;
    conversion += *p++;
    length = modifier == 'h' ? -1 : 1;
    if (*p == modifier) {
      conversion += *p++;
      length *= 2;
    }
  }
  const char type = *p;
  if (type == '\0' || std::strchr("diuxXocs", type) == nullptr) return false;
  conversion += *p++;
  const bool takes_text = type == 's';
  // Combinations the C language leaves undefined or reads as wide characters.
  if ((type == 'c' || type == 's') &&
      (length != 0 || flags.find_first_of("0#") != std::string::npos))
    return false;
  if ((type == 'd' || type == 'i' || type == 'u') && flags.find('#') != std::string::npos)
    return false;
  if (next >= args.size() || args[next].is_text != takes_text) return false;
  expected += printed(conversion, type, length, args[next++]);
  return true;
}

// The C library's output for the whole format, or false when some part of it
// is left unchecked.
bool expected_output(const char* format, const std::vector<Argument>& args, std::string& expected) {
  std::size_t next = 0;
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      expected += *p++;
    } else if (p[1] == '%') {
      expected += '%';
      p += 2;
    } else {
      ++p;
      if (!expect_conversion(p, expected, args, next)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::InputParts parts(data, size);
  const std::size_t max_length = parts.byte();
  const std::size_t count = parts.byte() % (MAX_ARGUMENTS + 1);
  std::vector<Argument> args;
  for (std::size_t i = 0; i < count; ++i) args.push_back(read_argument(parts));
  const std::string_view rest = parts.rest();
  const std::string format(rest.substr(0, rest.find('\0')));

  const std::string result = format_with(format.c_str(), args, max_length);
  fuzz::check(result.size() <= max_length, "the result keeps to its length limit");
  fuzz::check(format_with(nullptr, args, max_length).empty(), "no format gives the empty text");

  std::string expected;
  if (expected_output(format.c_str(), args, expected)) {
    fuzz::check(result == expected.substr(0, max_length),
                "a well-formed format prints as the C library prints it");
  }
  return 0;
}
