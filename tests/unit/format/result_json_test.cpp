// The result file's text: what a deployment tool's JSON reader must accept whatever the paths hold.
#include "vask/format/result_json.h"

#include <gtest/gtest.h>

namespace vask::format::result {
namespace {

// Bytes that are not valid UTF-8 are read as Windows-1252 and written as UTF-8. In the cut
// sequence, E2 becomes U+00E2 (C3 A2) and 82 becomes U+201A (E2 80 9A). A byte with no 1252
// character, such as 81, is escaped by its own value.
TEST(ResultJson, StringsAreValidJsonWhateverTheyHold) {
  struct Case {
    const char* what;
    std::string text, json;
  } cases[] = {
      {"a path's backslashes", "C:\\A B\\x.dll", R"("C:\\A B\\x.dll")"},
      {"quotes and controls", "a\"b\r\n\t\x01\x7f", R"("a\"b\r\n\t\u0001\u007f")"},
      {"valid UTF-8 kept", "\xC3\xA9\xE2\x82\xAC", "\"\xC3\xA9\xE2\x82\xAC\""},
      {"an ANSI byte read as Windows-1252", "caf\xE9 \x80", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
      {"a cut UTF-8 sequence", "\xE2\x82", "\"\xC3\xA2\xE2\x80\x9A\""},
      {"an overlong form and a surrogate", "\xC0\xAF\xED\xA0\x80", "\"\xC3\x80\xC2\xAF\xC3\xAD\xC2\xA0\xE2\x82\xAC\""},
      {"an undefined 1252 byte is escaped", "\x81", R"("\u0081")"},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.what;
}

TEST(ResultJson, TheObjectHoldsEveryFieldAndTheListsOnlyWhenGiven) {
  RunResult r;
  r.outcome = kSuccess;
  r.exitCode = 3010;
  r.restartNeeded = true;
  r.queuedForRestart = {"C:\\A.DLL", "C:\\B.DLL"};
  r.log = "L";
  r.installLog = "I";
  EXPECT_EQ(ResultJson(r),
            "{\"outcome\": \"success\",\n \"exitCode\": 3010,\n \"restartNeeded\": true,\n"
            " \"queuedForRestart\": [\"C:\\\\A.DLL\", \"C:\\\\B.DLL\"],\n \"log\": \"L\",\n \"installLog\": \"I\",\n"
            " \"error\": \"\"}\n");
  // From here both lists are set. An empty list that is set is written as [], while the unset ones
  // above left no key at all.
  r.kept = std::vector<PathReason>{{"C:\\K", "changed since"}};
  r.failed = std::vector<PathReason>{};
  const std::string text = ResultJson(r);
  // The leading comma and the closing brace are part of the search, so the lists must come last in
  // the object, `kept` before `failed`.
  EXPECT_NE(text.find(",\n \"kept\": [{\"path\": \"C:\\\\K\", \"reason\": \"changed since\"}],\n \"failed\": []}"),
            std::string::npos)
      << text;
}

TEST(ResultJson, Utf16ToUtf8) {
  EXPECT_EQ(Utf8FromUtf16(u"A\u00e9\u20ac"), "A\xC3\xA9\xE2\x82\xAC");
  // A surrogate pair joins into one character: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four
  // bytes in UTF-8.
  EXPECT_EQ(Utf8FromUtf16(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
  // A high surrogate without its low half becomes U+FFFD, and the unit after it is still
  // converted.
  EXPECT_EQ(Utf8FromUtf16(std::u16string{0xD83D, u'x'}), "\xEF\xBF\xBDx");
}

}  // namespace
}  // namespace vask::format::result
