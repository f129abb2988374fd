// printf-style formatting of the texts of KEL.STR, driven only by the
// arguments the caller passed.
#include "resources/text_format.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace resources {

namespace {

// Beyond any line of an 80-column screen; bounds the work a hostile width does.
constexpr int MAX_FIELD = 1000;

// Collects the result and holds it to limit_ characters. Each append clamps its count to the room
// left, so the text never outgrows the limit and the subtraction limit_ - text_.size() cannot wrap
// around. Text that does not fit is dropped silently.
class Output {
 public:
  explicit Output(std::size_t limit) : limit_(limit) {}
  bool full() const { return text_.size() >= limit_; }
  void append(const char* data, std::size_t count) {
    text_.append(data, std::min(count, limit_ - text_.size()));
  }
  void append(char c, std::size_t count = 1) {
    text_.append(std::min(count, limit_ - text_.size()), c);
  }
  // Moves the text out, so it is called last, when nothing more will be appended.
  std::string take() { return std::move(text_); }

 private:
  std::size_t limit_;
  std::string text_;
};

struct Conversion {
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  // -1 means no precision was given. That differs from 0, which prints no digits for a zero value.
  int precision = -1;
  int length = 0;  // -2 hh, -1 h, 0 none, 1 l, 2 ll
  char type = 0;
};

// Hands out the caller's arguments in order, each once. Stars and conversions draw from the same
// sequence, so "%*d" uses up two of them, the width first.
class Arguments {
 public:
  Arguments(const FormatArg* args, std::size_t count) : args_(args), count_(count) {}
  // The next argument, or nothing when all have been used.
  const FormatArg* next() { return next_ < count_ ? &args_[next_++] : nullptr; }

