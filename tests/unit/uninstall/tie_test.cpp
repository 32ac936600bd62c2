// The tie: a record is undone only when an instruction of the script could have written it.
#include "tie.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace vask::undo {
namespace {

// The expected part of one record's tie. The two flags default to false, so a row spells them out
// just where they matter: {true, false, true} is a file the script names but the run did not
// install.
struct Expect {
  bool tied;
  bool shared = false;
  bool notInstalled = false;
};

// Verdicts are matched to records by position, so a row must know how the log is split. The four
// RegDB lines of a value make one record, and a File Edit with its Backup Copy makes one. A Backup
// Copy after an overwrite, an "INI New" line and the heading of a version refusal are records of
// their own and need their own verdict.
TEST(Tie, EachRecordAgainstTheScript) {
  struct Case {
    const char* what;
    std::string log;
    std::vector<Expect> ties;  // one per record the log reads as
  } cases[] = {
      {"a file the script installs", "File Copy: C:\\Program Files\\Acme\\APP.EXE\r\n", {{true}}},
      {"a raw line naming a system file", "File Copy: C:\\WINDOWS\\SYSTEM32\\X.DLL\r\n", {{false}}},
      {"a shared file in the system directory", "File Overwrite: C:\\WINDOWS\\SYSTEM32\\acme.dll\r\n", {{true, true}}},
      {"the shared name elsewhere: SYS is this machine's", "File Copy: D:\\OTHER\\acme.dll\r\n", {{false}}},
      {"a file below a recursive directory install", "File Copy: C:\\A\\docs\\en\\guide.txt\r\n", {{true}}},
      {"the Version refusal's blank: the file was kept",
       "Version: Following file not copied.\r\n File Copy: C:\\A\\app.exe\r\n", {{false}, {true, false, true}}},
      {"a backup after a tied overwrite", "File Overwrite: C:\\A\\readme.txt\r\nBackup Copy: C:\\A\\BAK\\readme.txt\r\n",
       {{true}, {true}}},
      {"a backup after an untied file", "File Overwrite: C:\\B\\x.txt\r\nBackup Copy: C:\\A\\BAK\\x.txt\r\n", {{false}, {false}}},
      {"a string value", "RegDB Key: Software\\Acme\r\nRegDB Val: C:\\A\r\nRegDB Name: Path\r\nRegDB Root: 2\r\n", {{true}}},
      {"a value under another root", "RegDB Key: Software\\Acme\r\nRegDB Val: C:\\A\r\nRegDB Name: Path\r\nRegDB Root: 1\r\n",
       {{false}}},
      {"a number", "RegDB Key: Software\\Acme\r\nRegDB Val: 5\r\nRegDB Name: Count\r\nRegDB Root: 2\r\n", {{true}}},
      {"a number that is no number", "RegDB Key: Software\\Acme\r\nRegDB Val: x\r\nRegDB Name: Count\r\nRegDB Root: 2\r\n",
       {{false}}},
      {"a value of another key", "RegDB Key: Software\\Evil\r\nRegDB Val: C:\\A\r\nRegDB Name: Path\r\nRegDB Root: 2\r\n", {{false}}},
      {"a removed key", "Remove Key: Software\\Old\r\n", {{true}}},
      {"an INI entry and its new file",
       "INI New: Created INI\r\nINI File: C:\\WINDOWS\\acme.ini\r\nINI Sect: Main\r\nINI Item: Dir\r\nINI Val: C:\\A\r\n",
       {{true}, {true}}},
      {"an INI entry the script does not write",
       "INI New: Created INI\r\nINI File: C:\\WINDOWS\\acme.ini\r\nINI Sect: Main\r\nINI Item: Other\r\nINI Val: x\r\n",
       {{false}, {false}}},
      {"an INI entry of the second line", "INI File: C:\\WINDOWS\\acme.ini\r\nINI Sect: Main\r\nINI Item: Mode\r\nINI Val: fast\r\n",
       {{true}}},
      {"a group in either language, an item", "Icon Group: Acme FR\r\nIcon Name: Acme App\r\nIcon Cmd: C:\\A\\app.exe\r\n",
       {{true}, {true}}},
      {"a quoted group and item, commas and brackets inside",
       "Icon Group: Acme, Tools\r\nIcon Name: Tool (x86)\r\nIcon Cmd: C:\\A\\tool.exe\r\n", {{true}, {true}}},
      {"an item of another command", "Icon Name: Acme App\r\nIcon Cmd: C:\\WINDOWS\\evil.exe\r\n", {{false}}},
      {"directories above a file and a created directory",
       "Made Dir: C:\\A\r\nMade Dir: C:\\A\\data\r\nMade Dir: C:\\A\\data\\cache\r\nMade Dir: C:\\Other\r\nFile Copy: C:\\A\\app.exe\r\n",
       {{true}, {true}, {true}, {false}, {true}}},
      {"self-registration of an installed file and of another",
       "File Copy: C:\\A\\app.exe\r\nSelf-Register: C:\\A\\app.exe\r\nSelf-Register: C:\\WINDOWS\\x.ocx\r\n",
       {{true}, {true}, {false}}},
      {"a startup file edit", "File Edit: C:\\AUTOEXEC.BAT\r\nBackup Copy: C:\\AUTOEXEC.001\r\n", {{true}}},
      {"foreign text", "hello\r\n", {{false}}},
  };
  // The same table and bound serve all rows, so a row differs from the others in its log text
  // alone. A new case that needs another instruction has to add it to the fixture, where it may
  // tie records of existing rows.
  const std::vector<format::TieTable> tables = {fixture::Table()};
  for (const Case& c : cases) {
    const auto records = log::ParseInstallLog(c.log);
    const auto ties = TieRecords(records, tables, fixture::kBound);
    // The loop below indexes the expected verdicts by the position of the actual ones, so unequal
    // sizes would read past the end. The assertion therefore ends the test here instead of just
    // noting the failure.
    ASSERT_EQ(ties.size(), c.ties.size()) << c.what;
    for (std::size_t i = 0; i < ties.size(); ++i) {
      EXPECT_EQ(ties[i].tied, c.ties[i].tied) << c.what << " #" << i;
      EXPECT_EQ(ties[i].shared, c.ties[i].shared) << c.what << " #" << i;
      EXPECT_EQ(ties[i].notInstalled, c.ties[i].notInstalled) << c.what << " #" << i;
    }
  }
}

// Both records tie in the directory row above, where the fixture's table is given. Without a table
// they must come back untied, so a lost table leaves things in place rather than undoing them
// unchecked.
TEST(Tie, NoTableTiesNothing) {
  const auto records = log::ParseInstallLog("File Copy: C:\\A\\app.exe\r\nMade Dir: C:\\A\r\n");
  for (const RecordTie& t : TieRecords(records, {}, fixture::kBound)) EXPECT_FALSE(t.tied);
}

// Writing and reading must be exact inverses, and the file name must depend on the content,
// because a table is found again by the name derived from its bytes.
TEST(TieTable, WrittenAndReadBackWhole) {
  const std::string bytes = format::WriteTieTable(fixture::Table());
  EXPECT_EQ(format::ReadTieTable(bytes), fixture::Table());
  // Twelve characters are what an 8.3 name takes with its dot: 8 + 1 + 3.
  EXPECT_EQ(format::TieTableFileName(bytes).size(), 12u);
  // Each table its own name.
  format::TieTable other = fixture::Table();
  // Needs at least one entry in the fixture's table, since pop_back on an empty container is
  // undefined.
  other.entries.pop_back();
  EXPECT_NE(format::TieTableFileName(format::WriteTieTable(other)), format::TieTableFileName(bytes));
  EXPECT_FALSE(format::ReadTieTable(bytes.substr(0, bytes.size() - 1)));  // cut
  std::string changed = bytes;
  // One flipped bit leaves the length as it was, so this passes only if the reader checks the
  // content and not just the size.
  changed[20] ^= 1;
  EXPECT_FALSE(format::ReadTieTable(changed));
  EXPECT_FALSE(format::ReadTieTable(""));
}

}  // namespace
}  // namespace vask::undo
