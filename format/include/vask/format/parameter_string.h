// Parameter strings of called functions: fields separated by the DEL byte (0x7F).
//
// Taking a field consumes it and the one separator behind it; taking a field past the end yields
// an empty field. Numeric fields are decimal: leading white space, an optional sign, then digits
// up to the first non-digit; no digits give 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vask::format {

inline constexpr char kFieldSeparator = '\x7F';

// Joins fields with the separator. A field holding the separator itself cannot be told apart
// from two fields; callers that must refuse that check ContainsSeparator first.
std::string JoinFields(const std::vector<std::string>& fields);
bool ContainsSeparator(std::string_view field);

// Takes the next field of `rest` and advances `rest` past it and its separator. The text ends at
// its first NUL as well, as a C string would.
std::string_view NextField(std::string_view& rest);

// C-string form for fixed buffers: copies the next field of `text` into `destination`
// (`size` bytes including the NUL; a longer field is cut, but still consumed) and returns the
// position after the separator, or the position of the NUL when the text ended.
const char* NextField(char* destination, std::size_t size, const char* text);

// All fields, as NextField would take them until the text is used up (an empty text has none).
std::vector<std::string_view> SplitFields(std::string_view text);

// The decimal value at the start of `field` (white space, sign, digits; wraps like 32-bit
// arithmetic on overflow).
std::int32_t NumericField(std::string_view field);

}  // namespace vask::format
