// Filling the engine's message formats.
//
// Several messages of the MessageTable are formats with one placeholder (a path, a program name, an
// error number). They come from the installation script, so they are untrusted text: a translator's
// stray "%" or a hostile "%s%n" must neither crash the engine nor read arguments that were never
// passed. The placeholders are therefore filled here, by hand, and never by a printf-family call:
//   - the first placeholders (%s, %c, %d, %i, %u, %x, %X, optionally with an l or h length) take the
//     arguments in order, whatever their kind (a number given to %s prints in decimal, a text given
//     to %d prints as it is);
//   - "%%" gives "%";
//   - every other "%" sequence, and placeholders beyond the arguments, stay literal.
// Results are cut to what the engine's 1,024-byte message buffers hold.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

namespace vask::engine {

// Longest text a 1,024-byte message buffer holds, without its NUL.
inline constexpr std::size_t kMessageTextLimit = 1023;

struct MessageArg {
  enum class Kind { Text, Number };
  Kind kind;
  const char* text;  // Kind::Text; null prints as nothing
  long number;       // Kind::Number

  static MessageArg Text(const char* t) { return {Kind::Text, t, 0}; }
  static MessageArg Number(long n) { return {Kind::Number, nullptr, n}; }
};

// Fills the placeholders of `format` with `args` in order. A null format gives "".
std::string FormatMessageArgs(const char* format, std::initializer_list<MessageArg> args);

// The common forms: one text (a path, a name) or one number.
std::string FormatMessageText(const char* format, const char* text);
std::string FormatMessageNumber(const char* format, long n);

// Copies `text` into a buffer of `size` bytes, cut to fit and always NUL-terminated (size > 0).
void CopyCut(char* out, std::size_t size, const std::string& text);

}  // namespace vask::engine
