#include "sysconfig/builtin_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vask::engine {
namespace {

// With no functions supplied, path conversions leave the text as it is, and the upper and lower
// case operations still work on A to Z.
const BuiltinSeams kNoSeams{};

// Only a first character of '0' keeps the whole value, so "0x" acts like "0". Otherwise the value
// is cut at its last backslash, which goes too: "C:\\" becomes "C:". A value without a backslash
// becomes empty, unlike the cut in F16, which leaves such a text whole.
TEST(BuiltinRules, DirectoryPartAndOptionCharacter) {
  struct Case {
    const char* option;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"1", "C:\\A\\B", "C:\\A"},  {"1", "ABC", ""},          {"1", "\\X", ""},
      {"1", "C:\\", "C:"},         {"0", "C:\\A\\B", "C:\\A\\B"}, {"0x", "C:\\A\\B", "C:\\A\\B"},
      {"", "C:\\A\\B", "C:\\A"},  // an empty option is not "0"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    // The value is rewritten in place, so each row needs a writable copy.
    char value[256];
    std::strcpy(value, c.value);
    ApplyOptionCharacter(c.option, value);
    EXPECT_STREQ(value, c.expected);
  }
}

TEST(BuiltinRules, F15ReadsAtMost255CharactersIntoASlot) {
  struct Case {
    const char* what;
    std::string bytes;  // what the file gave
    std::string expected;
  };
  // Row three runs through both steps: the 8 bytes lose their last two spaces, then the cut at the
  // NUL leaves "AB " with its own space, because trimming is already over. Strings with an inner
  // NUL are built with an explicit length, as the constructor would otherwise stop at that NUL.
  const Case cases[] = {
      {"the bytes read", "ABCD", "ABCD"},
      {"trailing spaces removed", "AB  ", "AB"},
      {"trailing spaces go before the cut at the NUL", std::string("AB \0CD  ", 8), "AB "},
      {"a NUL first", std::string("\0XYZ", 4), ""},
      {"a longer read is cut", std::string(300, 'r'), std::string(255, 'r')},
      {"nothing read", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char out[256];
    // The filler makes any byte that F15ReadValue fails to set or terminate show up in the
    // comparison.
    std::memset(out, '#', sizeof out);
    F15ReadValue(out, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(std::string(out), c.expected);
  }
  // The requested length is clamped to 0 through 255, which leaves the last byte of a 256-byte
  // slot for the NUL.
  EXPECT_EQ(F15ReadLength(10), 10u);  // from a 4-byte file the read then yields 4 bytes
  EXPECT_EQ(F15ReadLength(255), 255u);
  EXPECT_EQ(F15ReadLength(300), 255u);
  EXPECT_EQ(F15ReadLength(0), 0u);
  EXPECT_EQ(F15ReadLength(-5), 0u);
}

// A positive length is a range that the NUL has to share: with length 3 and a NUL, a value of 5
// gives 2 characters plus the NUL, and with length 1 only the NUL is written. Lengths 0 and -1 set
// no limit. An empty value writes nothing, not even the NUL that was asked for.
TEST(BuiltinRules, F15WritesNoMoreThanTheRange) {
  struct Case {
    std::size_t valueLength;
    std::int32_t length;
    bool withNul;
    std::size_t characters;
    bool nul;
  };
  const Case cases[] = {
      {5, 0, false, 5, false},  {5, 0, true, 5, true},    {5, 3, false, 3, false}, {5, 3, true, 2, true},
      {2, 3, true, 2, true},    {3, 3, true, 2, true},    {5, 1, true, 0, true},   {5, 511, true, 5, true},
      {5, 512, false, 5, false}, {5, -1, false, 5, false}, {0, 3, true, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.valueLength) + " " + std::to_string(c.length) + (c.withNul ? " nul" : ""));
    const F15Write w = F15WriteRule(c.valueLength, c.length, c.withNul);
    EXPECT_EQ(w.characters, c.characters);
    EXPECT_EQ(w.nul, c.nul);
  }
}

// The name must match as a whole, ignoring case for A to Z only, and the line needs an '='. Blanks
// before the name and any words between it and the '=' are skipped. Trailing blanks and the
// carriage return are dropped from the value, but a blank right after the '=' belongs to it.
TEST(BuiltinRules, AnswerFileLines) {
  struct Case {
    const char* line;
    const char* variable;
    const char* value;  // null: the line does not answer
  };
  const Case cases[] = {
      {"MAINDIR=C:\\APP", "MAINDIR", "C:\\APP"},
      {"maindir=C:\\APP", "MAINDIR", "C:\\APP"},
      {"  MAINDIR = C:\\APP  \r", "MAINDIR", " C:\\APP"},
      {"MAINDIR NOTE=x", "MAINDIR", "x"},
      {"MAINDIR=", "MAINDIR", ""},
      {"MAINDIR2=x", "MAINDIR", nullptr},
      {"MAIN=x", "MAINDIR", nullptr},
      {"1MAINDIR=x", "MAINDIR", nullptr},
      {"MAINDIR x", "MAINDIR", nullptr},
      {"[MAINDIR]", "MAINDIR", nullptr},
      {"", "MAINDIR", nullptr},
      {"N\xC9=x", "N\xE9", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto v = AnswerLineValue(c.line, c.variable);
    // This has to stop the test on a mismatch, since the comparison below would otherwise build a
    // string from a null pointer.
    ASSERT_EQ(v.has_value(), c.value != nullptr);
    if (v) {
      EXPECT_EQ(*v, c.value);
    }
  }
}

void FakeShort(char* path) { std::strcpy(path, "C:\\PROGRA~1"); }
void FakeLong(char* path) { std::strcat(path, "~long"); }

TEST(BuiltinRules, F16BuildsItsValue) {
  struct Case {
    const char* what;
    // Bit 0 appends to the current value, bit 1 cuts at the last backslash, the four bits from bit
    // 2 pick an operation, and 0x80 prefers the answer. For example 5 is 4 | 1: append, then
    // operation 1.
    std::uint32_t flags;
    std::string current;
    std::string valueText;
    const char* answer;
    std::string expected;
  };
  // The text is put together first and changed afterwards: flags 5 join "9" and "" to "9", then
  // add one to get "10". Text that is not a number counts as 0, so "abc" plus one is "1".
  // Appending 100 characters to 200 keeps only the first 55 of them.
  const Case cases[] = {
      {"set", 0, "old", "new", nullptr, "new"},
      {"append", 1, "C:\\APP", "\\TEMP", nullptr, "C:\\APP\\TEMP"},
      {"add one", 5, "9", "", nullptr, "10"},
      {"subtract one", 8, "", "0", nullptr, "-1"},
      {"add one to a text", 4, "", "abc", nullptr, "1"},
      {"add one wraps like 32 bits", 4, "", "2147483647", nullptr, "-2147483648"},
      {"remove trailing backslashes", 12, "", "C:\\APP\\\\\\", nullptr, "C:\\APP"},
      {"one backslash stays", 12, "", "\\", nullptr, "\\"},
      {"cut at the last backslash", 2, "", "C:\\A\\B", nullptr, "C:\\A"},
      {"no backslash: left whole", 2, "", "NAME", nullptr, "NAME"},
      {"upper case", 24, "", "Setup \xE9", nullptr, "SETUP \xE9"},
      {"lower case", 28, "", "SeTuP", nullptr, "setup"},
      {"operations 8 to 15 do nothing", 32 | 28, "", "AbC", nullptr, "AbC"},
      {"the answer file's text", 0x80, "", "default", "answered", "answered"},
      {"the answer appended", 0x81, "a", "default", "b", "ab"},
      {"no answer: the value text", 0x80, "", "default", nullptr, "default"},
      {"cut to 255", 1, std::string(200, 'c'), std::string(100, 't'), nullptr,
       std::string(200, 'c') + std::string(55, 't')},
      {"only the low bits count", 0x100 | 1, "a", "b", nullptr, "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char out[256];
    F16BuildValue(out, c.flags, c.current.c_str(), c.valueText.c_str(), c.answer, kNoSeams);
    EXPECT_EQ(std::string(out), c.expected);
  }
  // Flags 20 select operation 5, the short path, and 16 select operation 4, the long path;
  // swapping the first two members would make both checks fail.
  const BuiltinSeams paths{FakeLong, FakeShort, nullptr, nullptr};
  char out[256];
  F16BuildValue(out, 20, "", "C:\\Program Files", nullptr, paths);
  EXPECT_STREQ(out, "C:\\PROGRA~1");
  F16BuildValue(out, 16, "", "C:\\PROGRA~1", nullptr, paths);
  EXPECT_STREQ(out, "C:\\PROGRA~1~long");
  F16BuildValue(out, 20, "", "C:\\x", nullptr, kNoSeams);  // no seam: unchanged
  EXPECT_STREQ(out, "C:\\x");
  std::strcpy(out, "9");
  F16BuildValue(out, 5, out, "", nullptr, kNoSeams);  // the variable's own slot in and out
  EXPECT_STREQ(out, "10");
}

TEST(BuiltinRules, CountersGoUpInPlaceAsAddingOneWrites) {
  // What adding one writes ("%ld" of the value read as a signed decimal), for texts that are
  // plain counters and for those that are not (which are left alone).
  struct Case {
    const char* text;
    const char* counted;  // null: not a plain counter
  };
  const Case cases[] = {
      {"0", "1"},
      {"8", "9"},
      {"9", "10"},
      {"1299", "1300"},
      {"999999999", "1000000000"},
      {"2147483646", nullptr},  // ten digits: the sum could pass 32 bits
      {"0123", nullptr},
      {"-5", nullptr},
      {" 5", nullptr},
      {"5 ", nullptr},
      {"12a", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char slot[256];
    std::strcpy(slot, c.text);
    ASSERT_EQ(IncrementPlainCounter(slot), c.counted != nullptr);
    EXPECT_STREQ(slot, c.counted ? c.counted : c.text);
    char added[256];
    F16BuildValue(added, 5, c.text, "", nullptr, kNoSeams);  // the general rule agrees
    if (c.counted) {
      EXPECT_STREQ(added, c.counted);
    }
  }
}

// A null environment value means the default is used. The option character applies only to a value
// that came from the environment.
TEST(BuiltinRules, F17TakesTheEnvironmentOrTheDefault) {
  char out[256];
  F17Value(out, "1", "C:\\DOS\\COMMAND.COM", "D:\\X\\Y");
  EXPECT_STREQ(out, "C:\\DOS");
  F17Value(out, "0", "C:\\DOS\\COMMAND.COM", "D:\\X\\Y");
  EXPECT_STREQ(out, "C:\\DOS\\COMMAND.COM");
  F17Value(out, "1", nullptr, "D:\\X\\Y");  // the default is not processed
  EXPECT_STREQ(out, "D:\\X\\Y");
  const std::string huge(300, 'e');
  F17Value(out, "0", huge.c_str(), "");
  EXPECT_EQ(std::string(out), std::string(255, 'e'));
}

TEST(BuiltinRules, F27Splits) {
  struct Case {
    const char* what;
    // Bit 0 trims spaces, bit 1 ignores case, bit 2 works from the last occurrence or the end, and
    // bit 3 reads the pattern as a character count.
    std::uint32_t flags;
    std::string source;
    std::string pattern;
    std::string left;
    std::string right;
  };
  // A matched pattern belongs to neither part, while a split by count drops nothing. Without a
  // match the whole source goes left when searching forwards and right when searching backwards.
  // Counts are clamped to the source: 99 from the start puts all of "ABC" on the left, and -3 puts
  // it all on the right.
  const Case cases[] = {
      {"first occurrence", 0, "C:\\A\\B", "\\", "C:", "A\\B"},
      {"last occurrence", 4, "C:\\A\\B", "\\", "C:\\A", "B"},
      {"a longer pattern", 0, "C:\\A\\B", "A\\", "C:\\", "B"},
      {"from the start", 8, "ABCDEFG", "2", "AB", "CDEFG"},
      {"from the end", 12, "ABCDEFG", "3", "ABCD", "EFG"},
      {"first, not found", 0, "ABC", "X", "ABC", ""},
      {"last, not found", 4, "ABC", "X", "", "ABC"},
      {"first, pattern longer than the source", 0, "AB", "ABC", "AB", ""},
      {"last, pattern longer than the source", 4, "AB", "ABC", "", "AB"},
      {"from the start past the end", 8, "ABC", "99", "ABC", ""},
      {"from the start, negative", 8, "ABC", "-3", "", "ABC"},
      {"from the end past the start", 12, "ABC", "99", "", "ABC"},
      {"from the end, negative", 12, "ABC", "-5", "ABC", ""},
      {"an occurrence at the very end", 0, "ABC", "C", "AB", ""},
      {"the pattern is the source", 4, "ABC", "ABC", "", ""},
      {"case-sensitive", 0, "abcXdef", "x", "abcXdef", ""},
      {"ignoring case, parts from the unchanged source", 2, "abcXdef", "x", "abc", "def"},
      {"trimmed of spaces", 1, " a , b ", ",", "a", "b"},
      {"only spaces are trimmed", 1, "\ta ,\tb", ",", "\ta", "\tb"},
      {"an empty pattern after expansion", 0, "ABC", "", "", "ABC"},
      {"a source past 255 characters", 4, std::string(300, 'a'), "b", "", std::string(255, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> left(256, '#');
    std::vector<char> right(256, '#');
    F27Split(c.flags, c.source.c_str(), c.pattern.c_str(), left.data(), right.data(), kNoSeams);
    EXPECT_EQ(std::string(left.data()), c.left);
    EXPECT_EQ(std::string(right.data()), c.right);
  }
  // The check looks at the texts before expansion, so "%EMPTY%" passes. That is how F27Split can
  // still meet an empty pattern, as in the table above.
  EXPECT_FALSE(F27Splits("", "x"));
  EXPECT_FALSE(F27Splits("a", ""));
  EXPECT_TRUE(F27Splits("a", "%EMPTY%"));
}

TEST(BuiltinRules, F12AnswersAndBit5) {
  SystemFacts nt;
  nt.windowsNT = nt.windows4OrLater = true;
  nt.display = true;
  nt.bitsPerPixel = 24;
  nt.width = 800;
  nt.height = 600;
  nt.physicalBytes = 4u << 20;
  nt.wave = true;
  SystemFacts w95 = nt;
  w95.windowsNT = false;
  w95.windows95 = true;
  SystemFacts dark;  // no device context
  struct Case {
    std::uint32_t test;
    const SystemFacts& facts;
    bool answer;
  } cases[] = {
      {32, nt, true},    {32, w95, false}, {0, nt, false},  {0, w95, true},   // test 0 and its inverse
      {42, dark, true},  {10, dark, false},                                   // always (exit failed's test)
      {35, nt, false},   {3, nt, true},                                       // never
      {33, nt, true},    {33, dark, false}, {34, nt, true}, {43, nt, true},  {44, nt, false},
      {48, nt, true},    {49, nt, false},                                     // 4 MB and 5 MB of memory
      {57, w95, true},   {58, w95, true},  {58, dark, false}, {59, nt, true},
      {60, nt, true},    {61, nt, false},  {62, nt, false},                  // wave, MIDI, both
      {63, nt, false},   {31, nt, true},                                      // no administrator
  };
  for (const Case& c : cases) EXPECT_EQ(F12Answer(c.test, c.facts), c.answer) << c.test;
  EXPECT_EQ(F12Property(42), SystemProperty::Always);
  EXPECT_EQ(F12Property(13), SystemProperty::Memory);
  EXPECT_EQ(F12Property(24 | 32), SystemProperty::Memory);
}

}  // namespace
}  // namespace vask::engine
