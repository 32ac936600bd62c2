#include "script/conditions.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/ascii_text.h"
#include "vask/format/parameter_string.h"

namespace vask::engine {
namespace {

constexpr std::size_t kCompareChars = 255;
// A copy of up to 255 characters, one inserted '1' of a date, and the NUL.
constexpr std::size_t kCopyBytes = kCompareChars + 2;

int Sign(int v) { return (v > 0) - (v < 0); }

int ByteCompare(const char* a, const char* b) { return std::strcmp(a, b); }

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsPrintable(char c) { return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7E; }
bool IsPunctuation(char c) { return IsPrintable(c) && c != ' ' && !IsDigit(c) && !IsLetter(c); }

// The text cut to 255 characters; a date in MM/DD/YY order at its start becomes YY/MM/DD, with a
// '1' before years 00 to 59 so that they order after 60 to 99.
void PrepareCopy(const char* text, char (&copy)[kCopyBytes]) {
  std::size_t n = 0;
  while (n < kCompareChars && text[n] != 0) ++n;
  std::memcpy(copy, text, n);
  copy[n] = 0;
  if (n < 8 || std::memchr(copy, '/', n) == nullptr) return;
  char date[8];
  date[0] = copy[6];
  date[1] = copy[7];
  date[2] = copy[2];
  std::memcpy(date + 3, copy, 5);
  std::memcpy(copy, date, 8);
  if (copy[0] >= '0' && copy[0] <= '5') {
    std::memmove(copy + 1, copy, n + 1);
    copy[0] = '1';
  }
}

// A decimal number of any length: its sign and its digits as written.
struct Number {
  bool negative = false;
  std::string_view digits;
};

// Reads the number at `p` (white space, one sign, digits) and moves `p` past its digits; with no
// digit the number is 0 and `p` stays.
Number ReadNumber(const char*& p) {
  const char* q = p;
  while (IsSpace(*q)) ++q;
  Number n;
  if (*q == '+' || *q == '-') n.negative = *q++ == '-';
  const char* digits = q;
  while (IsDigit(*q)) ++q;
  if (q == digits) return {};
  n.digits = std::string_view(digits, static_cast<std::size_t>(q - digits));
  if (n.digits.find_first_not_of('0') == std::string_view::npos) n.negative = false;  // -0 is 0
  p = q;
  return n;
}

// Compares two digit strings as numbers. As fractions, the shorter one counts as followed by zeros
// (it is multiplied by 10 for each missing digit); otherwise as preceded by them.
int CompareMagnitudes(std::string_view a, std::string_view b, bool asFractions) {
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  auto digitAt = [&](std::string_view s, std::size_t i) {
    if (asFractions) return i < s.size() ? s[i] : '0';
    const std::size_t pad = n - s.size();
    return i < pad ? '0' : s[i - pad];
  };
  for (std::size_t i = 0; i < n; ++i) {
    const char x = digitAt(a, i);
    const char y = digitAt(b, i);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int CompareNumbers(const Number& a, const Number& b, bool asFractions) {
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  const int m = CompareMagnitudes(a.digits, b.digits, asFractions);
  return a.negative ? -m : m;
}

void SkipSeparators(const char*& p) {
  while (IsPunctuation(*p) || IsSpace(*p)) ++p;
}

// The length of `text` when it is 1 to 255 digits and nothing else, else 0.
std::size_t PlainDigits(const char* text) {
  std::size_t n = 0;
  while (n <= kCompareChars && IsDigit(text[n])) ++n;
  return text[n] == 0 && n <= kCompareChars ? n : 0;
}

// Two texts of digits alone (counters and their limits) are one field each, ordered as whole
// numbers: the order the field rule gives them, found without the copies and the field walk.
int ComparePlainNumbers(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
  while (aLength > 1 && *a == '0') ++a, --aLength;
  while (bLength > 1 && *b == '0') ++b, --bLength;
  if (aLength != bLength) return aLength < bLength ? -1 : 1;
  for (std::size_t i = 0; i < aLength; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

}  // namespace

const TextCompare& ByteTextCompare() {
  static const TextCompare bytes{ByteCompare, CompareNoCase};
  return bytes;
}

int CompareValues(const char* value, const char* operand, const TextCompare& text) {
  if (const std::size_t valueDigits = PlainDigits(value)) {
    if (const std::size_t operandDigits = PlainDigits(operand))
      return ComparePlainNumbers(value, valueDigits, operand, operandDigits);
  }
  char a[kCopyBytes];
  char b[kCopyBytes];
  PrepareCopy(value, a);
  PrepareCopy(operand, b);
  const char* p = a;
  const char* q = b;
  while (IsSpace(*p)) ++p;
  while (IsSpace(*q)) ++q;
  int r = 0;
  bool firstFieldDone = false;
  while (r == 0 && *p != 0 && *q != 0) {
    if (IsLetter(*p) || IsLetter(*q) || !IsPrintable(*p) || !IsPrintable(*q)) {
      r = Sign(text.compare(p, q));
      break;
    }
    const Number x = ReadNumber(p);
    const Number y = ReadNumber(q);
    SkipSeparators(p);
    SkipSeparators(q);
    // Digit counts that differ only matter for fractions; equal counts order alike either way.
    r = CompareNumbers(x, y, firstFieldDone);
    firstFieldDone = true;
  }
  if (r == 0) {
    if (*p != 0 && *q == 0) r = 1;
    if (*q != 0 && *p == 0) r = -1;
  }
  return r;
}

bool EvaluateCondition(int type, const char* value, const char* operand, const TextCompare& text) {
  switch (type) {
    case 0:
      return text.compare(value, operand) == 0;
    case 1:
      return text.compare(value, operand) != 0;
    case 2:
      return std::strstr(value, operand) != nullptr;
    case 3:
      return std::strstr(value, operand) == nullptr;
    case 4:
      return text.compareNoCase(value, operand) == 0;
    case 5:
      return text.compareNoCase(value, operand) != 0;
    case 6:
      return CompareValues(value, operand, text) > 0;
    case 7:
      return CompareValues(value, operand, text) >= 0;
    case 8:
      return CompareValues(value, operand, text) < 0;
    case 9:
      return CompareValues(value, operand, text) <= 0;
    case 10:
      return *operand != 0 && std::strpbrk(value, operand) != nullptr;
    case 11:
      return value[std::strspn(value, operand)] != 0;
    case 12:
      return static_cast<std::int64_t>(std::strlen(value)) == vask::format::NumericField(operand);
    default:
      return false;  // 13 to 15 name no condition
  }
}

}  // namespace vask::engine
