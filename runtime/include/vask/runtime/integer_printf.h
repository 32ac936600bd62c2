// printf's integer and text conversions, without its floating-point formatter.
//
// The programs that ship format only integers, characters and texts (messages, record fields,
// file names); the C runtime's vsnprintf brings a float-to-decimal converter of about 26 KB into
// every installer's engine for them. This one does what C99's vsnprintf does for flags `-+ #0`,
// a width and a precision (numbers or `*`), the length modifiers hh h l ll j z t, and the
// conversions d i u o x X c s p %. A floating-point conversion or `%n` is not formatted: its text
// is copied as it stands and no argument is taken for it (no caller uses them; the compiler's
// format checks keep argument types right for the rest).
#pragma once

#include <cstdarg>
#include <cstddef>

namespace vask::runtime {

// Like std::vsnprintf: writes at most `size - 1` characters and a terminating NUL (nothing when
// `size` is 0) and returns the length the whole text would have.
int FormatIntegers(char* out, std::size_t size, const char* format, va_list args) noexcept;

}  // namespace vask::runtime
