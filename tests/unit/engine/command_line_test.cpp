/*
 * Checks how a command line and the program's own directory are turned into a run mode, an answer
 * file path and an extraction target. Names are bounded to 255 characters, and an answer file name
 * without a backslash is joined to the given directory.
 */
#include "lifecycle/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace vask::engine {
namespace {

struct SwitchCase {
  const char* commandLine;
  RunMode mode;
  const char* answerFile;
  const char* extractTarget;
};

// Only a switch at the very start counts, in either case, so "x /T" installs and "/M /T" ignores
// the second switch. An '=' after M turns asking for directories into a normal install with an
// answer file. An unclosed quote takes the rest of the line, and an extraction target keeps its
// inner blanks.
TEST(CommandLine, SwitchTable) {
  const std::string longName(300, 'a');
  const SwitchCase cases[] = {
      {"", RunMode::Install, "", ""},
      {"setup", RunMode::Install, "", ""},
      {"x /T", RunMode::Install, "", ""},
      {"/", RunMode::Install, "", ""},
      {"/Q", RunMode::Install, "", ""},
      {"/T", RunMode::Test, "", ""},
      {"/t extra", RunMode::Test, "", ""},
      {"/m", RunMode::AskDirectories, "", ""},
      {"/M", RunMode::AskDirectories, "", ""},
      {"/M /T", RunMode::AskDirectories, "", ""},
      {"/M=answers.txt", RunMode::Install, "C:\\SETUP\\answers.txt", ""},
      {"/m=answers.txt /T", RunMode::Install, "C:\\SETUP\\answers.txt", ""},
      {"/M=D:\\data\\a.ini", RunMode::Install, "D:\\data\\a.ini", ""},
      {"/M=\"my answers.txt\" /T", RunMode::Install, "C:\\SETUP\\my answers.txt", ""},
      {"/M=\"D:\\x y\\a.ini", RunMode::Install, "D:\\x y\\a.ini", ""},
      {"/M=", RunMode::Install, "C:\\SETUP\\", ""},
      {"/X", RunMode::Extract, "", ""},
      {"/X   C:\\OUT DIR", RunMode::Extract, "", "C:\\OUT DIR"},
      {"/xC:\\OUT", RunMode::Extract, "", "C:\\OUT"},
      {"/Z C:\\T", RunMode::ExtractZero, "", "C:\\T"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    const CommandLineSwitch s = ParseCommandLine(c.commandLine, "C:\\SETUP");
    EXPECT_EQ(s.mode, c.mode);
    EXPECT_EQ(s.answerFile, c.answerFile);
    EXPECT_EQ(s.extractTarget, c.extractTarget);
  }
}

TEST(CommandLine, LongNamesAreCutTo255) {
  const std::string name(300, 'a');
  EXPECT_EQ(ParseCommandLine("/X " + name, "C:\\S").extractTarget.size(), 255u);
  const auto answer = ParseCommandLine("/M=D:\\" + name, "C:\\S").answerFile;
  EXPECT_EQ(answer.size(), 255u);
  // The start survives the cut, and a name with its own directory is not joined to "C:\\S".
  EXPECT_EQ(answer.substr(0, 3), "D:\\");
  // A name without a backslash is joined to the host directory and the whole path still fits.
  EXPECT_EQ(ParseCommandLine("/M=" + name, "C:\\S\\").answerFile.size(), 255u);
}

// The last backslash is dropped as well, so a file in the root gives "C:" rather than "C:\\".
TEST(CommandLine, DirectoryOf) {
  EXPECT_EQ(DirectoryOf("C:\\A\\B.EXE"), "C:\\A");
  EXPECT_EQ(DirectoryOf("B.EXE"), "");
  EXPECT_EQ(DirectoryOf("C:\\B.EXE"), "C:");
}

}  // namespace
}  // namespace vask::engine
