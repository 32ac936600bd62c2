// The paths the uninstaller refuses to touch, whatever the log says.
#include "path_guard.h"

#include <gtest/gtest.h>

namespace vask::undo {
namespace {

// PathRefusal returns a reason, and an empty one means the path may be touched. The rows cover the
// form of the path first, then protected directories and the list of permitted roots.
TEST(PathGuard, RefusesWhatNoInstallationOwns) {
  // With an empty root list a path is not confined to particular directories; the Windows and
  // system directories themselves stay refused, in any letter case, though entries below them are
  // allowed.
  const GuardContext machine{"C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM32", {}};
  // With roots listed, a path must be one of them or lie below one. The match ends at a whole path
  // component, so D:\Apps\AcmeOther is not inside D:\Apps\Acme, and a system file accepted for the
  // machine is refused here.
  const GuardContext user{"C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM32", {"C:\\Users\\ann", "D:\\Apps\\Acme"}};
  struct Case {
    const char* path;
    PathUse use;
    const GuardContext* context;
    bool allowed;
  } cases[] = {
      {"C:\\Program Files\\Acme\\app.exe", PathUse::File, &machine, true},
      {"C:\\Program Files\\Acme", PathUse::Directory, &machine, true},
      {"C:\\WINDOWS\\SYSTEM32\\acme.dll", PathUse::File, &machine, true},  // a file there may be the installation's
      {"C:\\WINDOWS\\SYSTEM32\\Acme", PathUse::Directory, &machine, true},
      {"C:\\", PathUse::Directory, &machine, false},
      {"C:\\", PathUse::File, &machine, false},
      {"c:\\windows", PathUse::Directory, &machine, false},
      {"C:\\WINDOWS\\System32", PathUse::Directory, &machine, false},
      {"acme.dll", PathUse::File, &machine, false},
      {"\\\\server\\share\\x", PathUse::File, &machine, false},
      {"C:acme.dll", PathUse::File, &machine, false},
      {"C:\\Acme\\..\\WINDOWS", PathUse::Directory, &machine, false},
      {"C:\\Acme\\.\\x", PathUse::File, &machine, false},
      {"C:\\Acme\\\\x", PathUse::File, &machine, false},
      {"C:\\Acme\\", PathUse::Directory, &machine, false},
      {"C:\\WINDOWS.\\x", PathUse::File, &machine, false},
      {"C:\\Acme \\x", PathUse::File, &machine, false},
      {"C:\\Acme\\x.txt:stream", PathUse::File, &machine, false},
      {"C:\\Acme\\*.dll", PathUse::File, &machine, false},
      {"C:\\Acme\\nul", PathUse::File, &machine, false},
      {"C:\\Acme\\COM1.txt", PathUse::File, &machine, false},
      {"C:\\Acme\\Con\\x", PathUse::File, &machine, false},
      {"C:\\Acme\\COM10", PathUse::File, &machine, true},
      {"C:\\Acme\\console", PathUse::File, &machine, true},
      {"C:\\Users\\ann\\AppData\\x.ini", PathUse::File, &user, true},
      {"D:\\Apps\\Acme", PathUse::Directory, &user, true},
      {"D:\\Apps\\AcmeOther\\x", PathUse::File, &user, false},
      {"C:\\Users\\bob\\x.ini", PathUse::File, &user, false},
      {"C:\\WINDOWS\\SYSTEM32\\acme.dll", PathUse::File, &user, false},
  };
  // Device names count as whole components, with or without an extension: COM1.txt is refused,
  // while COM10 and console pass. Trailing dots and spaces are refused because Windows normally
  // drops them, which would turn "C:\WINDOWS." into the Windows directory.
  for (const Case& c : cases)
    EXPECT_EQ(PathRefusal(c.path, c.use, *c.context).empty(), c.allowed) << c.path << ": " << PathRefusal(c.path, c.use, *c.context);
}

}  // namespace
}  // namespace vask::undo
