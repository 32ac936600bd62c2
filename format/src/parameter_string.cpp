/*
 * Joins, splits and reads parameter strings, whose fields are divided by kFieldSeparator and end
 * at a NUL or the end of the text. There is no escaping, so a field that contains the separator
 * comes back as two after a join and split.
 */
#include "vask/format/parameter_string.h"

namespace vask::format {

std::string JoinFields(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += kFieldSeparator;
    out += fields[i];
  }
  return out;
}

bool ContainsSeparator(std::string_view field) {
  return field.find(kFieldSeparator) != std::string_view::npos;
}

std::string_view NextField(std::string_view& rest) {
  std::size_t n = 0;
  while (n < rest.size() && rest[n] != '\0' && rest[n] != kFieldSeparator) ++n;
  const std::string_view field = rest.substr(0, n);
  if (n < rest.size() && rest[n] == kFieldSeparator)
    rest.remove_prefix(n + 1);
  else
    rest = rest.substr(n, 0);  // ended: later fields are empty
  return field;
}

// Copies at most size - 1 characters but still scans to the field's end, so a truncated field does
// not spill into the next. At the end of the text it returns the NUL itself, and further calls
// yield empty fields.
const char* NextField(char* destination, std::size_t size, const char* text) {
  std::size_t n = 0;
  const char* p = text;
  for (; *p != '\0' && *p != kFieldSeparator; ++p)
    if (n + 1 < size) destination[n++] = *p;
  if (size) destination[n] = '\0';
  return *p == kFieldSeparator ? p + 1 : p;
}

std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> out;
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  if (text.empty()) return out;
  for (;;) {
    // Tested before NextField consumes the separator, so a trailing separator yields a final empty
    // field.
    const bool last = text.find(kFieldSeparator) == std::string_view::npos;
    out.push_back(NextField(text));
    if (last) break;
  }
  return out;
}

std::int32_t NumericField(std::string_view field) {
  std::size_t i = 0;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < field.size() && space(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  // Unsigned arithmetic makes overflow wrap: 4294967295 gives -1. Reading stops at the first
  // non-digit, and no digits give 0.
  std::uint32_t v = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) v = v * 10 + std::uint32_t(field[i] - '0');
  if (negative) v = 0u - v;
  return static_cast<std::int32_t>(v);
}

}  // namespace vask::format
