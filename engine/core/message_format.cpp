#include "message_format.h"

#include <cstdint>
#include <cstring>

namespace vask::engine {
namespace {

void AppendUnsigned(std::string& out, unsigned long long v, unsigned base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char tmp[32];
  int n = 0;
  do {
    tmp[n++] = digits[v % base];
    v /= base;
  } while (v != 0);
  while (n > 0) out += tmp[--n];
}

void AppendSigned(std::string& out, long v) {
  if (v < 0) {
    out += '-';
    // Negate in unsigned arithmetic so that the most negative value is safe.
    AppendUnsigned(out, 0ull - static_cast<unsigned long long>(v), 10, false);
  } else {
    AppendUnsigned(out, static_cast<unsigned long long>(v), 10, false);
  }
}

// The engine is a 32-bit program: unsigned and hexadecimal forms show the 32-bit pattern.
unsigned long long Bits32(long v) { return static_cast<std::uint32_t>(v); }

void AppendArg(std::string& out, char conversion, const MessageArg& arg) {
  if (arg.kind == MessageArg::Kind::Text) {
    const char* t = arg.text ? arg.text : "";
    if (conversion == 'c') {
      if (*t) out += *t;
    } else {
      out += t;
    }
    return;
  }
  switch (conversion) {
    case 'c':
      out += static_cast<char>(arg.number);
      break;
    case 'u':
      AppendUnsigned(out, Bits32(arg.number), 10, false);
      break;
    case 'x':
      AppendUnsigned(out, Bits32(arg.number), 16, false);
      break;
    case 'X':
      AppendUnsigned(out, Bits32(arg.number), 16, true);
      break;
    default:  // s, d, i
      AppendSigned(out, arg.number);
      break;
  }
}

bool IsConversion(char c) { return c && std::strchr("scdiuxX", c) != nullptr; }

}  // namespace

std::string FormatMessageArgs(const char* format, std::initializer_list<MessageArg> args) {
  std::string out;
  if (!format) return out;
  auto next = args.begin();
  const char* p = format;
  while (*p && out.size() < kMessageTextLimit) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    const char* q = p + 1;
    if (*q == 'l' || *q == 'h') ++q;
    if (next != args.end() && IsConversion(*q)) {
      AppendArg(out, *q, *next++);
      p = q + 1;
      continue;
    }
    out += *p++;  // a literal '%'; what follows is copied as plain text
  }
  if (out.size() > kMessageTextLimit) out.resize(kMessageTextLimit);
  return out;
}

std::string FormatMessageText(const char* format, const char* text) {
  return FormatMessageArgs(format, {MessageArg::Text(text)});
}

std::string FormatMessageNumber(const char* format, long n) {
  return FormatMessageArgs(format, {MessageArg::Number(n)});
}

void CopyCut(char* out, std::size_t size, const std::string& text) {
  if (size == 0) return;
  std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace vask::engine
