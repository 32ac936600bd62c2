/*
 * Holds the project's own printf-style formatter against the C library. The macro runs the same
 * format and arguments through both and compares the text and the returned count. Ours also checks
 * that the bytes beyond the given size stay untouched. The last test states its expected texts
 * outright, because there the formatter differs from the C library on purpose.
 */
#include "vask/runtime/integer_printf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// Some cases pass what the compiler's format checks would reject in the programs: flags the C
// library ignores, and conversions this formatter copies instead of formatting.
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#pragma GCC diagnostic ignored "-Wformat-overflow"

namespace {

struct Formatted {
  std::string text;
  int length;
};

__attribute__((format(printf, 2, 3))) Formatted Ours(std::size_t size, const char* format, ...) {
  char buffer[128];
  // The filler makes a stray write visible. `size` may be at most the buffer's 128 bytes.
  std::memset(buffer, '#', sizeof buffer);
  va_list args;
  va_start(args, format);
  int n = vask::runtime::FormatIntegers(buffer, size, format, args);
  va_end(args);
  // Nothing is written past `size`.
  for (std::size_t i = size; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << format << " wrote byte " << i;
  // With size 0 nothing is written, not even the NUL, so the buffer must not be read as a string.
  return {size ? std::string(buffer) : std::string(), n};
}

__attribute__((format(printf, 2, 3))) Formatted Theirs(std::size_t size, const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  return {size ? std::string(buffer) : std::string(), n};
}

// The arguments are expanded twice, once per formatter, so they must have no side effects.
#define EXPECT_LIKE_C_LIBRARY(size, ...)                        \
  do {                                                          \
    Formatted ours = Ours(size, __VA_ARGS__);                   \
    Formatted theirs = Theirs(size, __VA_ARGS__);               \
    EXPECT_EQ(ours.text, theirs.text) << #__VA_ARGS__;          \
    EXPECT_EQ(ours.length, theirs.length) << #__VA_ARGS__;      \
  } while (0)

// The forms the engine's messages and records use, and the C99 rules around them.
TEST(IntegerPrintf, FormatsAsTheCLibraryDoes) {
  EXPECT_LIKE_C_LIBRARY(128, "plain text");
  EXPECT_LIKE_C_LIBRARY(128, "%d %i %d %d", 0, -7, INT_MAX, INT_MIN);
  EXPECT_LIKE_C_LIBRARY(128, "%u %lu %llu", 0u, ULONG_MAX, ULLONG_MAX);
  EXPECT_LIKE_C_LIBRARY(128, "%ld %lld %lld", LONG_MIN, LLONG_MIN, LLONG_MAX);
  EXPECT_LIKE_C_LIBRARY(128, "%zu %jd %td", static_cast<std::size_t>(12345), static_cast<std::intmax_t>(-9),
                        static_cast<std::ptrdiff_t>(-3));
  // The values are cut to the named width: 300 - 256 = 44 for hh, 70000 - 65536 = 4464 for h.
  EXPECT_LIKE_C_LIBRARY(128, "%hhd %hhu %hd %hu", 300, 300, 70000, 70000);
  EXPECT_LIKE_C_LIBRARY(128, "%x %X %04x-%04x %08X", 0xBEEFu, 0xBEEFu, 0x12u, 0xABCDu, 0xDEADu);
  // The # prefix is left off for zero: %#x of 0 gives "0", and %#o of 0 gives a single "0".
  EXPECT_LIKE_C_LIBRARY(128, "%#x %#X %#x %#o %#o %o", 255u, 255u, 0u, 8u, 0u, 8u);
  // Precision 3 already turns octal 10 into 010, so # adds no further zero.
  EXPECT_LIKE_C_LIBRARY(128, "%#.3o %#5o", 8u, 8u);
  EXPECT_LIKE_C_LIBRARY(128, "%02d/%02d/%02d %d:%02d:%02d", 1, 2, 99, 3, 4, 5);
  EXPECT_LIKE_C_LIBRARY(128, "%3d%% .%03d ~NPH%04x.TMP", 7, 5, 0x1Fu);
  EXPECT_LIKE_C_LIBRARY(128, "[%5d] [%-5d] [%05d] [%-05d] [%+d] [% d] [%+d]", 42, 42, -42, 42, 42, 42, -42);
  // A precision switches off zero padding, so %06.3d of 7 gives "   007". Zero with precision 0
  // has no digits, which leaves blanks for the width or a bare "+".
  EXPECT_LIKE_C_LIBRARY(128, "[%.3d] [%6.3d] [%06.3d] [%.0d] [%5.0d] [%+.0d]", 7, -7, 7, 0, 0, 0);
  // A negative * width means left-aligned in that width, and a negative * precision counts as none
  // given.
  EXPECT_LIKE_C_LIBRARY(128, "[%*d] [%-*d] [%*d] [%.*d] [%.*d]", 6, 1, 6, 1, -6, 1, 4, 1, -1, 1);
  EXPECT_LIKE_C_LIBRARY(128, "[%s] [%8s] [%-8s] [%.3s] [%.*s] [%.0s]", "text", "text", "text", "text", 2, "text",
                        "text");
  EXPECT_LIKE_C_LIBRARY(128, "[%c] [%3c] [%-3c]", 'a', 'b', 'c');
  EXPECT_LIKE_C_LIBRARY(128, "%s (error %lu)", "cannot be opened", 5ul);
  EXPECT_LIKE_C_LIBRARY(128, "100%%");
}

TEST(IntegerPrintf, CutsAtTheBufferAndCountsTheWholeText) {
  // Four characters and the NUL fit, "seve", while the count is that of the whole text: 7 + 5 + 5
  // = 17.
  EXPECT_LIKE_C_LIBRARY(5, "%s and %d", "several", 12345);
  EXPECT_LIKE_C_LIBRARY(1, "%d", 123);
  EXPECT_LIKE_C_LIBRARY(0, "%s", "nothing written");
  // The exact fit: five digits and the NUL fill all six bytes.
  EXPECT_LIKE_C_LIBRARY(6, "%05d", 12);
  EXPECT_LIKE_C_LIBRARY(3, "%-10s|", "ab");
}

// What this formatter leaves out is copied, and takes no argument: the arguments after it still
// line up, and nothing is ever stored through a pointer.
TEST(IntegerPrintf, CopiesConversionsItDoesNotFormat) {
  // Had %f taken an argument, %s would have nothing left to read.
  EXPECT_EQ(Ours(128, "%f %s", "next").text, "%f next");
  EXPECT_EQ(Ours(128, "%5.2e|%d", 3).text, "%5.2e|3");
  EXPECT_EQ(Ours(128, "%n%d", 4).text, "%n4");
  // A format that ends inside a conversion is copied as it stands, without reading on past its
  // NUL.
  EXPECT_EQ(Ours(128, "end %").text, "end %");
  EXPECT_EQ(Ours(128, "end %-5").text, "end %-5");
  EXPECT_EQ(Ours(128, "%s", static_cast<const char*>(nullptr)).text, "(null)");
}

}  // namespace
