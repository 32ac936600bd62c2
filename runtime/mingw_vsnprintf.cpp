// The C runtime's vsnprintf for the programs that ship, without its floating-point formatter (see
// integer_printf.h). The headers turn every snprintf and vsnprintf into a call of this symbol; with
// it defined here, the runtime's formatter and its decimal converter stay out of the link.
#include <cstdarg>
#include <cstddef>

#include "vask/runtime/integer_printf.h"

extern "C" int __cdecl __mingw_vsnprintf(char* out, std::size_t size, const char* format, va_list args) {
  return vask::runtime::FormatIntegers(out, size, format, args);
}
