/*
 * Tests the text rules behind the predefined directory variables: cutting the directory out of a
 * file path, the table of slots and labels, the prompt label, and the choice of a fonts directory.
 * The fonts rule asks a callback whether a probe file could be created, so the cases decide the
 * answer and see which path was tried.
 */
#include "variables/predefined_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vask::engine {
namespace {

// The cut comes first and the trailing backslash is dropped afterwards. A path without a backslash
// passes through the cut unchanged, so "SETUP.EXE" stays whole. Only one trailing backslash goes:
// "C:\\A\\\\" still ends in one.
TEST(PredefinedRules, DirectoryParts) {
  struct Case {
    const char* path;
    const char* directory;  // cut at the last backslash
    const char* value;      // then without one trailing backslash
  } cases[] = {
      {"C:\\SETUP\\SETUP.EXE", "C:\\SETUP", "C:\\SETUP"},
      {"C:\\SETUP.EXE", "C:", "C:"},
      {"C:\\TEMP\\NPB1A.tmp", "C:\\TEMP", "C:\\TEMP"},
      {"\\\\SERVER\\SHARE\\SETUP.EXE", "\\\\SERVER\\SHARE", "\\\\SERVER\\SHARE"},
      {"SETUP.EXE", "SETUP.EXE", "SETUP.EXE"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutAtLastBackslash(c.path), c.directory) << c.path;
    EXPECT_EQ(WithoutTrailingBackslash(CutAtLastBackslash(c.path)), c.value) << c.path;
  }
  struct Trail {
    const char* in;
    const char* out;
  } trails[] = {{"C:\\", "C:"}, {"C:\\WINDOWS\\", "C:\\WINDOWS"}, {"C:\\WINDOWS", "C:\\WINDOWS"},
                {"C:\\A\\\\", "C:\\A\\"}, {"\\", ""}, {"", ""}};
  for (const Trail& t : trails) EXPECT_EQ(WithoutTrailingBackslash(t.in), t.out) << t.in;
}

TEST(PredefinedRules, SlotsAndLabelsInOrder) {
  const std::vector<std::string> expected = {"3 WIN Windows", "4 SYS System", "5 SYS32 System32", "6 TEMP Temp",
                                             "7 INST Source"};
  std::vector<std::string> got;
  for (const PredefinedDirectory& d : kPredefinedDirectories)
    got.push_back(std::to_string(d.slot) + " " + d.name + " " + d.label);
  EXPECT_EQ(got, expected);
}

TEST(PredefinedRules, PromptLabelIsCutToAValue) {
  EXPECT_EQ(PathPromptLabel("Confirm the ", "Windows", " directory:"), "Confirm the Windows directory:");
  // The parts add up to 200 + 8 + 100 = 308 characters. The cut to 255 falls in the last part,
  // leaving 47 of its 100 characters and the directory name intact.
  const std::string label = PathPromptLabel(std::string(200, 'a'), "System32", std::string(100, 'b'));
  EXPECT_EQ(label.size(), 255u);
  EXPECT_EQ(label.substr(200, 8), "System32");
}

// Below version 4 the result is `sys` itself and nothing is probed. From version 4 on, Fonts under
// the shared directory is taken if the probe file can be created there; with no shared directory,
// a probe path that is too long or a failed probe, it is Fonts under `win`.
TEST(PredefinedRules, FontsDirectory) {
  const std::string shared = "C:\\WINDOWS";
  const std::string sharedSlash = "C:\\WINDOWS\\";
  // This directory has 243 characters; "\\Fonts\\" and the 12-character probe name would bring the
  // path to 262.
  const std::string longShared = "C:\\" + std::string(240, 'd');
  struct Case {
    const char* name;
    bool windows4;
    const std::string* sharedDir;
    bool probeCreated;
    std::string expected;
    const char* probe;  // the file tried, "" when none
  } cases[] = {
      {"below version 4", false, &shared, true, "C:\\WIN\\SYSTEM", ""},
      {"shared directory takes files", true, &shared, true, "C:\\WINDOWS\\Fonts", "C:\\WINDOWS\\Fonts\\NPVQINST.%$E"},
      {"shared directory with its backslash", true, &sharedSlash, true, "C:\\WINDOWS\\Fonts",
       "C:\\WINDOWS\\Fonts\\NPVQINST.%$E"},
      {"probe not created", true, &shared, false, "C:\\WIN\\Fonts", "C:\\WINDOWS\\Fonts\\NPVQINST.%$E"},
      {"no SharedDir", true, nullptr, true, "C:\\WIN\\Fonts", ""},
      {"probe path too long", true, &longShared, true, "C:\\WIN\\Fonts", ""},
  };
  for (const Case& c : cases) {
    FontsInputs in;
    in.sys = "C:\\WIN\\SYSTEM";
    in.win = "C:\\WIN";
    in.windows4OrLater = c.windows4;
    in.sharedDir = c.sharedDir;
    // Stays empty unless the callback runs, which tells a probe that failed from one that was
    // never tried.
    std::string tried;
    const std::string fonts = FontsDirectory(in, [&](const std::string& probe) {
      tried = probe;
      return c.probeCreated;
    });
    EXPECT_EQ(fonts, c.expected) << c.name;
    EXPECT_EQ(tried, c.probe) << c.name;
  }
}

}  // namespace
}  // namespace vask::engine
