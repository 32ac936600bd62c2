#include "script/conditions.h"

#include <gtest/gtest.h>

#include <string>

namespace vask::engine {
namespace {

TEST(EvaluateCondition, EveryType) {
  struct Case {
    int type;
    const char* value;
    const char* operand;
    bool result;
  };
  // Types 0 and 1 test equality and its opposite, 2 and 3 containment, 4 and 5 equality without
  // case. Types 6 to 9 are greater, at least, less and at most. Type 10 looks for any shared
  // character: "hello" and "xyo" share the 'o'. Type 11 tests the beginning, and 12 compares the
  // length with the operand's leading number, empty counting as 0. The other numbers listed are
  // false even for equal texts.
  const Case cases[] = {
      {0, "", "", true},  // a variable never set equals an empty operand
      {0, "abc", "abc", true},
      {0, "abc", "ABC", false},
      {1, "abc", "ABC", true},
      {1, "abc", "abc", false},
      {2, "hello", "ell", true},
      {2, "hello", "", true},
      {2, "hello", "xyz", false},
      {2, "hello", "ELL", false},
      {3, "hello", "xyz", true},
      {3, "hello", "", false},
      {4, "abc", "ABC", true},
      {4, "abc", "abd", false},
      {5, "abc", "ABC", false},
      {5, "abc", "abd", true},
      {6, "10", "9", true},
      {6, "4.10", "4.9", false},
      {7, "5", "5", true},
      {7, "4", "5", false},
      {8, "4.10", "4.9", true},
      {8, "5", "5", false},
      {9, "1.5", "1.25", false},
      {9, "5", "5", true},
      {10, "hello", "xyo", true},
      {10, "hello", "xyz", false},
      {10, "hello", "", false},
      {11, "hello", "hel", true},
      {11, "hello", "ehlo", false},
      {11, "", "abc", false},
      {12, "abc", "3", true},
      {12, "abc", " 3 characters", true},
      {12, "abc", "4", false},
      {12, "", "", true},
      {12, "abc", "x", false},
      {13, "a", "a", false},
      {14, "", "", false},
      {15, "1", "0", false},
      {16, "a", "a", false},
      {-1, "a", "a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " '" + c.value + "' '" + c.operand + "'");
    EXPECT_EQ(EvaluateCondition(c.type, c.value, c.operand, ByteTextCompare()), c.result);
  }
}

TEST(EvaluateCondition, TextTestsGoThroughTheGivenComparison) {
  // A comparison that finds every text equal, as a locale might for two spellings.
  const TextCompare same{[](const char*, const char*) { return 0; }, [](const char*, const char*) { return 0; }};
  EXPECT_TRUE(EvaluateCondition(0, "a", "b", same));
  EXPECT_FALSE(EvaluateCondition(5, "a", "b", same));
  EXPECT_TRUE(EvaluateCondition(7, "abc", "abd", same));  // CompareValues' text fallback
  EXPECT_FALSE(EvaluateCondition(6, "abc", "abd", same));
  // The second function is null, so this comparison has to get by with the case-sensitive one.
  const TextCompare large{[](const char*, const char*) { return -42; }, nullptr};
  EXPECT_EQ(CompareValues("x", "y", large), -1);  // only the sign counts
}

TEST(CompareValues, NumbersFractionsDatesAndText) {
  struct Case {
    std::string value;
    std::string operand;
    int result;
  };
  const std::string pad(247, 'x');
  const Case cases[] = {
      {"10", "9", 1},
      {"9", "10", -1},
      {"4.10", "4.9", -1},  // fields after the first are fractions
      {"1.5", "1.25", 1},
      {"1.05", "1.5", -1},
      {"1.50", "1.5", 0},
      {"2.0a", "2.0b", -1},  // the rest compares as text
      {"01/15/00", "12/31/99", 1},
      {"12/31/99", "01/01/60", 1},
      {"12/31/59", "01/01/60", 1},
      {"06/01/98", "05/31/98", 1},
      {"5", "5", 0},
      {"  7", "7", 0},
      {"1.2", "1.2.1", -1},
      {"1.2.1", "1.2", 1},
      {"1,2", "1.2", 0},
      {"-3", "2", -1},
      {"-3", "-2", -1},
      {"-0", "0", 0},
      {"", "", 0},
      {"", "1", -1},
      {"1", "", 1},
      {"abc", "abd", -1},
      {"10", "9x", 1},
      {"\x80", "\x81", -1},
      {"1" + std::string(39, '0'), std::string(39, '9'), 1},  // no overflow
      {"1." + std::string(30, '0') + "1", "1." + std::string(29, '9'), -1},
      {"01/15/00" + pad, "01/15/00" + pad, 0},  // 255 characters and the inserted '1'
      {"01/15/00" + pad, "12/31/99" + pad, 1},
      {std::string(255, '7') + "1", std::string(255, '7') + "2", 0},  // compared up to 255
      // digits alone: whole numbers, leading zeros and all
      {"100000", "99999", 1},
      {"99999", "100000", -1},
      {"007", "7", 0},
      {"0", "000", 0},
      {"0010", "9", 1},
      {"12345", "12354", -1},
      {std::string(255, '9'), "1" + std::string(254, '0'), 1},
      {"0" + std::string(254, '9'), std::string(254, '9'), 0},
      {"5", "5 ", 0},  // not digits alone: the blank after the number is passed over
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.value + "' '" + c.operand + "'");
    EXPECT_EQ(CompareValues(c.value.c_str(), c.operand.c_str(), ByteTextCompare()), c.result);
    EXPECT_EQ(CompareValues(c.operand.c_str(), c.value.c_str(), ByteTextCompare()), -c.result);
  }
}

TEST(ByteTextCompare, FoldsOnlyAToZ) {
  const TextCompare& t = ByteTextCompare();
  EXPECT_EQ(t.compareNoCase("ABC", "abc"), 0);
  EXPECT_NE(t.compareNoCase("\xC9", "\xE9"), 0);
  EXPECT_LT(t.compare("a", "b"), 0);
}

}  // namespace
}  // namespace vask::engine
