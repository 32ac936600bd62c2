/*
 * Checks ConvertPathForm, which rewrites a path in its own buffer to the long or short names of
 * its components. The file system is replaced by Lookup over a fixed table, so the results do not
 * depend on the disk.
 */
#include "files/path_forms.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vask::engine {
namespace {

// A small file system: what each existing path's last component is called, long and short.
const std::map<std::string, FoundEntry> kEntries = {
    {"C:\\Program Files", {"Program Files", "PROGRA~1"}},
    {"C:\\Program Files\\My App", {"My App", "MYAPP~1"}},
    {"C:\\Program Files\\My App\\a.txt", {"a.txt", ""}},
    {"C:\\progra~1", {"Program Files", "PROGRA~1"}},
    {"D:\\work", {"Work", ""}},
    {"\\\\srv\\share\\Long Name", {"Long Name", "LONGNA~1"}},
};

// Matches the exact spelling, case included. "c:\Program Files" is therefore found only because
// the drive letter is made upper case first, and "My App" only when its parent is still in its
// original form.
bool Lookup(const std::string& path, FoundEntry& entry) {
  auto it = kEntries.find(path);
  if (it == kEntries.end()) return false;
  entry = it->second;
  return true;
}

// An empty short name, as for a.txt, means that the long name is used; a component that is not
// found stays as given.
TEST(PathForms, ExistingComponentsTakeTheirForm) {
  struct Case {
    const char* path;
    PathForm form;
    const char* expected;
  } cases[] = {
      {"C:\\Program Files\\My App\\a.txt", PathForm::Short, "C:\\PROGRA~1\\MYAPP~1\\a.txt"},
      {"c:\\Program Files\\My App\\new.txt", PathForm::Short, "C:\\PROGRA~1\\MYAPP~1\\new.txt"},  // last one missing
      {"C:\\progra~1", PathForm::Long, "C:\\Program Files"},
      {"C:\\Program Files\\", PathForm::Short, "C:\\PROGRA~1\\"},
      {"D:", PathForm::Short, "D:"},                                   // a bare drive
      {"D:\\", PathForm::Short, "D:\\"},
      {"work", PathForm::Long, "D:\\Work"},                            // under the current directory
      {"\\\\srv\\share\\Long Name", PathForm::Short, "\\\\srv\\share\\LONGNA~1"},  // the UNC root is kept
      {"\\\\srv", PathForm::Short, "\\\\srv"},
  };
  for (const Case& c : cases) {
    char path[256];
    std::snprintf(path, sizeof path, "%s", c.path);
    ConvertPathForm(path, sizeof path, c.form, "D:\\", Lookup);
    EXPECT_STREQ(path, c.expected) << c.path;
  }
}

TEST(PathForms, ResultIsCutToTheBuffer) {
  char path[12] = "work";
  ConvertPathForm(path, sizeof path, PathForm::Long, "D:\\a\\very\\long\\current", Lookup);
  // Eleven characters and the NUL fill the 12 bytes.
  EXPECT_EQ(std::string(path), std::string("D:\\a\\very\\l"));
}

}  // namespace
}  // namespace vask::engine
