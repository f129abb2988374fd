#pragma once
// A type-safe formatter for the printf-style texts of KEL.STR. The texts come
// from a file, so a conversion whose argument is missing or of another kind,
// and %n, come out as literal text; nothing is read that was not passed.
// Accepted: d i u x X o c s and %%, with flags, width, precision and the
// length modifiers h and l.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace resources {

class FormatArg {
 public:
  enum class Kind { integer, text };
  FormatArg(int value) : kind_(Kind::integer), integer_(value) {}
  FormatArg(unsigned value) : kind_(Kind::integer), integer_(value) {}
  FormatArg(long value) : kind_(Kind::integer), integer_(value) {}
  FormatArg(const char* value) : kind_(Kind::text), text_(value ? value : "") {}

  Kind kind() const { return kind_; }
  long long integer() const { return integer_; }
  const char* text() const { return text_; }

 private:
  Kind kind_;
  long long integer_ = 0;
  const char* text_ = "";
};

// The formatted text, cut to at most max_length characters.
std::string format_text(const char* format, std::initializer_list<FormatArg> args,
                        std::size_t max_length = 255);
// The same with `count` arguments from `args`.
std::string format_text(const char* format, const FormatArg* args, std::size_t count,
                        std::size_t max_length);

}  // namespace resources
