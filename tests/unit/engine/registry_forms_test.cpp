/*
 * Exercises the conversions between registry data and its text form in both directions.
 * EncodeRegistryData takes a table index and turns text into the bytes to store; RegistryValueText
 * takes a Windows type code, turns stored bytes into text and reports the type as a digit. Both
 * work inside the caller's buffer, so the helpers place four '#' bytes behind it and check that
 * they survive. Index and digit share one order: string, expandable string, multi-string, number,
 * binary.
 */
#include "sysconfig/registry_forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vask::engine {
namespace {

// Values of the REG_ type constants in the Windows headers. kQword is used here as a type that the
// table does not cover.
constexpr std::uint32_t kSz = 1, kExpandSz = 2, kBinary = 3, kDword = 4, kMultiSz = 7, kQword = 11;

TEST(RegistryForms, TypeTable) {
  // The position in this array is the expected index, and it differs from the Windows code:
  // kMultiSz is 7 but has index 2.
  const std::uint32_t codes[] = {kSz, kExpandSz, kMultiSz, kDword, kBinary};
  for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(RegistryTypeIndex(codes[i]), i);
  EXPECT_EQ(RegistryTypeIndex(0), kRegistryTypeOther);
  EXPECT_EQ(RegistryTypeIndex(kQword), kRegistryTypeOther);
  EXPECT_EQ(RegistryTypeIndex(5), kRegistryTypeOther);  // big-endian number: not converted
  EXPECT_TRUE(RegistryRootKnown(4));
  EXPECT_FALSE(RegistryRootKnown(5));
  EXPECT_FALSE(RegistryRootKnown(0x7F));
}

// Leading white space and one sign are accepted, then decimal digits up to the first other
// character, so "0x10" is 0 and "12ab34" is 12. A sign must touch its digits: "- 5" is 0. The
// value is kept modulo 2^32, which makes "4294967297" 1 and "-1" 0xFFFFFFFF.
TEST(RegistryForms, Numbers) {
  struct Case {
    const char* text;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"42", 42},
      {"-1", 0xFFFFFFFFu},
      {"0x10", 0},
      {"", 0},
      {"abc", 0},
      {"  \t\r\n 7", 7},
      {"+5", 5},
      {"12ab34", 12},
      {"- 5", 0},
      {"4294967295", 0xFFFFFFFFu},
      {"4294967296", 0},
      {"4294967297", 1},
      {"-2147483648", 0x80000000u},
      {"99999999999999999999", 1661992959u},  // modulo 2^32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RegistryNumberOf(c.text), c.expected);
  }
}