 private:
  const FormatArg* args_;
  std::size_t count_;
  std::size_t next_ = 0;
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Clamping at every digit keeps the product at 10009 or less, so a long run of digits cannot
// overflow: 999999999 goes 9, 99, 999, then stays at 1000. Without any digit the result is 0,
// which makes "%.d" a precision of 0.
int read_number(const char*& p) {
  int value = 0;
  while (is_digit(*p)) {
    value = std::min(MAX_FIELD, value * 10 + (*p - '0'));
    ++p;
  }
  return value;
}

// Flags may come in any order and may repeat. A leading 0 is taken here, so "%05d" sets zero and
// leaves 5 for the width.
void read_flags(const char*& p, Conversion& c) {
  for (;; ++p) {
    switch (*p) {
      case '-':
        c.left = true;
        break;
      case '+':
        c.plus = true;
        break;
      case ' ':
        c.space = true;
        break;
      case '#':
        c.alternate = true;
        break;
      case '0':
        c.zero = true;
        break;
      default:
        return;
    }
  }
}

// A '*' takes an integer argument; false when there is none to take.
bool read_star(const char*& p, Arguments& args, int& value) {
  // Steps over the star before the argument is checked, so that on failure the star belongs to the
  // text copied out literally.
  ++p;
  const FormatArg* arg = args.next();
  if (arg == nullptr || arg->kind() != FormatArg::Kind::integer) return false;
  const long long v = arg->integer();
  value = static_cast<int>(std::max<long long>(-MAX_FIELD, std::min<long long>(MAX_FIELD, v)));
  return true;
}

bool read_width(const char*& p, Arguments& args, Conversion& c) {
  if (*p != '*') {
    c.width = read_number(p);
    return true;
  }
  if (!read_star(p, args, c.width)) return false;
  // A negative width from a star means left alignment, as in printf: -5 becomes left with width 5.
  // Afterwards the width is never negative, which put_field needs for its cast.
  if (c.width < 0) {
    c.left = true;
    c.width = -c.width;
  }
  return true;
}

bool read_precision(const char*& p, Arguments& args, Conversion& c) {
  if (*p != '.') return true;
  ++p;
  if (*p != '*') {
    c.precision = read_number(p);
    return true;
  }
  if (!read_star(p, args, c.precision)) return false;
  // A negative precision from a star counts as none given.
  if (c.precision < 0) c.precision = -1;
  return true;
}

void read_length(const char*& p, Conversion& c) {
  const char modifier = *p;
  if (modifier != 'h' && modifier != 'l') return;
  const int step = modifier == 'h' ? -1 : 1;
  c.length = step;
  ++p;
  if (*p == modifier) {
    c.length = 2 * step;
    ++p;
  }
}

// Parses one conversion after its '%'; false when the text there is no
// conversion that can take the arguments at hand.
bool parse_conversion(const char*& p, Arguments& args, Conversion& c) {
  read_flags(p, c);
  if (!read_width(p, args, c) || !read_precision(p, args, c)) return false;
  read_length(p, c);
  // The end of the text must be caught before p moves on, or the caller's loop would run past the
  // terminator. strchr would also accept '\0', since it finds the terminator of its own list.
  if (*p == '\0') return false;
  c.type = *p++;
  return std::strchr("diuxXocs", c.type) != nullptr;
}

// Narrows the value to the size the length modifier names, then splits off the sign: 70000 with
// %hd gives 4464, and -1 with %hu gives 65535. The unsigned types never set negative.
unsigned long long magnitude_of(const Conversion& c, long long value, bool& negative) {
  negative = false;
  if (c.type == 'd' || c.type == 'i') {
    long long v = value;
    if (c.length == -2) v = static_cast<signed char>(value);
    if (c.length == -1) v = static_cast<short>(value);
    if (c.length == 0) v = static_cast<int>(value);
    if (c.length == 1) v = static_cast<long>(value);
    negative = v < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart does not fit the signed type.
    return negative ? 0ULL - static_cast<unsigned long long>(v)
                    : static_cast<unsigned long long>(v);
  }
  const auto u = static_cast<unsigned long long>(value);
  if (c.length == -2) return static_cast<unsigned char>(u);
  if (c.length == -1) return static_cast<unsigned short>(u);
  if (c.length == 0) return static_cast<unsigned int>(u);
  if (c.length == 1) return static_cast<unsigned long>(u);
  return u;
}

// The digits of a value, none for 0 (a precision of 0 prints nothing for it).
std::string digits_of(unsigned long long value, char type) {
  const unsigned base = type == 'o' ? 8U : (type == 'x' || type == 'X') ? 16U : 10U;
  const char* symbols = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  // Filled from the end backwards, since the lowest digit comes out first. The longest case, 64
  // bits in octal, takes 22 characters.
  char digits[24];
  std::size_t start = sizeof digits;
  while (value != 0) {
    digits[--start] = symbols[value % base];
    value /= base;
  }
  return std::string(digits + start, sizeof digits - start);
}

// Plus and space apply to signed conversions only, and plus wins over space. Zero gets no 0x; the
// mark for octal is a digit, added in put_integer.
std::string prefix_of(const Conversion& c, bool negative, unsigned long long value) {
  if (c.type == 'd' || c.type == 'i') {
    if (negative) return "-";
    if (c.plus) return "+";
    if (c.space) return " ";
    return {};
  }
  if (c.alternate && value != 0 && c.type == 'x') return "0x";
  if (c.alternate && value != 0 && c.type == 'X') return "0X";
  return {};
}

// Writes blanks, prefix, zeros and body in that order, with the blanks last when left is set.
// "%8.3d" of -7 has a prefix of 1, 2 zeros and 1 digit, so 4 blanks come first: "    -007".
void put_field(Output& out, const Conversion& c, const std::string& prefix, std::size_t zeros,
               const char* body, std::size_t body_length) {
  const std::size_t content = prefix.size() + zeros + body_length;
  const std::size_t width = static_cast<std::size_t>(c.width);
  const std::size_t pad = width > content ? width - content : 0;
  if (!c.left) out.append(' ', pad);
  out.append(prefix.data(), prefix.size());
  out.append('0', zeros);
  out.append(body, body_length);
  if (c.left) out.append(' ', pad);
}

void put_integer(Output& out, const Conversion& c, long long value) {
  bool negative = false;
  const unsigned long long magnitude = magnitude_of(c, value, negative);
  std::string digits = digits_of(magnitude, c.type);
  const bool octal_mark = c.type == 'o' && c.alternate && (digits.empty() || digits[0] != '0');
  // One '0' serves both cases, so "%#o" of 0 prints "0" and not "00". Being part of the digits, it
  // also counts towards the precision.
  if ((digits.empty() && c.precision != 0) || octal_mark) digits.insert(0, 1, '0');
  const std::string prefix = prefix_of(c, negative, magnitude);
  std::size_t zeros = 0;
  if (c.precision >= 0 && static_cast<std::size_t>(c.precision) > digits.size()) {
    zeros = static_cast<std::size_t>(c.precision) - digits.size();
  } else if (c.zero && !c.left && c.precision < 0) {
    const std::size_t used = prefix.size() + digits.size();
    const auto width = static_cast<std::size_t>(c.width);
    zeros = width > used ? width - used : 0;
  }
  put_field(out, c, prefix, zeros, digits.data(), digits.size());
}

void put_text(Output& out, const Conversion& c, const char* text) {
  const std::size_t limit =
      c.precision >= 0 ? static_cast<std::size_t>(c.precision) : static_cast<std::size_t>(-1);
  // strnlen looks no further than the precision, so "%.2s" of "abc" measures 2 characters.
  put_field(out, c, {}, 0, text, strnlen(text, limit));
}

// Returns false before anything is written, which lets the caller put the literal text in its
// place. A null arg stands for a failed parse as well as for used-up arguments.
bool put_conversion(Output& out, const Conversion& c, const FormatArg* arg) {
  if (arg == nullptr) return false;
  const bool wants_text = c.type == 's';
  if (wants_text != (arg->kind() == FormatArg::Kind::text)) return false;
  if (wants_text) {
    put_text(out, c, arg->text());
  } else if (c.type == 'c') {
    const char ch = static_cast<char>(static_cast<unsigned char>(arg->integer()));
    put_field(out, c, {}, 0, &ch, 1);
  } else {
    put_integer(out, c, arg->integer());
  }
  return true;
}

// Handles the conversion at *p (a '%'), moving p past it.
void format_conversion(Output& out, const char*& p, Arguments& args) {
  const char* start = p++;
  if (*p == '%') {
    out.append('%');
    ++p;
    return;
  }
  Conversion c;
  const bool parsed = parse_conversion(p, args, c);
  // %n and unknown letters take no argument; the known ones take theirs even
  // when it is of another kind, so later conversions keep their places.
  const FormatArg* arg = parsed ? args.next() : nullptr;
  // p stands behind whatever was parsed, so the refused piece is copied as it was and the main
  // loop goes on after it. For "%*d" without arguments that piece is "%*", and the d follows as
  // ordinary text.
  if (!put_conversion(out, c, arg)) out.append(start, static_cast<std::size_t>(p - start));
}

}  // namespace

std::string format_text(const char* format, std::initializer_list<FormatArg> args,
                        std::size_t max_length) {
  return format_text(format, args.begin(), args.size(), max_length);
}

std::string format_text(const char* format, const FormatArg* args, std::size_t count,
                        std::size_t max_length) {
  Output out(max_length);
  if (format == nullptr) return out.take();
  // A null args counts as no arguments, whatever count says.
  Arguments arguments(args, args == nullptr ? 0 : count);
  const char* p = format;
  // Each pass moves p by at least one character. Once the output is full the rest of the format is
  // not parsed, and a max_length of 0 gives the empty text.
  while (*p != '\0' && !out.full()) {
    if (*p == '%') {
      format_conversion(out, p, arguments);
    } else {
      out.append(*p++);
    }
  }
  return out.take();
}

}  // namespace resources
