/*
 * Pins down how message texts with printf-like placeholders are filled from one text, one number
 * or a list of arguments, and how results are cut to a fixed limit. The placeholder syntax is a
 * small subset of printf, and whatever falls outside it is copied through unchanged.
 */
#include "core/message_format.h"

#include <gtest/gtest.h>

#include <string>

namespace vask::engine {
namespace {

struct FormatCase {
  const char* format;
  const char* expected;
};

// The conversion letter does not matter here: %d takes the text as %s does. A doubled percent sign
// is consumed as a pair before a placeholder is looked for, so "%%s" yields a literal "%s".
TEST(FormatMessageText, FillsOnlyTheFirstPlaceholder) {
  const FormatCase cases[] = {
      {"Cannot create %s.", "Cannot create C:\\A.TXT."},
      {"%s", "C:\\A.TXT"},
      {"no placeholder", "no placeholder"},
      {"", ""},
      {"%s%s%n%x", "C:\\A.TXT%s%n%x"},          // later sequences stay literal, nothing else is read
      {"100%", "100%"},                          // a trailing percent sign
      {"100%% of %s", "100% of C:\\A.TXT"},
      {"%d is a text here", "C:\\A.TXT is a text here"},
      {"%ls and %hs", "C:\\A.TXT and %hs"},
      {"%5s %q %", "%5s %q %"},                  // widths and unknown conversions are plain text
      {"%%s", "%s"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMessageText(c.format, "C:\\A.TXT"), c.expected) << c.format;
}

TEST(FormatMessageNumber, RendersByConversion) {
  const struct {
    const char* format;
    long n;
    const char* expected;
  } cases[] = {
      {"Error %d.", 42, "Error 42."},
      {"%i", -7, "-7"},
      {"%ld", -2147483647L - 1, "-2147483648"},
      {"%u", -1, "4294967295"},                  // the 32-bit pattern, as on the engine's platform
      {"%x/%X", 255, "ff/%X"},
      {"%lx", 0xABCDEF, "abcdef"},
      {"%s KB", 12, "12 KB"},
      {"%c:", 'D', "D:"},
      {"none", 5, "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMessageNumber(c.format, c.n), c.expected) << c.format;
}

// A placeholder without an argument stays as written, whereas a null text fills its placeholder
// with nothing and a null format gives an empty result.
TEST(FormatMessageArgs, TakesArgumentsInOrderAndToleratesMissingOnes) {
  EXPECT_EQ(FormatMessageArgs("%ld KB more on drive %c:", {MessageArg::Number(512), MessageArg::Text("C")}),
            "512 KB more on drive C:");
  EXPECT_EQ(FormatMessageArgs("%s and %s and %s", {MessageArg::Text("a"), MessageArg::Text("b")}), "a and b and %s");
  EXPECT_EQ(FormatMessageArgs("%s", {MessageArg::Text(nullptr)}), "");
  EXPECT_EQ(FormatMessageArgs(nullptr, {MessageArg::Text("x")}), "");
}

// The limit applies to the finished text, whether its length comes from the argument or from the
// format itself.
TEST(FormatMessageText, CutsToTheMessageBuffer) {
  const std::string longText(2000, 'p');
  EXPECT_EQ(FormatMessageText("path %s", longText.c_str()).size(), kMessageTextLimit);
  const std::string longFormat(3000, 'f');
  EXPECT_EQ(FormatMessageText(longFormat.c_str(), "x"), std::string(kMessageTextLimit, 'f'));
}

// The size includes the terminator, so four bytes hold three characters. The second, shorter copy
// must end the text before the old 'c'.
TEST(CopyCut, AlwaysTerminates) {
  char buf[4];
  CopyCut(buf, sizeof buf, "abcdef");
  EXPECT_STREQ(buf, "abc");
  CopyCut(buf, sizeof buf, "ab");
  EXPECT_STREQ(buf, "ab");
}

}  // namespace
}  // namespace vask::engine
