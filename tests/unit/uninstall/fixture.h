// A small script's tie table and the texts of its log records, shared by the uninstaller's tests.
#pragma once

#include <string>

#include "vask/format/tie_table.h"
#include "pattern.h"

namespace vask::undo::fixture {

inline format::TieTable Table() {
  using E = format::TieEntry;
  return {{
      E{0, 0, 0, {"%MAINDIR%\\app.exe"}},
      E{0, 0, 0, {"%MAINDIR%\\readme.txt"}},
      E{0, 0x02, 0, {"%SYS%\\acme.dll"}},                    // shared
      E{18, 0, 0x81, {"%MAINDIR%\\docs"}},                   // a wildcard source, recursive
      E{10, 2, 0, {"Software\\Acme", "%MAINDIR%", "Path"}},
      E{10, 2, 3, {"Software\\Acme", "5", "Count"}},
      E{10, 2, 4, {"Software\\Acme", "01ff", "Blob"}},
      E{10, 0x82, 0, {"Software\\Old", "", ""}},              // delete the key
      E{10, 2, 0, {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Acme", "Acme", "DisplayName"}},
      E{5, 0, 0, {"acme.ini", "Main", "Dir=%MAINDIR%\r\nMode=fast"}},
      E{4, 0, 0, {"[CreateGroup(Acme)]", "[CreateGroup(Acme FR)]"}},
      E{4, 0, 0, {"[AddItem(%MAINDIR%\\app.exe,Acme App,,0)]"}},
      // As the compiler's short forms write them: quoted, so commas and brackets are the names'.
      E{4, 0, 0, {"[CreateGroup(\"Acme, Tools\"", "[AddItem(\"%MAINDIR%\\tool.exe\",\"Tool (x86)\")]"}},
      E{17, 0, 0, {"%MAINDIR%\\data\\cache\\x"}},
      E{9, 0, 0, {"", "f1"}},
  }};
}

inline const Bindings kBound = {{"WIN", "C:\\WINDOWS"}, {"SYS", "C:\\WINDOWS\\SYSTEM32"}};

inline std::string Start(const char* title = "Acme") {
  return std::string("***  Installation Started 01/02/27 3:04  ***\r\nTitle: ") + title + "\r\nSource: C:\\SETUP.EXE\r\n";
}

inline std::string EntryRecord() {
  return "RegDB Key: Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Acme\r\nRegDB Val: Acme\r\nRegDB Name: DisplayName\r\n"
         "RegDB Root: 2\r\n";
}

}  // namespace vask::undo::fixture