// Encodes `text` in a buffer of `capacity` bytes (followed by guard bytes) and gives the stored
// bytes, checking that nothing past the buffer was touched.
std::string Encode(unsigned type, const std::string& text, std::size_t capacity, std::string* tail = nullptr) {
  std::vector<char> buffer(capacity + 4, '#');
  // The text goes in with its NUL because the encoder is given no length. Callers must keep text
  // and NUL within `capacity`, since this copy does not check it.
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  const std::size_t count = EncodeRegistryData(type, buffer.data(), capacity);
  for (std::size_t i = capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << "written past the buffer";
  // Reads the byte right behind the counted data, where a terminator outside the count shows up.
  // If the data fills the buffer, this is the first guard byte, which still exists.
  if (tail) *tail = std::string(buffer.data() + count, 1);
  return std::string(buffer.data(), count);
}

// In a multi-string 0x7F stands for the NUL between strings. "A", 0x7F, "B", 0x7F is stored as
// five bytes, both final NULs counted; without the last separator only four are counted. Numbers
// are stored low byte first, so 258 (0x0102) becomes 02 01 00 00. Binary digits are paired across
// other characters: "0g1h2" pairs 0 with 1 into 0x01 and drops the lone 2.
TEST(RegistryForms, Encodings) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    unsigned type;
    std::string text;
    std::string stored;
  };
  const Case cases[] = {
      {"string and its NUL", 0, "abc", "abc\0"s},
      {"expandable string unexpanded", 1, "%SystemRoot%", "%SystemRoot%\0"s},
      {"empty string", 0, "", "\0"s},
      {"multi-string ending in a separator", 2,
       "A\x7F"
       "B\x7F",
       "A\0B\0\0"s},
      {"multi-string without one: the extra NUL is outside the count", 2,
       "A\x7F"
       "B",
       "A\0B\0"s},
      {"number", 3, "258", "\x02\x01\0\0"s},
      {"number -1", 3, "-1", "\xFF\xFF\xFF\xFF"s},
      {"number 0x10", 3, "0x10", "\0\0\0\0"s},
      {"binary pairs, non-hex skipped, unpaired dropped", 4, "01 ff 7", "\x01\xFF"s},
      {"binary upper and lower case", 4, "aB-Cd", "\xAB\xCD"s},
      {"binary without digits", 4, "xyz", ""},
      {"binary with digits split by other characters", 4, "0g1h2", "\x01"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Encode(c.type, c.text, 64), c.stored);
  }
  std::string tail;
  EXPECT_EQ(Encode(2,
                   "A\x7F"
                   "B",
                   64, &tail),
            "A\0B\0"s);
  EXPECT_EQ(tail, "\0"s) << "the list ends with two NULs in the buffer";
  EXPECT_EQ(Encode(4, "4142", 64, &tail), "AB");
  EXPECT_EQ(tail, "\0"s) << "the bytes are ended for the log";
  EXPECT_EQ(Encode(7, "abc", 64), "") << "a type past the table stores nothing";
}

TEST(RegistryForms, EncodingsAtTheBufferLimit) {
  using namespace std::string_literals;
  // The full text is 30719 characters, and its NUL takes the last byte, so no second NUL fits.
  // With 30718 characters the count is 30719 and the second NUL lands in the last byte, where
  // `tail` finds it. As binary, 30719 hex digits form 15359 pairs and the odd digit is dropped.
  const std::size_t kSize = 30720;
  // A multi-string that fills the buffer up to its last byte: the extra NUL is not written past it.
  const std::string full(kSize - 1, 'm');
  EXPECT_EQ(Encode(2, full, kSize).size(), kSize);
  // One byte shorter: both NULs fit.
  std::string tail;
  EXPECT_EQ(Encode(2, std::string(kSize - 2, 'm'), kSize, &tail).size(), kSize - 1);
  EXPECT_EQ(tail, "\0"s);
  EXPECT_EQ(Encode(4, std::string(kSize - 1, 'f'), kSize), std::string((kSize - 1) / 2, '\xFF'));
  EXPECT_EQ(Encode(0, full, kSize), full + "\0"s);
  EXPECT_EQ(Encode(3, std::string(kSize - 1, '9'), kSize).size(), 4u);
}

struct Read {
  bool ok;
  std::string text;  // up to and including the two NULs
  // Type digit reported by the conversion; '?' means that it was not set, as expected for refused
  // types.
  char digit;
};

