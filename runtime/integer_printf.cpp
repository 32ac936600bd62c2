/*
 * Walks a printf format once, reads the flags, width, precision and length of each conversion,
 * takes the argument and writes the text through a sink. The sink stores characters while the
 * buffer has room and keeps counting after that, so the result is the full length even when the
 * output is cut. Numbers are split into sign and magnitude, turned into digits and laid out by the
 * same padding routine that texts and single characters use. No state outlives a call and nothing
 * is allocated.
 */
#include "vask/runtime/integer_printf.h"

#include <cstdint>

namespace vask::runtime {
namespace {

// Puts characters into the caller's buffer as far as it goes and counts them all.
struct Sink {
  char* out;
  std::size_t size;
  std::size_t length = 0;

  void Put(char c) {
    // Keeps one byte free for the NUL. The sum stands on the left because size - 1 would wrap
    // around for a size of 0.
    if (length + 1 < size) out[length] = c;
    ++length;
  }
  void Repeat(char c, int count) {
    for (; count > 0; --count) Put(c);
  }
};

struct Spec {
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  int precision = -1;  // none
};

// Writes `body` (`bodyLength` characters) after `prefix` (a sign or 0x), with `zeros` leading zeros,
// padded to the field width.
void PutField(Sink& sink, const Spec& spec, const char* prefix, const char* body, int bodyLength, int zeros) {
  int prefixLength = 0;
  while (prefix[prefixLength]) ++prefixLength;
  // Negative when the field is already wider than asked; Repeat then writes nothing, so a width
  // never cuts text.
  int pad = spec.width - prefixLength - zeros - bodyLength;
  if (!spec.left) sink.Repeat(' ', pad);
  for (int i = 0; i < prefixLength; ++i) sink.Put(prefix[i]);
  sink.Repeat('0', zeros);
  for (int i = 0; i < bodyLength; ++i) sink.Put(body[i]);
  if (spec.left) sink.Repeat(' ', pad);
}

void PutInteger(Sink& sink, Spec spec, char conversion, std::uintmax_t magnitude, bool negative) {
  const unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X' || conversion == 'p') ? 16 : 10;
  const char* digitSet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  // Enough for 64 bits in octal, which take 22 digits. They are filled in from the end, since
  // division yields the lowest digit first.
  char digits[24];
  int count = 0;
  for (std::uintmax_t v = magnitude; v != 0; v /= base) digits[sizeof digits - 1 - count++] = digitSet[v % base];
  // The loop gives no digit for zero. Without a precision one is added here; with one, the
  // precision's zeros stand alone, so %.0d of 0 prints nothing and %.3d prints 000.
  if (spec.precision < 0 && magnitude == 0) digits[sizeof digits - 1 - count++] = '0';

  const bool isSigned = conversion == 'd' || conversion == 'i';
  const char* prefix = "";
  if (isSigned) prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
  if ((spec.alternate && magnitude != 0 && conversion == 'x') || conversion == 'p') prefix = "0x";
  if (spec.alternate && magnitude != 0 && conversion == 'X') prefix = "0X";

  int zeros = spec.precision > count ? spec.precision - count : 0;
  // The alternate octal form starts with a zero, which the precision's zeros may already give.
  if (spec.alternate && conversion == 'o' && zeros == 0 && (count == 0 || digits[sizeof digits - count] != '0')) zeros = 1;
  // Zero padding goes between prefix and digits, so it is counted as leading zeros: %05d of -42
  // has prefix 1 and count 2, fill is 2, and the result is -0042. A precision or left alignment
  // turns it off.
  if (spec.zero && !spec.left && spec.precision < 0) {
    int prefixLength = prefix[0] ? (prefix[1] ? 2 : 1) : 0;
    int fill = spec.width - prefixLength - count;
    if (fill > zeros) zeros = fill;
  }
  PutField(sink, spec, prefix, digits + sizeof digits - count, count, zeros);
}

int ReadNumber(const char*& p) {
  int n = 0;
  while (*p >= '0' && *p <= '9') {
    // Stops growing at six digits so that n cannot overflow, but the remaining digits are still
    // consumed.
    if (n < 100000) n = n * 10 + (*p - '0');
    ++p;
  }
  return n;
}

}  // namespace

int FormatIntegers(char* out, std::size_t size, const char* format, va_list args) noexcept {
  Sink sink{out, size};
  va_list ap;
  // Arguments are taken from a copy, which leaves the caller's list where it was.
  va_copy(ap, args);
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      sink.Put(*p);
      continue;
    }
    // Kept so that a conversion not handled below can be copied from its percent sign.
    const char* start = p++;
    Spec spec;
    for (;; ++p) {
      if (*p == '-') spec.left = true;
      else if (*p == '+') spec.plus = true;
      else if (*p == ' ') spec.space = true;
      else if (*p == '#') spec.alternate = true;
      else if (*p == '0') spec.zero = true;
      else break;
    }
    if (*p == '*') {
      spec.width = va_arg(ap, int);
      // A negative width argument means left alignment: -5 pads on the right to 5. INT32_MIN has
      // no positive counterpart in an int and counts as 0.
      if (spec.width < 0) {
        spec.left = true;
        spec.width = spec.width == INT32_MIN ? 0 : -spec.width;
      }
      ++p;
    } else {
      spec.width = ReadNumber(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        spec.precision = va_arg(ap, int);
        if (spec.precision < 0) spec.precision = -1;
        ++p;
      } else {
        // A point without digits reads as 0, which differs from no precision at all.
        spec.precision = ReadNumber(p);
      }
    }
    // Length: 0 int, 1 long, 2 long long, 3 intmax_t, 4 size_t, 5 ptrdiff_t; char and short widths
    // narrow after the int is read.
    int length = 0, narrow = 0;
    if (*p == 'h') {
      narrow = (p[1] == 'h') ? 1 : 2;
      p += narrow == 1 ? 2 : 1;
    } else if (*p == 'l') {
      length = p[1] == 'l' ? 2 : 1;
      p += length;
    } else if (*p == 'j') {
      length = 3, ++p;
    } else if (*p == 'z') {
      length = 4, ++p;
    } else if (*p == 't') {
      length = 5, ++p;
    }
    const char conversion = *p;
    switch (conversion) {
      case 'd':
      case 'i': {
        std::intmax_t v = length == 0 ? va_arg(ap, int)
                          : length == 1 ? va_arg(ap, long)
                          : length == 2 ? va_arg(ap, long long)
                          : length == 3 ? va_arg(ap, std::intmax_t)
                          : length == 4 ? static_cast<std::intmax_t>(static_cast<std::ptrdiff_t>(va_arg(ap, std::size_t)))
                                        : va_arg(ap, std::ptrdiff_t);
        if (narrow == 1) v = static_cast<signed char>(v);
        if (narrow == 2) v = static_cast<short>(v);
        // Negated as unsigned, because the smallest intmax_t has no positive counterpart and
        // negating it signed would overflow.
        std::uintmax_t magnitude = v < 0 ? 0 - static_cast<std::uintmax_t>(v) : static_cast<std::uintmax_t>(v);
        PutInteger(sink, spec, conversion, magnitude, v < 0);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        std::uintmax_t v = length == 0 ? va_arg(ap, unsigned)
                           : length == 1 ? va_arg(ap, unsigned long)
                           : length == 2 ? va_arg(ap, unsigned long long)
                           : length == 3 ? va_arg(ap, std::uintmax_t)
                           : length == 4 ? va_arg(ap, std::size_t)
                                         : static_cast<std::uintmax_t>(va_arg(ap, std::ptrdiff_t));
        if (narrow == 1) v = static_cast<unsigned char>(v);
        if (narrow == 2) v = static_cast<unsigned short>(v);
        PutInteger(sink, spec, conversion, v, false);
        break;
      }
      case 'p': {
        auto v = reinterpret_cast<std::uintptr_t>(va_arg(ap, void*));
        spec.alternate = false;
        PutInteger(sink, spec, 'p', v, false);
        break;
      }
      case 'c': {
        char c = static_cast<char>(va_arg(ap, int));
        PutField(sink, spec, "", &c, 1, 0);
        break;
      }
      case 's': {
        const char* s = va_arg(ap, const char*);
        if (!s) s = "(null)";
        // The precision is tested before the character is read, so a text without a NUL is fine
        // when the precision bounds it.
        int n = 0;
        while ((spec.precision < 0 || n < spec.precision) && s[n]) ++n;
        PutField(sink, spec, "", s, n, 0);
        break;
      }
      case '%':
        sink.Put('%');
        break;
      default:
        // Not formatted here (floating point, %n) or cut short by the end of the format: copied
        // as it stands.
        for (const char* q = start; q <= p && *q; ++q) sink.Put(*q);
        // Steps back from the final NUL, since the outer loop's increment would otherwise move
        // past the end of the format.
        if (!*p) --p;
        break;
    }
  }
  va_end(ap);
  // With size 4 and the text abcdef, abc is stored, the NUL goes to index 3 and 6 is returned; a
  // result of size or more tells the caller that text was cut.
  if (size != 0) out[sink.length < size ? sink.length : size - 1] = '\0';
  return static_cast<int>(sink.length);
}

}  // namespace vask::runtime
