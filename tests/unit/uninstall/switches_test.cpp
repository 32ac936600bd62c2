// The uninstaller's command line as deployment tools and the entry's uninstall strings write it.
#include "switches.h"

#include <gtest/gtest.h>

namespace vask::undo {
namespace {

// Names match in either case. Quotes may wrap a whole switch or just its value and do not reach
// the result. An unknown switch sets the error but reading goes on: "/X /KEY=A" still yields the
// key A. An empty line is no error.
TEST(Switches, AsToolsWriteThem) {
  struct Case {
    const char* line;
    bool silent, noRestart;
    const char *key, *log, *result, *error;
  } cases[] = {
      {" /KEY=AcmeWidget /S", true, false, "AcmeWidget", "", "", ""},
      {"/s /norestart /key=Acme /LOG=C:\\u.log /RESULT=C:\\r.json", true, true, "Acme", "C:\\u.log", "C:\\r.json", ""},
      {"\"/LOG=C:\\My Logs\\u.log\" /KEY=\"Acme Widget\"", false, false, "Acme Widget", "C:\\My Logs\\u.log", "", ""},
      {"/LOG=\"C:\\My Logs\\u.log\"  ", false, false, "", "C:\\My Logs\\u.log", "", ""},
      {"/KEY=", false, false, "", "", "", "no value after /KEY="},
      {"/X /KEY=A", false, false, "A", "", "", "unknown switch /X"},
      {"", false, false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    const Switches s = ReadSwitches(c.line);
    EXPECT_EQ(s.silent, c.silent) << c.line;
    EXPECT_EQ(s.noRestart, c.noRestart) << c.line;
    EXPECT_EQ(s.key, c.key) << c.line;
    EXPECT_EQ(s.log, c.log) << c.line;
    EXPECT_EQ(s.result, c.result) << c.line;
    EXPECT_EQ(s.error, c.error) << c.line;
  }
}

// The space after the program name stays in the result. A quoted name ends at its closing quote,
// so the blank in "Program Files" does not split it; a bare name ends at the first blank.
TEST(Switches, ArgumentsAfterTheProgramName) {
  EXPECT_EQ(ArgumentsOf("\"C:\\Program Files\\A\\UNINSTALL.EXE\" /KEY=A"), " /KEY=A");
  EXPECT_EQ(ArgumentsOf("C:\\A\\UNINSTALL.EXE /S"), " /S");
  EXPECT_EQ(ArgumentsOf("UNINSTALL.EXE"), "");
}

}  // namespace
}  // namespace vask::undo
