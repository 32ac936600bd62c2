// Installing one file without the file system: package names, addresses, the status text and the
// paths of a wildcard pattern's files.
#include <gtest/gtest.h>

#include <string>

#include "install/install_rules.h"

namespace vask::engine {
namespace {

TEST(InstallRules, PackageNames) {
  struct Case {
    std::uint32_t number;
    const char* name;
  } cases[] = {{0, "PKG000"}, {35, "PKG00z"}, {36, "PKG010"}, {1297, "PKG101"}, {0x3FFF, "PKGcn3"}};
  for (const Case& c : cases) EXPECT_EQ(PackageName("PKG", c.number), c.name) << c.number;
}

TEST(InstallRules, Addresses) {
  struct Case {
    const char* source;
    bool address;
  } cases[] = {{"ftp://h/a", true}, {"HTTP://h/a", true}, {"http:/h", false}, {"https://h/a", false},
               {"C:\\ftp\\a", false}, {"ftp:/", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsDownloadAddress(c.source), c.address) << c.source;
}

TEST(InstallRules, FullDestinations) {
  struct Case {
    const char* path;
    bool full;
  } cases[] = {{"C:\\APP\\A.EXE", true}, {"z:\\a", true}, {"\\\\SERVER\\SHARE\\A", true},
               {"", false},  // a variable that expanded to nothing
               {"\\APP\\A.EXE", false}, {"APP\\A.EXE", false}, {"C:A.EXE", false}, {"C:", false},
               {"\\\\\\A", false}, {"1:\\A", false}, {"\\\\", false}};
  for (const Case& c : cases) EXPECT_EQ(IsFullDestination(c.path), c.full) << c.path;
}

TEST(InstallRules, StatusText) {
  EXPECT_EQ(StatusText("Copying ", "Program", "files", "C:\\APP\\A.EXE"), "Copying Program:\nC:\\APP\\A.EXE");
  EXPECT_EQ(StatusText("Copying ", "", "files", "C:\\A"), "Copying files:\nC:\\A");
}

TEST(InstallRules, PatternPaths) {
  const std::string pattern = "C:\\SRC\\*.*";
  const std::size_t base = PatternBaseLength(pattern);
  EXPECT_EQ(base, 6u);
  EXPECT_EQ(PatternBaseLength("*.TXT"), 0u);

  EXPECT_EQ(PatternEntryPath(pattern, "A").value(), "C:\\SRC\\A");
  EXPECT_EQ(PatternEntryPath("*.TXT", "F.TXT").value(), "F.TXT");
  EXPECT_EQ(SubdirectoryPattern("C:\\SRC\\A", pattern).value(), "C:\\SRC\\A\\*.*");
  EXPECT_EQ(SubdirectoryPattern("C:\\SRC\\A\\B", "C:\\SRC\\A\\*.*").value(), "C:\\SRC\\A\\B\\*.*");

  // The file C:\SRC\A\B\F.TXT goes below the destination with its relative path.
  EXPECT_EQ(PatternFileDestination("%DEST%", "C:\\SRC\\A\\B\\F.TXT", base).value(), "%DEST%\\A\\B\\F.TXT");
  // A percent sign in a found name survives the destination's expansion.
  EXPECT_EQ(PatternFileDestination("%DEST%", "C:\\SRC\\100%.TXT", base).value(), "%DEST%\\100%%.TXT");
  EXPECT_EQ(EscapePercent("a%b%%"), "a%%b%%%%");
}

TEST(InstallRules, DeepPathsAreRefusedNotCut) {
  const std::string deep = "C:\\" + std::string(240, 'D') + "\\";
  EXPECT_TRUE(PatternEntryPath(deep + "*.*", std::string(252 - deep.size(), 'n')).has_value());
  EXPECT_FALSE(PatternEntryPath(deep + "*.*", std::string(256 - deep.size(), 'n')).has_value());
  EXPECT_FALSE(SubdirectoryPattern(deep + std::string(20, 'S'), deep + "*.*").has_value());
  EXPECT_FALSE(PatternFileDestination("%D%", std::string(256, 'x'), 0).has_value());
}

}  // namespace
}  // namespace vask::engine
