/*
 * Checks how paths are split at backslashes: the directory prefixes of a path, its file name and
 * the path without its last component. The splitting is purely textual and needs no disk.
 */
#include "files/path_names.h"
#include "files/path_prefixes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vask::engine {
namespace {

std::vector<std::string> Prefixes(const std::string& path) {
  std::vector<std::string> out;
  for (std::size_t n : DirectoryPrefixLengths(path)) out.push_back(path.substr(0, n));
  return out;
}

// Each backslash ends one prefix, so "C:\NEW\" includes "C:\NEW" but "C:\NEW" gives just "C:". A
// UNC path also yields "" and "\" from its two leading backslashes.
TEST(PathPrefixes, DirectoriesTriedForAPath) {
  struct Case {
    const char* path;
    std::vector<std::string> tried;
  } cases[] = {
      {"C:\\A\\B\\F.TXT", {"C:", "C:\\A", "C:\\A\\B"}},
      {"C:\\NEW\\", {"C:", "C:\\NEW"}},
      {"C:\\NEW", {"C:"}},
      {"\\\\SERVER\\SHARE\\DIR\\F", {"", "\\", "\\\\SERVER", "\\\\SERVER\\SHARE", "\\\\SERVER\\SHARE\\DIR"}},
      {"NOSLASH", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Prefixes(c.path), c.tried) << c.path;
}

TEST(PathNames, FileNamePartAndCutLastComponent) {
  struct Case {
    const char* path;
    const char* name;
    const char* cut;
  } cases[] = {
      {"C:\\APP\\BIN\\X.DLL", "X.DLL", "C:\\APP\\BIN"},
      {"C:\\X.DLL", "X.DLL", "C:"},
      {"\\X.DLL", "X.DLL", ""},  // the only backslash is the first character
      {"X.DLL", "X.DLL", ""},
      {"C:\\APP\\", "", "C:\\APP"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(FileNamePart(c.path), c.name) << c.path;
    std::string path = c.path;
    // Cuts in place by writing a NUL; the string's size() does not change, so the result is
    // compared through c_str().
    CutLastComponent(path.data());
    EXPECT_STREQ(path.c_str(), c.cut) << c.path;
  }
}

}  // namespace
}  // namespace vask::engine
