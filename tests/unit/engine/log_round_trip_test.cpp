// Every record the engine writes reads back, through the log's grammar, to the fields it was
// written from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/log_records.h"
#include "vask/format/log_grammar.h"

namespace vask::engine {
namespace {

namespace il = vask::format::install_log;
using vask::format::CivilTime;

// Joins the two halves of the log format: the builders write a text and ParseInstallLog must
// return the same fields as typed records. A new record kind or a changed label has to be made on
// both sides, or a case here fails. What the text does not hold cannot come back: the start time
// is read as the text "03/07/24 9:05", without seconds or century.
TEST(LogRoundTrip, EveryRecordKindReadsBackToItsFields) {
  // Left-out lines read back as defaults: no "INI Old" gives nullopt, no registry type or root
  // gives 0, and a null or empty old list gives an empty vector. So a type of "0" and a null type
  // cannot be told apart after reading.
  struct Case {
    // Some texts need their context. "Backup Copy" after a File record is a Backup of its own, but
    // after "File Edit" it is that record's second field. A "File Copy" line with a leading blank
    // belongs to the date refusal before it; without the blank it is a separate record. For
    // "C:\Not Copied" the line ends in "Not Copied Not Copied", and just the last pair is taken
    // off.
    const char* what;
    // Holds one record or several joined, as a log would. The smallest DirectX code is written as
    // -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
    std::string written;
    // Field order differs from the builders' arguments: RegistryValueRecord takes the old list
    // third, while il::RegistryValue has it last, and IniRecord takes the old value before the new
    // one. Lines that match no record become il::Text with their line ends kept, and neighbouring
    // ones are merged into one Text.
    std::vector<il::Record> read;
  } cases[] = {
      {"start", StartRecord({2024, 3, 7, 9, 5, 59}, "Widget Setup", "C:\\DL\\SETUP.EXE"),
       {il::Start{"03/07/24 9:05", "Widget Setup", "C:\\DL\\SETUP.EXE"}}},
      {"start with empty fields", StartRecord({2000, 12, 31, 23, 59, 0}, "", ""), {il::Start{"12/31/00 23:59", "", ""}}},
      {"uninstall MIF", UninstallMifRecord({"W.MIF", "Acme", "Widget", "2.1", "123"}),
       {il::UninstallMif{"W.MIF", "Acme", "Widget", "2.1", "123"}}},
      {"made dir", MadeDirRecord("C:\\APP"), {il::MadeDir{"C:\\APP"}}},
      {"file copy", FileRecord(false, "C:\\APP\\A.EXE"), {il::FileInstalled{false, "C:\\APP\\A.EXE"}}},
      {"file overwrite", FileRecord(true, "C:\\APP\\A.EXE"), {il::FileInstalled{true, "C:\\APP\\A.EXE"}}},
      {"file and its backup", FileRecord(true, "C:\\A.EXE") + BackupRecord("C:\\BAK\\A.001"),
       {il::FileInstalled{true, "C:\\A.EXE"}, il::Backup{"C:\\BAK\\A.001"}}},
      {"in use", InUseRecord("C:\\WIN\\X.DLL"), {il::InUse{"C:\\WIN\\X.DLL"}}},
      {"in use, a path that ends in the closing words", InUseRecord("C:\\Not Copied"), {il::InUse{"C:\\Not Copied"}}},
      {"date refusal", DateRefusalRecord("C:\\A.DLL"), {il::DateRefusal{"C:\\A.DLL"}}},
      {"date refusal, shared", DateRefusalRecord(nullptr), {il::DateRefusal{}}},
      {"date refusal, shared, then a file", DateRefusalRecord(nullptr) + FileRecord(false, "C:\\B.DLL"),
       {il::DateRefusal{}, il::FileInstalled{false, "C:\\B.DLL"}}},
      {"version refusal: its blank, then the File record", VersionRefusalRecord(false) + FileRecord(false, "C:\\A.DLL"),
       {il::VersionRefusal{false}, il::FileInstalled{false, "C:\\A.DLL"}}},
      {"version refusal, shared: no blank", VersionRefusalRecord(true) + FileRecord(true, "C:\\A.DLL"),
       {il::VersionRefusal{true}, il::FileInstalled{true, "C:\\A.DLL"}}},
      {"version refusal's blank as the log's last byte", VersionRefusalRecord(false), {il::VersionRefusal{false}}},
      {"icon group", ProgmanRecord("[CreateGroup(Acme Tools,ACME.GRP)]"), {il::IconGroup{"Acme Tools"}}},
      {"icon item", ProgmanRecord("[AddItem(C:\\ACME\\A.EXE,Acme,C:\\ACME\\A.ICO,0)]"),
       {il::IconItem{"Acme", "C:\\ACME\\A.EXE"}}},
      {"icon item without a name", ProgmanRecord("[AddItem(A.EXE)]"), {il::IconItem{"", "A.EXE"}}},
      {"INI new", IniNewRecord(), {il::IniNew{}}},
      {"INI without an old value", IniRecord("C:\\W\\A.INI", "S", "K", "", "v"),
       {il::IniEntry{"C:\\W\\A.INI", "S", "K", "v", std::nullopt}}},
      {"INI with an old value", IniRecord("A.INI", "S", "K", "old", "new"), {il::IniEntry{"A.INI", "S", "K", "new", "old"}}},
      {"INI with empty fields", IniRecord("", "", "", "", ""), {il::IniEntry{"", "", "", "", std::nullopt}}},
      {"remove key", RemoveKeyRecord("Software\\Acme"), {il::RemoveKey{"Software\\Acme"}}},
      {"registry value, every line, a multi-string before",
       RegistryValueRecord("Software\\Acme", "1", "a\0b\0c\0", "Count", "3", 2),
       {il::RegistryValue{"Software\\Acme", "1", "Count", 3, 2, {"a", "b", "c"}}}},
      {"registry default value, nothing before", RegistryValueRecord("K", "v", nullptr, "", "0", 0),
       {il::RegistryValue{"K", "v", "", 0, 0, {}}}},
      {"registry: no type, a root", RegistryValueRecord("K", "", "", "N", nullptr, 1),
       {il::RegistryValue{"K", "", "N", 0, 1, {}}}},
      {"registry: one old string, a type, no root", RegistryValueRecord("K", "v", "old\0", "", "4", 0),
       {il::RegistryValue{"K", "v", "", 4, 0, {"old"}}}},
      {"self-register", SelfRegisterRecord(true, "C:\\A.OCX"), {il::SelfRegister{true, "C:\\A.OCX"}}},
      {"could not self-register", SelfRegisterRecord(false, "C:\\A.OCX"), {il::SelfRegister{false, "C:\\A.OCX"}}},
      {"file edit", FileEditRecord("C:\\AUTOEXEC.BAT", "C:\\AUTOEXEC.001"),
       {il::FileEdit{"C:\\AUTOEXEC.BAT", "C:\\AUTOEXEC.001"}}},
      {"add device", AddDeviceRecord("C:\\WIN\\SYSTEM\\X.386"), {il::AddDevice{"C:\\WIN\\SYSTEM\\X.386"}}},
      {"DirectX", DirectXRecord(-9), {il::DirectX{-9}}},
      {"DirectX, the extreme codes", DirectXRecord(-2147483647 - 1) + DirectXRecord(2147483647),
       {il::DirectX{-2147483647 - 1}, il::DirectX{2147483647}}},
      {"user rights", UserRightsRecord(), {il::UserRights{}}},
      // A field's line break is a blank in the log, and it reads back as one.
      {"CR LF in an INI value", IniRecord("A.INI", "S", "K", "a\nb", "x\r\nFile Copy: C:\\EVIL"),
       {il::IniEntry{"A.INI", "S", "K", "x  File Copy: C:\\EVIL", "a b"}}},
      {"CR LF in registry data and an old string", RegistryValueRecord("K", "one\r\ntwo", "x\ry\0", "", "0", 0),
       {il::RegistryValue{"K", "one  two", "", 0, 0, {"x y"}}}},
      {"LF in a path", FileRecord(false, "C:\\A\nRemove Key: Software"),
       {il::FileInstalled{false, "C:\\A Remove Key: Software"}}},
      {"CR LF in the title", StartRecord({2024, 1, 2, 3, 4, 0}, "T\r\nX", "S"), {il::Start{"01/02/24 3:04", "T  X", "S"}}},
      // The script's own text (Add Log Text), between records, as it stands.
      {"script text between records",
       FileRecord(false, "C:\\A") + "Custom step done\r\nsecond line\r\n" + MadeDirRecord("C:\\B"),
       {il::FileInstalled{false, "C:\\A"}, il::Text{"Custom step done\r\nsecond line\r\n"}, il::MadeDir{"C:\\B"}}},
      {"script text without a line end, at the end", MadeDirRecord("C:\\B") + "no end",
       {il::MadeDir{"C:\\B"}, il::Text{"no end"}}},
  };
  // Whole lists are compared, so a stray Text, a split record or a changed order fails as well as
  // a wrong field.
  for (const Case& c : cases) EXPECT_EQ(il::ParseInstallLog(c.written), c.read) << c.what;
}

// An INSTALL.LOG that two installations appended to, each from its Start record.
TEST(LogRoundTrip, TwoInstallationsInOneLog) {
  // Ends in free text on purpose: the parser has to close that Text when the next Start record
  // begins, or the second installation would be swallowed by it.
  const std::string first = StartRecord({2024, 3, 7, 9, 5, 0}, "One", "A:\\SETUP.EXE") + MadeDirRecord("C:\\APP") +
                            FileRecord(false, "C:\\APP\\A.EXE") + "Installation cancelled.\r\n";
  // The empty MIF fields still have their lines, so they read back as empty strings. The refusal's
  // blank comes right before "File Overwrite" and must not keep that line from being recognised.
  const std::string second = StartRecord({2024, 3, 8, 10, 0, 0}, "Two", "B:\\SETUP.EXE") +
                             UninstallMifRecord({"W.MIF", "", "", "", ""}) + VersionRefusalRecord(false) +
                             FileRecord(true, "C:\\APP\\A.EXE") + UserRightsRecord();
  // The result is one flat list, four records from the first installation and five from the
  // second. Nothing ties a record to its installation but its place after a Start.
  const std::vector<il::Record> read = {
      il::Start{"03/07/24 9:05", "One", "A:\\SETUP.EXE"},
      il::MadeDir{"C:\\APP"},
      il::FileInstalled{false, "C:\\APP\\A.EXE"},
      il::Text{"Installation cancelled.\r\n"},
      il::Start{"03/08/24 10:00", "Two", "B:\\SETUP.EXE"},
      il::UninstallMif{"W.MIF", "", "", "", ""},
      il::VersionRefusal{false},
      il::FileInstalled{true, "C:\\APP\\A.EXE"},
      il::UserRights{},
  };
  EXPECT_EQ(il::ParseInstallLog(first + second), read);
}

}  // namespace
}  // namespace vask::engine
