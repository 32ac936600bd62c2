// Size expressions and the figure a size display shows.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dialogs/size_expression.h"

namespace vask::engine {
namespace {

TEST(SizeExpression, ConditionsSelectSizes) {
  struct Case {
    const char* text;
    std::map<std::string, std::string> values;
    std::int64_t total;
  } cases[] = {
      {"100 OPTS\tA 50 B 30", {{"OPTS", "AC"}}, 150},
      {"100 OPTS\tA 50 B 30", {{"OPTS", "B"}}, 130},
      {"100 OPTS\tA 50 B 30", {}, 100},
      {"500 X\tA\tB 5 20", {}, 500},  // A fails and its nested B drops both sizes
      {"500 X\tA\tB 5 20", {{"X", "A"}}, 520},
      {"500 X\tA\tB 5 20", {{"X", "AB"}}, 525},
      {"  70", {}, 70},
      {"10 P Q\tA 1 \t1 B 2", {{"P", "A"}, {"Q", "B"}}, 13},  // the second variable by number
      {"10 P\tA 1 \t7 B 2", {{"P", "AB"}}, 11},  // a number past the list never holds
      {"10 P\tAB 4", {{"P", "B"}}, 14},          // any of the letters
      {"10 P\t\t 4", {{"P", "B"}}, 10},           // an empty letter run never holds
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    const SizeTotal sizes = EvaluateSizeExpression(c.text, [&c](std::string_view name) {
      const auto it = c.values.find(std::string(name));
      return it == c.values.end() ? std::string() : it->second;
    });
    EXPECT_EQ(sizes.total, c.total) << c.text;
  }
  // Damage, not a size: a number of 23 digits stops growing instead of overflowing.
  EXPECT_GT(EvaluateSizeExpression("99999999999999999999999 P\t5 99999999999999999999", nullptr).total, 0);
}

TEST(SizeExpression, EndsAtTheSeparator) {
  const std::string field = "100 OPTS\tA 50\x7FMAINDIR";
  const SizeTotal sizes = EvaluateSizeExpression(field, [](std::string_view) { return std::string("A"); });
  EXPECT_EQ(sizes.total, 150);
  EXPECT_EQ(sizes.base, 100);
  EXPECT_TRUE(sizes.endedAtSeparator);
  EXPECT_EQ(field.substr(sizes.end), "MAINDIR");
  const SizeTotal plain = EvaluateSizeExpression("40", nullptr);
  EXPECT_FALSE(plain.endedAtSeparator);
  EXPECT_EQ(plain.end, 2u);
}

TEST(SizeExpression, NamesAreLookedUpOnceEach) {
  std::string seen;
  EvaluateSizeExpression("1 A B\tA 2", [&seen](std::string_view name) {
    seen += std::string(name) + ";";
    return std::string();
  });
  EXPECT_EQ(seen, "A;B;");
}

TEST(SizeDisplay, ShownFigure) {
  SizeTotal sizes;
  sizes.base = 100;
  sizes.total = 1200;
  EXPECT_EQ(ShownKilobytes(false, sizes, std::uint64_t{300000}), 298800);
  EXPECT_EQ(ShownKilobytes(false, sizes, std::nullopt), 1100);  // the components' sum
  EXPECT_EQ(ShownKilobytes(true, sizes, std::nullopt), std::nullopt);
  EXPECT_EQ(ShownKilobytes(true, sizes, std::uint64_t{5}), 5);
  EXPECT_EQ(ShownKilobytes(false, sizes, std::uint64_t{0}), -1200);  // a drive that cannot be read
  // 3 TiB free stays positive (a 32-bit figure turned negative from 2 TiB).
  const std::uint64_t threeTiB = std::uint64_t{3} << 30;
  EXPECT_EQ(ShownKilobytes(false, sizes, threeTiB), static_cast<std::int64_t>(threeTiB) - 1200);
  EXPECT_EQ(KilobytesText(298800), "298800 k");
  EXPECT_EQ(KilobytesText(-5), "-5 k");
}

}  // namespace
}  // namespace vask::engine
