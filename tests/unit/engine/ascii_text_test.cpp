#include "core/ascii_text.h"

#include <gtest/gtest.h>

namespace vask::engine {
namespace {

TEST(AsciiText, FoldsOnlyLetters) {
  EXPECT_EQ(AsciiUpper('a'), 'A');
  EXPECT_EQ(AsciiUpper('z'), 'Z');
  EXPECT_EQ(AsciiLower('A'), 'a');
  for (char c : {'@', '[', '`', '{', '_', '0', '\\', '\xE4', '\xC4'}) {
    EXPECT_EQ(AsciiUpper(c), c) << int(c);
    EXPECT_EQ(AsciiLower(c), c) << int(c);
  }
}

TEST(AsciiText, EqualAndPrefixWithoutCase) {
  struct Case { const char* a; const char* b; bool equal; bool prefix; };
  const Case cases[] = {
      {"WinDir", "WINDIR", true, true},
      {"COM", "com", true, true},
      {"http://x", "HTTP://", false, true},
      {"ftp", "ftp://", false, false},
      {"\xE4", "\xC4", false, false},  // beyond ASCII: never folded
      {"", "", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(StartsWithNoCase(c.a, c.b), c.prefix) << c.a << " / " << c.b;
  }
}

TEST(AsciiText, OrdersAsLowerCaseBytes) {
  EXPECT_EQ(CompareNoCase("Apple", "aPPLE"), 0);
  EXPECT_LT(CompareNoCase("apple", "Banana"), 0);
  // A-Z are taken as a-z, so '_' (0x5F) sorts before a letter of either case.
  EXPECT_LT(CompareNoCase("_", "A"), 0);
  EXPECT_LT(CompareNoCase("abc", "ABCD"), 0);
  EXPECT_GT(CompareNoCase("\xE4", "z"), 0);  // bytes compare unsigned
}

}  // namespace
}  // namespace vask::engine
