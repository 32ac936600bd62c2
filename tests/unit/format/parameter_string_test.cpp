/*
 * Exercises the reading and writing of text whose fields are separated by the byte 0x7F. The two
 * forms of NextField, one advancing a string_view and one copying into a caller's buffer, run over
 * the same cases and must agree. Joining and splitting whole lists and the lenient number parser
 * are checked separately.
 */
#include "vask/format/parameter_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vask::format {
namespace {

struct FieldsCase {
  const char* what;
  std::string text;
  std::vector<std::string> fields;  // what NextField yields, then empty fields after the end
};

TEST(ParameterString, NextFieldTakesFieldsInOrder) {
  // Literals are split after \x7F because a following hex digit such as b or c would be taken into
  // the escape. The last text gives its length, 7, so that its embedded NUL stays inside the
  // string.
  const FieldsCase cases[] = {
      {"two fields", "a\x7F" "bc", {"a", "bc"}},
      {"empty text", "", {""}},
      {"empty fields", "\x7F\x7F", {"", "", ""}},
      {"empty middle", "a\x7F\x7F" "c", {"a", "", "c"}},
      {"trailing separator", "a\x7F", {"a", ""}},
      {"NUL ends the text", std::string("a\x7F" "b\0c\x7F" "d", 7), {"a", "b"}},
  };
  for (const auto& c : cases) {
    // The view is moved forward by each call, so the calls must be made in field order.
    std::string_view rest = c.text;
    for (const auto& want : c.fields) EXPECT_EQ(NextField(rest), want) << c.what;
    // Past the end every field is empty.
    EXPECT_EQ(NextField(rest), "") << c.what;
    EXPECT_EQ(NextField(rest), "") << c.what;

    // The buffer form finds the end by a NUL. The copy must outlive p, which points into it.
    const std::string z = c.text + '\0';
    const char* p = z.c_str();
    char buf[16];
    for (const auto& want : c.fields) {
      p = NextField(buf, sizeof buf, p);
      EXPECT_EQ(std::string(buf), want) << c.what;
    }
    p = NextField(buf, sizeof buf, p);
    EXPECT_EQ(std::string(buf), "") << c.what;
    // The pointer stays on the terminator however often it is called, so reading on at the end
    // cannot run past the text.
    EXPECT_EQ(*p, '\0') << c.what;
  }
}

TEST(ParameterString, LongFieldIsCutButConsumed) {
  const char* text = "abcdef\x7Fg";
  // Room for two characters and the NUL. The call still skips "cdef" and the separator, so the
  // next read starts at "g" and not in the middle of the cut field.
  char buf[3];
  const char* p = NextField(buf, sizeof buf, text);
  EXPECT_EQ(std::string(buf), "ab");
  EXPECT_EQ(std::string(p), "g");
}

TEST(ParameterString, JoinAndSplit) {
  const std::vector<std::string> fields = {"1", "", "C:\\APP", "x=y"};
  const std::string joined = JoinFields(fields);
  EXPECT_EQ(joined, "1\x7F\x7F" "C:\\APP\x7Fx=y");
  const auto split = SplitFields(joined);
  ASSERT_EQ(split.size(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(split[i], fields[i]);
  // Empty text splits into no fields at all, although NextField yields one empty field for it. A
  // trailing separator does count: "a" followed by it gives two.
  EXPECT_TRUE(SplitFields("").empty());
  EXPECT_EQ(SplitFields("a\x7F").size(), 2u);
  EXPECT_TRUE(ContainsSeparator("a\x7F" "b"));
  EXPECT_FALSE(ContainsSeparator("ab"));
}

TEST(ParameterString, NumericFields) {
  // Leading blanks and tabs are skipped, one sign is taken, and reading stops at the first
  // non-digit, so "0x10" gives 0. No digits also gives 0. Values beyond the signed range wrap
  // modulo 2^32: 4294967295 becomes -1.
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"42", 42},     {"  \t-12x", -12}, {"+7", 7},          {"", 0},
      {"abc", 0},     {"-", 0},          {"0x10", 0},        {"  5 6", 5},
      {"2147483647", 2147483647},        {"4294967295", -1}, {"-2147483648", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(NumericField(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace vask::format
