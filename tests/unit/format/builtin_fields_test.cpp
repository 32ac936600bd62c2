// The one reader of a built-in's parameter string: fields by their declared names, the rest field,
// fields past the end, the NUL that ends the text, and the counts the compiler checks.
#include "vask/format/builtin_fields.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vask::format {
namespace {

struct SplitCase {
  const char* what;
  unsigned number;
  std::string text;
  std::map<std::string, std::string> fields;  // by name; every other declared field is empty
  std::size_t given;
};

TEST(BuiltInFields, SplitsIntoTheDeclaredFields) {
  const SplitCase cases[] = {
      {"every field", 16, "1\x7FX\x7Fv", {{"flags", "1"}, {"variable", "X"}, {"value", "v"}}, 3},
      {"empty text: no fields", 16, "", {}, 0},
      {"missing trailing fields are empty", 16, "129", {{"flags", "129"}}, 1},
      {"empty fields keep their places", 27, "\x7F\x7F" "b", {{"pattern", "b"}}, 3},
      {"fields beyond the declared ones are ignored", 16, "1\x7FX\x7Fv\x7Fw", {{"flags", "1"}, {"variable", "X"}, {"value", "v"}}, 4},
      {"NUL ends the text", 16, std::string("1\x7FX\0\x7Fv", 6), {{"flags", "1"}, {"variable", "X"}}, 2},
      {"the rest field keeps its separators", 9, "4\x7FV\x7FSoftware\\A\x7F" "def\x7Fname\x7F" "b",
       {{"mode", "4"}, {"variable", "V"}, {"key path", "Software\\A"}, {"default", "def"}, {"value name", "name\x7F" "b"}}, 6},
      {"a rest field past the end is empty", 9, "4\x7FV", {{"mode", "4"}, {"variable", "V"}}, 2},
      {"a whole-text field is the whole text", 0, "C:\\A\x7F" "B", {{"directory", "C:\\A\x7F" "B"}}, 2},
      {"a built-in without fields", 28, "x\x7Fy", {}, 2},
  };
  for (const auto& c : cases) {
    const BuiltInDecl& d = *FindBuiltIn(c.number);
    const BuiltInFields f(d, c.text);
    EXPECT_EQ(f.given(), c.given) << c.what;
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
      const auto want = c.fields.find(d.fields[i].name);
      EXPECT_EQ(f.at(i), want == c.fields.end() ? "" : want->second) << c.what << ": " << d.fields[i].name;
    }
    EXPECT_EQ(f.at(d.fields.size()), "") << c.what << ": past the declared fields";
  }
}

TEST(BuiltInFields, ByNameNumbersAndCopies) {
  const BuiltInArguments<15> args(" -12x\x7F" "C:\\LONG\\PATH\x7FV\x7F" "99999999999\x7F");
  EXPECT_EQ(args.Number("flags"), -12);
  EXPECT_EQ(args.Number("byte offset"), static_cast<std::int32_t>(99999999999LL & 0xFFFFFFFF));  // wraps
  EXPECT_EQ(args.Number("byte offset", 2), 99);  // only the first characters are read
  EXPECT_EQ(args.Number("length"), 0);           // empty: no digits
  char small[5];
  EXPECT_FALSE(args.Copy("file", small, sizeof small));  // cut to fit: said so
  EXPECT_EQ(std::string(small), "C:\\L");
  char fits[2];
  EXPECT_TRUE(args.Copy("variable", fits, sizeof fits));
  EXPECT_EQ(std::string(fits), "V");
  EXPECT_TRUE(CopyField("", fits, 0));
  EXPECT_FALSE(CopyField("a", fits, 0));
}

TEST(BuiltInTable, LookupByNameAsTheEngineTakesIt) {
  const struct { const char* name; int number; } cases[] = {
      {"f0", 0}, {"f8", 8}, {"f34", 34}, {"f4", -1}, {"f35", -1}, {"f08", -1}, {"f008", -1},
      {"f", -1}, {"F8", -1}, {"f8x", -1}, {"f100", -1}, {"", -1},
  };
  for (const auto& c : cases) {
    const BuiltInDecl* d = FindBuiltIn(std::string_view(c.name));
    EXPECT_EQ(d ? d->number : -1, c.number) << c.name;
  }
  // The counts the compiler checks: required fields, and any number once the last takes the rest.
  EXPECT_EQ(MinFields(*FindBuiltIn(12u)), 1);
  EXPECT_EQ(MaxFields(*FindBuiltIn(12u)), 3);
  EXPECT_EQ(MinFields(*FindBuiltIn(23u)), 2);
  EXPECT_EQ(MaxFields(*FindBuiltIn(23u)), -1);
  EXPECT_EQ(MaxFields(*FindBuiltIn(28u)), 0);
}

}  // namespace
}  // namespace vask::format
