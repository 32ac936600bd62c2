// The setup program's command line: its own switches taken out, the rest for the engine.
#include <gtest/gtest.h>

#include "command_line.h"

namespace vask::host {
namespace {

TEST(SetupSwitches, DestinationLogAndResult) {
  const struct {
    const char* args;
    const char* destination;  // nullptr: no /D=
    const char* log;
    const char* result;
    const char* engine;
    bool silent;
  } cases[] = {
      {"/S /D=C:\\Program Files\\Acme Widget", "C:\\Program Files\\Acme Widget", nullptr, nullptr, "", true},
      // Unquoted, the directory takes the rest of the line, switches included, blanks at its end not.
      {"/D=C:\\A  B /S  ", "C:\\A  B /S", nullptr, nullptr, "", false},
      {"/d=\"C:\\Program Files\\Acme\" /S /T", "C:\\Program Files\\Acme", nullptr, nullptr, "/T", true},
      {"/D=\"C:\\no end", "C:\\no end", nullptr, nullptr, "", false},
      {"/D=", "", nullptr, nullptr, "", false},
      {"/LOG=run.txt /RESULT=\"C:\\my dir\\r.json\" /S", nullptr, "run.txt", "C:\\my dir\\r.json", "", true},
      {"/T /log=\"\" /M=a.txt", nullptr, "", nullptr, "/T /M=a.txt", false},
      {"/RESULT=r.json /D=\"D:\\x\" /X out", "D:\\x", nullptr, "r.json", "/X out", false},
      // A value switch quoted whole, as programs quote an argument with blanks; other quoted
      // text is never a switch, and a word that only begins like one is the engine's.
      {"\"/D=C:\\a b\" \"/LOG=C:\\l g\" /S", "C:\\a b", "C:\\l g", nullptr, "", true},
      {"/T \"/S\" \"/D=x\"y\" /DIR=y", nullptr, nullptr, nullptr, "/T \"/S\" \"/D=x\"y\" /DIR=y", false},
  };
  for (const auto& c : cases) {
    const SetupSwitches s = ParseSetupSwitches(c.args);
    const auto same = [](const std::optional<std::string>& got, const char* want) {
      return want ? got && *got == want : !got;
    };
    EXPECT_TRUE(same(s.destination, c.destination)) << c.args << ": " << s.destination.value_or("(none)");
    EXPECT_TRUE(same(s.logFile, c.log)) << c.args;
    EXPECT_TRUE(same(s.resultFile, c.result)) << c.args;
    EXPECT_EQ(s.engineLine, c.engine) << c.args;
    EXPECT_EQ(s.silent, c.silent) << c.args;
  }
}

TEST(SetupSwitches, FullDirectories) {
  const struct {
    const char* dir;
    bool full;
    const char* normal;
  } cases[] = {
      {"C:\\Program Files\\Acme", true, "C:\\Program Files\\Acme"},
      {"c:/apps/acme/", true, "c:\\apps\\acme"},
      {"D:\\", true, "D:\\"},
      {"\\\\server\\share\\apps\\", true, "\\\\server\\share\\apps"},
      {"\\\\server\\share", true, "\\\\server\\share"},
      {"acme", false, nullptr},
      {"..\\acme", false, nullptr},
      {"\\apps\\acme", false, nullptr},
      {"C:apps", false, nullptr},
      {"C:", false, nullptr},
      {"\\\\server", false, nullptr},
      {"\\\\server\\", false, nullptr},
      {"\\\\\\share", false, nullptr},
      {"", false, nullptr},
      {"C:\\a|b", false, nullptr},
      {"C:\\a\"b", false, nullptr},
      {"C:\\a*", false, nullptr},
      {"C:\\a\tb", false, nullptr},
      {"C:\\a:b", false, nullptr},
      {"1:\\a", false, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsFullDirectory(c.dir), c.full) << c.dir;
    if (c.normal) {
      EXPECT_EQ(NormalDirectory(c.dir), c.normal) << c.dir;
    }
  }
  EXPECT_TRUE(IsFullDirectory("C:\\" + std::string(252, 'a')));
  EXPECT_FALSE(IsFullDirectory("C:\\" + std::string(253, 'a')));
}

}  // namespace
}  // namespace vask::host
