// Normalising a typed destination and planning the destination check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/directory_rules.h"

namespace vask::engine {
namespace {

TEST(NormaliseDirectory, Forms) {
  struct Case {
    const char* value;
    const char* normal;
  } cases[] = {
      {" D:\\Apps\\Tool\\ ", "D:\\Apps\\Tool"},
      {"Apps", "C:\\Apps"},
      {"\\Apps\\", "C:\\Apps"},
      {"D:\\", "D:"},
      {"D:", "D:"},
      {"D:Apps", "D:\\Apps"},
      {"", "C:"},
      {"  \\\\ ", "C:"},
      {"\\\\server\\share\\dir\\", "\\\\server\\share\\dir"},
      {"Dir\\x:y", "C:\\Dir\\x:y"},  // a colon after a backslash is no drive
  };
  // The 'C' completes values that name no drive. Outer blanks and final backslashes go, so a root
  // is left as the bare "D:", and a value of nothing but those becomes "C:".
  for (const Case& c : cases) EXPECT_EQ(NormaliseDirectory(c.value, 'C'), c.normal) << c.value;
}

TEST(NormaliseDirectory, StaysWithinAVariable) {
  const std::string full(255, 'a');
  // The added "E:\" makes 258 characters, so the last three are cut from the end and the drive
  // stays whole.
  const std::string normal = NormaliseDirectory(full, 'E');
  EXPECT_EQ(normal.size(), 255u);
  EXPECT_EQ(normal.substr(0, 4), "E:\\a");
}

TEST(NormaliseDirectory, DriveOfAPathWithoutOne) {
  EXPECT_EQ(DefaultDriveLetter("d:\\work", "C:\\WINDOWS"), 'D');
  // The current directory on a network share has no drive: the Windows directory's, never '@'.
  EXPECT_EQ(DefaultDriveLetter("\\\\server\\share", "E:\\WINNT"), 'E');
  // Neither path has a drive letter here, which leaves 'C' as the last resort.
  EXPECT_EQ(DefaultDriveLetter("\\\\server\\share", "\\\\server\\win"), 'C');
}

TEST(DirectoryCheck, Plans) {
  using Steps = std::vector<std::string>;
  struct Case {
    const char* destination;
    const char* root;
    Steps steps;
  } cases[] = {
      {"C:\\Apps\\Tool\\Bin", "", {"C:\\Apps", "C:\\Apps\\Tool", "C:\\Apps\\Tool\\Bin"}},
      {"C:", "C:", {}},
      {"C:\\", "C:\\", {}},
      {"\\\\srv\\share\\A\\B", "", {"\\\\srv\\share\\A", "\\\\srv\\share\\A\\B"}},
      {"\\\\srv\\share", "\\\\srv\\share", {}},
  };
  // The root is filled only when the destination is nothing but a root, and then there are no
  // steps. Otherwise the steps run from the first directory below the drive or share down to the
  // destination, each parent before its child.
  for (const Case& c : cases) {
    const DirectoryCheckPlan plan = PlanDirectoryCheck(c.destination);
    EXPECT_EQ(plan.root, c.root) << c.destination;
    EXPECT_EQ(plan.steps, c.steps) << c.destination;
  }
}

TEST(DirectoryCheck, ExistingDirectoryExceptions) {
  // Only the form without a backslash counts as a drive alone, while a share may end in one.
  EXPECT_TRUE(IsDriveAlone("C:"));
  EXPECT_FALSE(IsDriveAlone("C:\\"));
  EXPECT_TRUE(IsBareShare("\\\\srv\\share"));
  EXPECT_TRUE(IsBareShare("\\\\srv\\share\\"));
  EXPECT_FALSE(IsBareShare("\\\\srv\\share\\dir"));
  // A server name without a share is not a share.
  EXPECT_FALSE(IsBareShare("\\\\srv"));
  EXPECT_FALSE(IsBareShare("C:\\Apps"));
}

}  // namespace
}  // namespace vask::engine