Read ToText(std::uint32_t code, const std::string& data, std::size_t capacity, bool binaryAsNumber = false) {
  std::vector<char> buffer(capacity + 4, '#');
  std::memcpy(buffer.data(), data.data(), data.size() < capacity ? data.size() : capacity);
  Read r{false, "", '?'};
  r.ok = RegistryValueText(code, buffer.data(), data.size(), capacity, binaryAsNumber, r.digit);
  for (std::size_t i = capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << "written past the buffer";
  if (r.ok) {
    // Looks for two NULs in a row, because a multi-string has single NULs inside its text. If
    // there is no such pair, the assigned text takes in a guard byte and the comparison fails.
    std::size_t n = 0;
    while (n + 1 < capacity && !(buffer[n] == 0 && buffer[n + 1] == 0)) ++n;
    r.text.assign(buffer.data(), n + 2);
  }
  return r;
}

// Text comes back followed by two NULs whether or not the stored data had its own. Numbers may be
// shorter than four bytes: 01 01 reads as 257 and no bytes as 0. With `binaryAsNumber`, four bytes
// of binary are read as a number and reported with digit '3', while three bytes stay hex with
// digit '4'.
TEST(RegistryForms, TextForms) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::uint32_t code;
    std::string data;
    bool binaryAsNumber;
    Read expected;
  };
  const std::string bytes200 = [] {
    std::string s;
    for (int i = 0; i < 200; ++i) s.push_back(static_cast<char>(i));
    return s;
  }();
  std::string hex127;
  // 127 bytes give 254 hex digits, which with the two NULs fill the 256-byte buffer exactly, so a
  // 128th byte would not fit.
  for (int i = 0; i < 127; ++i) {
    static const char kHex[] = "0123456789ABCDEF";
    hex127 += kHex[i >> 4];
    hex127 += kHex[i & 15];
  }
  const Case cases[] = {
      {"string with its NUL", kSz, "abc\0"s, false, {true, "abc\0\0"s, '0'}},
      {"string stored without its NUL ends all the same", kSz, "abc", false, {true, "abc\0\0"s, '0'}},
      {"expandable string", kExpandSz, "%X%\0"s, false, {true, "%X%\0\0"s, '1'}},
      {"multi-string keeps its separators", kMultiSz, "A\0B\0\0"s, false, {true, "A\0B\0\0"s, '2'}},
      {"multi-string without its list end", kMultiSz, "A\0B"s, false, {true, "A\0B\0\0"s, '2'}},
      {"number", kDword, "\xFF\xFF\xFF\xFF"s, false, {true, "4294967295\0\0"s, '3'}},
      {"number of 2 bytes", kDword, "\x01\x01"s, false, {true, "257\0\0"s, '3'}},
      {"empty number", kDword, "", false, {true, "0\0\0"s, '3'}},
      {"binary as hex", kBinary, "\x01\xAB\x00"s, false, {true, "01AB00\0\0"s, '4'}},
      {"binary of 4 bytes as a number", kBinary, "\x10\0\0\0"s, true, {true, "16\0\0"s, '3'}},
      {"binary of 3 bytes stays binary", kBinary, "\x10\0\0"s, true, {true, "100000\0\0"s, '4'}},
      {"200 bytes of binary: the first 127", kBinary, bytes200, false, {true, hex127 + "\0\0"s, '4'}},
      {"empty binary", kBinary, "", false, {true, "\0\0"s, '4'}},
      {"other type", kQword, "12345678", false, {false, "", '?'}},
      {"no type", 0, "x", false, {false, "", '?'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = ToText(c.code, c.data, 256, c.binaryAsNumber);
    EXPECT_EQ(r.ok, c.expected.ok);
    EXPECT_EQ(r.text, c.expected.text);
    EXPECT_EQ(r.digit, c.expected.digit);
  }
}

// Strings and binary differ at the limit. A string of 254 characters fits with its NULs and one of
// 255 is refused, not cut. Binary is shortened instead: 16 bytes leave room for 14 digits, so 7 of
// the 14 bytes appear. A capacity of 8 is refused even though "x" and two NULs would fit.
TEST(RegistryForms, TextFormsAtTheBufferLimit) {
  using namespace std::string_literals;
  // A string that fills all but the two bytes kept free.
  EXPECT_EQ(ToText(kSz, std::string(254, 's'), 256).text, std::string(254, 's') + "\0\0"s);
  EXPECT_FALSE(ToText(kSz, std::string(255, 's'), 256).ok) << "no room for the NULs";
  // Binary text in a small buffer holds what fits with its two NULs.
  EXPECT_EQ(ToText(kBinary, std::string(14, '\x5A'), 16).text, "5A5A5A5A5A5A5A\0\0"s);
  EXPECT_FALSE(ToText(kSz, "x", 8).ok) << "a buffer below the minimum";
}

}  // namespace
}  // namespace vask::engine
