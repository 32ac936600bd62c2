// Script texts with variables as wildcards against logged texts.
#include "pattern.h"

#include <gtest/gtest.h>

namespace vask::undo {
namespace {

const Bindings kBound = {{"WIN", "C:\\WINDOWS"}, {"sys", "C:\\WINDOWS\\SYSTEM32"}};

TEST(Pattern, WholeTexts) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"%MAINDIR%\\app.exe", "C:\\Program Files\\Acme\\APP.EXE", true},
      {"%MAINDIR%\\app.exe", "C:\\Program Files\\Acme\\app.exe.bak", false},
      {"%MAINDIR%\\app.exe", "\\app.exe", true},  // a variable may be empty
      {"%SYS%\\acme.dll", "C:\\WINDOWS\\SYSTEM32\\ACME.DLL", true},
      {"%SYS%\\acme.dll", "D:\\ELSEWHERE\\acme.dll", false},  // a bound variable is its value
      {"%WIN%\\win.ini", "C:\\WINDOWS\\WIN.INI", true},
      {"%A%%B%x", "x", true},
      {"%A%-%B%", "1-2-3", true},
      {"100%", "100%", true},  // no name between the signs: literal
      {"%NOT A NAME%", "%not a name%", true},
      {"%ABCDEFGHIJKLMNO%", "anything", false},  // 15 letters is no variable: literal
      {"", "", true},
      {"", "x", false},
      {"%X%", "", true},
      {"a%X%b%Y%c", "abxbc", true},
      {"a%X%b%Y%c", "abxbd", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PatternMatches(c.pattern, c.text, kBound), c.matches) << c.pattern << " ~ " << c.text;
}

TEST(Pattern, LongTextsNeedNoTableOfTheirSize) {
  const std::string data(30000, 'a');
  EXPECT_TRUE(PatternMatches("%A%a%B%a%C%", data));
  EXPECT_FALSE(PatternMatches("%A%b%B%", data));
}

}  // namespace
}  // namespace vask::undo
