/*
 * Pins the exact text of the install log's records, byte for byte, with CR LF line ends. The
 * builders return strings that the caller can join, and some records depend on what follows them.
 * Further tests cover Program Manager commands turned into icon records, line breaks inside fields
 * and the default place of the log file. The log's reader depends on these labels, so a changed
 * text here also changes what can be read back.
 */
#include "log/log_records.h"

#include <gtest/gtest.h>

#include <string>

namespace vask::engine {
namespace {

using vask::format::CivilTime;

// The start time has two-digit month, day and year, an hour without a leading zero and no seconds:
// 2024-03-07 9:05:59 gives "03/07/24 9:05", and the year 2000 gives "00".
TEST(LogRecords, Texts) {
  // Optional lines are left out rather than written empty: an INI entry without an old value has
  // no "INI Old", and a registry value drops an empty name, a null or "0" type and a root of 0.
  // Titles and sources are written even when empty. The old registry strings form a list closed by
  // an empty string: "a\0b\0c\0" gets its second closing NUL from the literal itself and gives
  // three "RegDB Old" lines.
  struct Case {
    const char* what;
    // A version refusal that is not shared ends in a single blank, so the File record joined to it
    // starts with " File Copy". A date refusal writes that line itself, and leaves it out when the
    // path is null.
    std::string record;
    const char* text;
  } cases[] = {
      {"start", StartRecord({2024, 3, 7, 9, 5, 59}, "Widget Setup", "C:\\DL\\SETUP.EXE"),
       "***  Installation Started 03/07/24 9:05  ***\r\nTitle: Widget Setup\r\nSource: C:\\DL\\SETUP.EXE\r\n"},
      {"start in the afternoon of 2000", StartRecord({2000, 12, 31, 23, 59, 0}, "", ""),
       "***  Installation Started 12/31/00 23:59  ***\r\nTitle: \r\nSource: \r\n"},
      {"uninstall MIF", UninstallMifRecord({"W.MIF", "Acme", "Widget", "2.1", "123"}),
       "Uninstall MIF: W.MIF\r\nManufacturer: Acme\r\nProduct: Widget\r\nVersion Number: 2.1\r\nSerial Number: 123\r\n"},
      {"made dir", MadeDirRecord("C:\\APP"), "Made Dir: C:\\APP\r\n"},
      {"file copy", FileRecord(false, "C:\\APP\\A.EXE"), "File Copy: C:\\APP\\A.EXE\r\n"},
      {"file overwrite", FileRecord(true, "C:\\APP\\A.EXE"), "File Overwrite: C:\\APP\\A.EXE\r\n"},
      {"backup", BackupRecord("C:\\BAK\\A.001"), "Backup Copy: C:\\BAK\\A.001\r\n"},
      {"in use", InUseRecord("C:\\WIN\\X.DLL"), "In Use: C:\\WIN\\X.DLL Not Copied\r\n"},
      {"date refusal", DateRefusalRecord("C:\\A.DLL"), "Date/Time: Following file not copied.\r\n File Copy: C:\\A.DLL\r\n"},
      {"date refusal, shared", DateRefusalRecord(nullptr), "Date/Time: Following file not copied.\r\n"},
      {"version refusal then its File record",
       VersionRefusalRecord(false) + FileRecord(false, "C:\\A.DLL"),
       "Version: Following file not copied.\r\n File Copy: C:\\A.DLL\r\n"},
      {"version refusal, shared", VersionRefusalRecord(true) + FileRecord(false, "C:\\A.DLL"),
       "Version: Following file not copied.\r\nFile Copy: C:\\A.DLL\r\n"},
      {"INI new", IniNewRecord(), "INI New: Created INI\r\n"},
      {"INI without an old value", IniRecord("C:\\W\\A.INI", "S", "K", "", "v"),
       "INI File: C:\\W\\A.INI\r\nINI Sect: S\r\nINI Item: K\r\nINI Val: v\r\n"},
      {"INI with an old value", IniRecord("A.INI", "S", "K", "old", "new"),
       "INI File: A.INI\r\nINI Sect: S\r\nINI Item: K\r\nINI Val: new\r\nINI Old: old\r\n"},
      {"remove key", RemoveKeyRecord("Software\\Acme"), "Remove Key: Software\\Acme\r\n"},
      {"registry value, all parts", RegistryValueRecord("Software\\Acme", "1", "a\0b\0c\0", "Count", "3", 2),
       "RegDB Key: Software\\Acme\r\nRegDB Val: 1\r\nRegDB Name: Count\r\nRegDB Type: 3\r\nRegDB Root: 2\r\n"
       "RegDB Old: a\r\nRegDB Old: b\r\nRegDB Old: c\r\n"},
      {"registry default value of a string type, root 0, nothing before", RegistryValueRecord("K", "v", nullptr, "", "0", 0),
       "RegDB Key: K\r\nRegDB Val: v\r\n"},
      {"registry: empty old list, no type", RegistryValueRecord("K", "v", "", "N", nullptr, 1),
       "RegDB Key: K\r\nRegDB Val: v\r\nRegDB Name: N\r\nRegDB Root: 1\r\n"},
      {"self-register", SelfRegisterRecord(true, "C:\\A.OCX"), "Self-Register: C:\\A.OCX\r\n"},
      {"could not self-register", SelfRegisterRecord(false, "C:\\A.OCX"), "Could not Self-Register: C:\\A.OCX\r\n"},
      {"file edit", FileEditRecord("C:\\AUTOEXEC.BAT", "C:\\AUTOEXEC.001"),
       "File Edit: C:\\AUTOEXEC.BAT\r\nBackup Copy: C:\\AUTOEXEC.001\r\n"},
      {"add device", AddDeviceRecord("C:\\WIN\\SYSTEM\\X.386"), "Add Device: C:\\WIN\\SYSTEM\\X.386\r\n"},
      {"DirectX", DirectXRecord(-9), "DirectX: Could not install, error -9.\r\n"},
      {"user rights", UserRightsRecord(), "User Rights: Admin\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.record, c.text) << c.what;
}

// AddItem has the command line first and the name second, while the record writes the name first.
// A missing name still gives an "Icon Name" line. Commands other than CreateGroup and AddItem, and
// a bare "[", give an empty string, so nothing is logged for them.
TEST(LogRecords, ProgramManagerCommands) {
  struct Case {
    const char* command;
    const char* record;
  } cases[] = {
      {"[CreateGroup(Acme Tools,ACME.GRP)]", "Icon Group: Acme Tools\r\n"},
      {"[CreateGroup(Acme)]", "Icon Group: Acme\r\n"},
      {"[AddItem(C:\\ACME\\A.EXE,Acme,C:\\ACME\\A.ICO,0)]", "Icon Name: Acme\r\nIcon Cmd: C:\\ACME\\A.EXE\r\n"},
      // A name closed by the bracket: the command's ")]" is not part of it, its own brackets are.
      {"[AddItem(A.EXE,Acme)]", "Icon Name: Acme\r\nIcon Cmd: A.EXE\r\n"},
      {"[AddItem(A.EXE,Readme (English))]", "Icon Name: Readme (English)\r\nIcon Cmd: A.EXE\r\n"},
      {"[AddItem(A.EXE)]", "Icon Name: \r\nIcon Cmd: A.EXE\r\n"},
      // Quoted arguments: recorded without their quotes; their commas and brackets are their own.
      {"[CreateGroup(\"Acme Tools\",1)]", "Icon Group: Acme Tools\r\n"},
      {"[CreateGroup(\"Acme (Tools), Inc.\")]", "Icon Group: Acme (Tools), Inc.\r\n"},
      {"[AddItem(\"C:\\A,B\\A.EXE\",\"My App\")]", "Icon Name: My App\r\nIcon Cmd: C:\\A,B\\A.EXE\r\n"},
      {"[AddItem(\"A.EXE\",\"Readme, (English)\",\"A.ICO\",0)]", "Icon Name: Readme, (English)\r\nIcon Cmd: A.EXE\r\n"},
      {"[AddItem(\"A.EXE\")]", "Icon Name: \r\nIcon Cmd: A.EXE\r\n"},
      {"[ShowGroup(Acme,1)]", ""},
      {"[DeleteGroup(Acme)]", ""},
      {"[", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgmanRecord(c.command), c.record) << c.command;
}

// A value that holds a line break must not become records of its own.
TEST(LogRecords, LineBreaksInFieldsCannotForgeRecords) {
  // Each CR and each LF becomes one blank, so "x\r\nFile Copy" turns into "x  File Copy" with two
  // blanks and stays on its own line. In the old registry strings the NUL still separates entries;
  // just the CR inside "x\ry" is replaced.
  struct Case {
    const char* what;
    std::string record;
    const char* text;
  } cases[] = {
      {"INI value", IniRecord("A.INI", "S", "K", "", "x\r\nFile Copy: C:\\EVIL"),
       "INI File: A.INI\r\nINI Sect: S\r\nINI Item: K\r\nINI Val: x  File Copy: C:\\EVIL\r\n"},
      {"INI old value", IniRecord("A.INI", "S", "K", "a\nb", "c"),
       "INI File: A.INI\r\nINI Sect: S\r\nINI Item: K\r\nINI Val: c\r\nINI Old: a b\r\n"},
      {"registry data and old string", RegistryValueRecord("K", "one\r\ntwo", "x\ry\0", "", "0", 0),
       "RegDB Key: K\r\nRegDB Val: one  two\r\nRegDB Old: x y\r\n"},
      {"path", FileRecord(false, "C:\\A\nRemove Key: Software"), "File Copy: C:\\A Remove Key: Software\r\n"},
      {"made dir", MadeDirRecord("C:\\A\r"), "Made Dir: C:\\A \r\n"},
      {"title", StartRecord({2024, 1, 2, 3, 4, 0}, "T\r\nX", "S"),
       "***  Installation Started 01/02/24 3:04  ***\r\nTitle: T  X\r\nSource: S\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.record, c.text) << c.what;
}

// Everything after the last backslash is replaced by INSTALL.LOG. A path without a backslash gives
// the bare name, which is then relative to the current directory.
TEST(LogRecords, DefaultFinalFileBesideTheFirstInstalledFile) {
  EXPECT_EQ(LogTargetBeside("C:\\APP\\BIN\\X.DLL"), "C:\\APP\\BIN\\INSTALL.LOG");
  EXPECT_EQ(LogTargetBeside("\\\\SRV\\SHARE\\X.DLL"), "\\\\SRV\\SHARE\\INSTALL.LOG");
  EXPECT_EQ(LogTargetBeside("X.DLL"), "INSTALL.LOG");
}

}  // namespace
}  // namespace vask::engine
