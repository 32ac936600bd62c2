// The plan of undo from small fixture logs and side files: what is undone, in which order, with
// which previous state; what is refused, reported or left alone.
#include "undo_plan.h"

#include <gtest/gtest.h>

#include <map>

#include "fixture.h"
#include "installation.h"
#include "vask/format/sha256.h"

namespace vask::undo {
namespace {

namespace uj = format::undo_journal;

// Must stay above kTablePath, which is computed from these bytes: constants of one source file are
// initialised in the order they are written.
const std::string kTableBytes = format::WriteTieTable(fixture::Table());
const std::string kTablePath = "C:\\A\\" + format::TieTableFileName(kTableBytes);

// The loop variable is unsigned so that a byte such as 0xFF gives the digit indexes 15 and 15; a
// signed char would shift to a negative index.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) out += {kDigits[c >> 4], kDigits[c & 15]};
  return out;
}

// One line per action: its kind, its texts, and what it restores.
std::string Describe(const Action& a) {
  static const std::map<ActionKind, const char*> kNames = {
      {ActionKind::Unregister, "unregister"},         {ActionKind::WithdrawRestart, "withdraw"},
      {ActionKind::DeleteInstalledFile, "delete"},              {ActionKind::RestoreBackup, "backup"},
      {ActionKind::LowerSharedCount, "shared"},        {ActionKind::RestoreRegistryValue, "reg"},
      {ActionKind::RestoreIniEntry, "ini"},            {ActionKind::DeleteEmptyIniFile, "ini-file"},
      {ActionKind::RemoveEmptyDirectory, "rmdir"},     {ActionKind::DeleteProgmanItem, "item"},
      {ActionKind::DeleteEmptyProgmanGroup, "group"},  {ActionKind::RestoreFileEdit, "edit"},
      {ActionKind::Report, "report"}};
  // at() throws for a kind without a row in the map, so a new ActionKind needs its name added
  // above before a plan can be described.
  std::string s = kNames.at(a.kind);
  // Empty texts are skipped, so the line does not show which field a text came from; a test that
  // depends on the field has to look at the Action itself.
  for (const std::string* t : {&a.path, &a.path2, &a.key, &a.name})
    if (!t->empty()) s += " " + *t;
  // Three states are kept apart: no previous state prints nothing, a previous state that did not
  // exist prints "<- none", and an existing one prints its type and bytes. The string C:\OLD
  // becomes "1:433A5C4F4C4400", with the terminating zero as the last byte.
  if (a.previous) s += a.previous->existed ? " <- " + std::to_string(a.previous->type) + ":" + Hex(a.previous->data) : " <- none";
  if (!a.createdKey.empty()) s += " created " + a.createdKey;
  if (a.presentUncounted) s += " uncounted";
  if (a.createdSection) s += " new-section";
  // Both sorts of report carry a reason; "kept:" marks those whose kept flag is set, which the
  // rows use to tell a tied record that cannot be undone from one that is not the installation's.
  if (a.kind == ActionKind::Report) s += a.kept ? " (kept: " + a.reason + ")" : " (" + a.reason + ")";
  return s;
}

// Plans for the machine-wide entry "Acme", the name that Source sets as its key; the two have to
// agree for the sections to be found and undone under one entry.
std::vector<std::string> Plan(const Installation& inst) {
  std::vector<std::string> out;
  for (const Action& a : PlanUndo(inst.sections, "Acme", kRootLocalMachine)) out.push_back(Describe(a));
  return out;
}

// An installation known from its log alone: journal and seal stay unset, which Load adds for the
// tests of the side file.
InstallationSource Source(std::string_view log) {
  InstallationSource s;
  s.log = log;
  s.logDirectory = "C:\\A";
  s.key = "Acme";
  s.bound = fixture::kBound;
  // Just the tie table can be read, under its path in either case; other paths answer as missing.
  // A test thus cannot come to depend on files of the machine it runs on.
  s.readFile = [](const std::string& path) -> std::optional<std::string> {
    if (EqualNoCase(path, kTablePath)) return kTableBytes;
    return std::nullopt;
  };
  return s;
}

// A section of the fixture's installation: its Start, its table, the entry, then `body`.
std::string Section(const std::string& body, const char* title = "Acme") {
  // The table's File Copy comes before the body. Since records are undone in reverse, its deletion
  // closes the section's part of the plan, and the tests below count on that position.
  return fixture::Start(title) + "File Copy: " + kTablePath + "\r\n" + fixture::EntryRecord() + body;
}

// Expected actions stand in reverse order of the records: the file goes before its directory,
// which must be empty to be removed. Previous registry data is shown in registry form: the old
// number 258 is 0x102 and reads "4:02010000", a REG_DWORD with its low byte first, and the old
// strings a and b read "7:6100620000", a REG_MULTI_SZ with a zero after each string and one more
// at the end.
TEST(UndoPlan, FromTheLogAlone) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> plan;  // after the table's own file, which every section deletes last
  } cases[] = {
      {"a new file in a new directory, undone in reverse", "Made Dir: C:\\A\r\nFile Copy: C:\\A\\app.exe\r\n",
       {"delete C:\\A\\app.exe", "rmdir C:\\A"}},
      {"an overwrite with its backup", "File Overwrite: C:\\A\\readme.txt\r\nBackup Copy: C:\\A\\BAK\\README.TXT\r\n",
       {"backup C:\\A\\readme.txt C:\\A\\BAK\\README.TXT"}},
      {"an overwrite without one", "File Overwrite: C:\\A\\readme.txt\r\n",
       {"report C:\\A\\readme.txt (kept: replaced a file that was there before, and no backup was kept)"}},
      {"refusals install nothing",
       "Date/Time: Following file not copied.\r\n File Copy: C:\\A\\app.exe\r\nVersion: Following file not copied.\r\n File "
       "Copy: C:\\A\\readme.txt\r\nIn Use: C:\\A\\app.exe Not Copied\r\n",
       {}},
      {"a shared file", "File Copy: C:\\WINDOWS\\SYSTEM32\\ACME.DLL\r\n", {"shared C:\\WINDOWS\\SYSTEM32\\ACME.DLL"}},
      {"a shared file refused by version is still counted",
       "Version: Following file not copied.\r\nFile Copy: C:\\WINDOWS\\SYSTEM32\\ACME.DLL\r\n",
       {"shared C:\\WINDOWS\\SYSTEM32\\ACME.DLL"}},
      {"a string value over a previous one, absent Type and Root read as 0",
       "RegDB Key: Software\\Acme\r\nRegDB Val: C:\\A\r\nRegDB Name: Path\r\nRegDB Root: 2\r\nRegDB Old: C:\\OLD\r\n",
       {"reg Software\\Acme Path <- 1:433A5C4F4C4400"}},
      {"a string value with no old line: unknown", "RegDB Key: Software\\Acme\r\nRegDB Val: C:\\A\r\nRegDB Name: Path\r\nRegDB Root: 2\r\n",
       {"report Software\\Acme\\Path (kept: the value's previous data is not known)"}},
      {"a number over a multi-string",
       "RegDB Key: Software\\Acme\r\nRegDB Val: 5\r\nRegDB Name: Count\r\nRegDB Type: 2\r\nRegDB Root: 2\r\nRegDB Old: a\r\nRegDB Old: "
       "b\r\n",
       {"reg Software\\Acme Count <- 7:6100620000"}},
      {"binary over a number", "RegDB Key: Software\\Acme\r\nRegDB Val: x\r\nRegDB Name: Blob\r\nRegDB Type: 3\r\nRegDB Root: 2\r\nRegDB Old: 258\r\n",
       {"reg Software\\Acme Blob <- 4:02010000"}},
      {"a value under a root the script does not write",
       "RegDB Key: Software\\Acme\r\nRegDB Val: C:\\A\r\nRegDB Name: Path\r\nRegDB Root: 1\r\nRegDB Old: x\r\n",
       {"report Software\\Acme\\Path (not written by an instruction of the installation: left alone)"}},
      {"an INI entry over a value and a new INI file's entry with none",
       "INI File: C:\\WINDOWS\\acme.ini\r\nINI Sect: Main\r\nINI Item: Mode\r\nINI Val: fast\r\nINI Old: slow\r\nINI New: Created INI\r\nINI "
       "File: C:\\WINDOWS\\acme.ini\r\nINI Sect: Main\r\nINI Item: Dir\r\nINI Val: C:\\A\r\n",
       {"report C:\\WINDOWS\\acme.ini [Main] Dir (kept: the entry's previous value is not known)",
        "ini-file C:\\WINDOWS\\acme.ini", "ini C:\\WINDOWS\\acme.ini Main Mode <- 0:736C6F77"}},
      {"a removed key is reported", "Remove Key: Software\\Old\r\n",
       {"report Software\\Old (kept: a key the installation removed cannot be restored)"}},
      {"Program Manager: the item, then its group", "Icon Group: Acme\r\nIcon Name: Acme App\r\nIcon Cmd: C:\\A\\app.exe\r\n",
       {"item Acme Acme App", "group Acme"}},
      {"self-registration undone before the file goes",
       "File Copy: C:\\A\\app.exe\r\nSelf-Register: C:\\A\\app.exe\r\nCould not Self-Register: C:\\A\\app.exe\r\n",
       {"unregister C:\\A\\app.exe", "delete C:\\A\\app.exe"}},
      {"a startup file edit without a side file stays",
       "File Edit: C:\\AUTOEXEC.BAT\r\nBackup Copy: C:\\AUTOEXEC.001\r\n",
       {"report C:\\AUTOEXEC.BAT (kept: not known as the run left it: its backup C:\\AUTOEXEC.001 stays)"}},
      {"a raw line spelling a system file", "File Copy: C:\\WINDOWS\\SYSTEM32\\KERNEL32.DLL\r\n",
       {"report C:\\WINDOWS\\SYSTEM32\\KERNEL32.DLL (not written by an instruction of the installation: left alone)"}},
      {"a cut last record is text", "File Copy: C:\\A\\app.exe", {}},
  };
  for (const Case& c : cases) {
    const std::string log = Section(c.body);
    const Installation inst = LoadInstallation(Source(log));
    // A refused installation has no sections, so its plan would say nothing about the row; the
    // refusal text is the useful failure.
    ASSERT_EQ(inst.refusal, "") << c.what;
    std::vector<std::string> plan = Plan(inst);
    // back() and pop_back() below are undefined on an empty vector.
    ASSERT_FALSE(plan.empty()) << c.what;
    // The deletion of the table is checked and dropped here once, so that a row lists just what
    // its own body causes; a row with an empty plan means that the body causes no action.
    EXPECT_EQ(plan.back(), "delete " + kTablePath) << c.what;
    plan.pop_back();
    EXPECT_EQ(plan, c.plan) << c.what;
  }
}

// The product in the middle writes no entry record for Acme, so its readme.txt must not show up in
// the plan, though the log holds it between two sections that do belong to the entry.
TEST(UndoPlan, SectionsOfTheEntryNewestFirstOthersLeftAlone) {
  const std::string log = "foreign text before\r\n" + Section("File Copy: C:\\A\\app.exe\r\n", "One") +
                          fixture::Start("Other product") + "File Copy: C:\\A\\readme.txt\r\n" +
                          Section("File Overwrite: C:\\A\\app.exe\r\n", "Two") + "text after\r\n";
  const Installation inst = LoadInstallation(Source(log));
  // Two of the three sections belong to the entry; the text before the first and after the last
  // belongs to none.
  ASSERT_EQ(inst.sections.size(), 2u);
  // The table's path appears twice because both sections logged its copy: first comes the newer
  // section "Two", whose overwrite adds no action, then "One" with its file and its own record of
  // the table.
  EXPECT_EQ(Plan(inst), (std::vector<std::string>{
                            // The upgrade's overwrite without backup leaves the file to the earlier section.
                            "delete " + kTablePath, "delete C:\\A\\app.exe", "delete " + kTablePath}));
}

TEST(UndoPlan, TheEntriesASectionWrites) {
  // The entry record stands twice to show that a name is listed once. The key ending in Other\Sub
  // counts for the entry Other, the part right below Uninstall, and Software\Acme lies outside
  // Uninstall and names no entry.
  const LogSection s = SectionAt(fixture::Start() + fixture::EntryRecord() + fixture::EntryRecord() +
                                     "RegDB Key: Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other\\Sub\r\n"
                                     "RegDB Val: x\r\nRegDB Root: 1\r\nRegDB Key: Software\\Acme\r\nRegDB Val: x\r\n",
                                 0, std::string::npos);
  EXPECT_EQ(EntriesWritten(s), (std::vector<EntryName>{{kRootLocalMachine, "Acme"}, {kRootCurrentUser, "Other"}}));
}

// The type is the log's own code, not the registry's. Lengths are given to the expected strings
// because a plain literal would end at its first zero byte. 4294967295 is the largest number that
// fits four bytes, so one more has no answer, and neither has a number with trailing text or a hex
// string with an odd digit.
TEST(UndoPlan, LoggedPreviousValues) {
  struct Case {
    std::uint32_t type;
    std::vector<std::string> old;
    std::optional<std::string> data;  // none: the log cannot tell
  } cases[] = {
      {0, {}, std::nullopt},
      {0, {"x"}, std::string("x\0", 2)},
      {1, {}, std::string("\0", 1)},
      {2, {"a", "b", "c"}, std::string("a\0b\0c\0\0", 7)},
      {3, {"4294967295"}, std::string("\xff\xff\xff\xff", 4)},
      {3, {"4294967296"}, std::nullopt},
      {3, {"1x"}, std::nullopt},
      {4, {"01FF"}, std::string("\x01\xff", 2)},
      {4, {std::string(254, 'A')}, std::nullopt},  // 127 bytes: perhaps cut
      {4, {"0"}, std::nullopt},
      {5, {"x"}, std::nullopt},
  };
  for (const Case& c : cases) {
    log::RegistryValue r;
    r.oldType = c.type;
    r.old = c.old;
    const auto v = LoggedPreviousRegistry(r);
    // Whether there is an answer is compared before the data; the condition below then keeps a
    // mismatch from dereferencing an empty optional, so the remaining rows still run.
    EXPECT_EQ(v.has_value(), c.data.has_value()) << c.type;
    if (v && c.data) {
      EXPECT_EQ(v->data, *c.data) << c.type;
    }
  }
  log::IniEntry ini;
  // The boundary from both sides: 510 characters count as the whole old value, while 511 are as
  // many as a cut value might have, so the log alone no longer vouches for them.
  ini.old = std::string(510, 'x');
  EXPECT_TRUE(LoggedPreviousIni(ini));
  ini.old = std::string(511, 'x');
  EXPECT_FALSE(LoggedPreviousIni(ini));
}

// A log and its side file as the engine leaves them: each section's journal entries, then its tie.
struct Sealed {
  // The seal is computed over the complete journal, so it fits this journal and not one with a
  // changed byte. The three parts are kept apart so that a test can swap a single one.
  std::string log, journal, seal;
};

// For each section the journal gets a run start, the given entries and last a tie that pins the
// section's place, length and SHA-256 in the log. The sections' texts are joined without a
// separator, so offsets follow from the lengths alone.
Sealed Seal(const std::vector<std::pair<std::string, std::vector<uj::Entry>>>& sections) {
  Sealed out;
  std::vector<std::uint8_t> journal;
  for (const auto& [text, entries] : sections) {
    uj::AppendJournalEntry(journal, uj::RunStart{1, "C:\\SETUP.EXE", "Acme"});
    for (const uj::Entry& e : entries) uj::AppendJournalEntry(journal, e);
    // A fresh hash for each section: its digest covers that section alone, so text added after it
    // does not disturb it.
    format::Sha256 sha;
    sha.update(text.data(), text.size());
    // The offset is the log's size before this section is appended. With two sections of 100 bytes
    // the ties read 0 and 100; appending the text first would make them 100 and 200 and point past
    // the sections they describe.
    uj::AppendJournalEntry(journal, uj::LogTie{out.log.size(), text.size(), sha.finish()});
    out.log += text;
  }
  out.journal.assign(journal.begin(), journal.end());
  out.seal = uj::JournalSeal(journal);
  return out;
}

// Log, journal and seal come in separately so that a test can pair parts that do not belong
// together. An empty optional as journal stands for a side file that does not exist, which differs
// from an empty one.
Installation Load(const Sealed& s, std::string_view log, std::optional<std::string_view> journal, std::string_view seal) {
  InstallationSource src = Source(log);
  src.journal = journal;
  src.seal = seal;
  (void)s;
  return LoadInstallation(src);
}

// The same kinds of record that end as reports when the log stands alone become real actions here.
// The registry value has no old line, yet the journal says it was absent and that its key was
// created, so it can be removed; the startup file can be put back because its state after the run
// is known.
TEST(UndoPlan, TheSideFileGivesWhatTheLogCannotHold) {
  // Longer than the 510 characters accepted from the log, so this text can reach the plan through
  // the journal alone.
  const std::string longValue(2000, 'v');
  const Sealed s = Seal({{Section("File Copy: C:\\WINDOWS\\SYSTEM32\\acme.dll\r\n"
                                  "RegDB Key: Software\\Acme\r\nRegDB Val: C:\\A\r\nRegDB Name: Path\r\nRegDB Root: 2\r\n"
                                  "INI File: C:\\WINDOWS\\acme.ini\r\nINI Sect: Main\r\nINI Item: Dir\r\nINI Val: C:\\A\r\n"
                                  "File Edit: C:\\AUTOEXEC.BAT\r\nBackup Copy: C:\\AUTOEXEC.001\r\n"),
                          {uj::FileBefore{"C:\\WINDOWS\\SYSTEM32\\acme.dll", {true, 3, 7, 9, 0}},
                           uj::SharedCount{"C:\\WINDOWS\\SYSTEM32\\acme.dll", false, 0, 2},
                           uj::FileAfter{"C:\\WINDOWS\\SYSTEM32\\acme.dll", {true, 4, 8, 10, 0}},
                           uj::RegistryValue{0x80000002u, "Software\\Acme", "Path", "Software\\Acme", false, 0, {}},
                           uj::IniValue{"C:\\WINDOWS\\acme.ini", "Main", "Dir", true, false, true, longValue},
                           uj::FileAfter{"C:\\AUTOEXEC.BAT", {true, 5, 6, 7, 0}}}}});
  const Installation inst = Load(s, s.log, s.journal, s.seal);
  ASSERT_EQ(inst.refusal, "");
  // PlanUndo is called directly, not through Plan, because the last check needs a field of the
  // action that Describe does not print.
  const auto plan = PlanUndo(inst.sections, "Acme", kRootLocalMachine);
  std::vector<std::string> described;
  for (const Action& a : plan) described.push_back(Describe(a));
  EXPECT_EQ(described, (std::vector<std::string>{
                           "edit C:\\AUTOEXEC.BAT C:\\AUTOEXEC.001",
                           "ini C:\\WINDOWS\\acme.ini Main Dir <- 0:" + Hex(longValue) + " new-section",
                           "reg Software\\Acme Path <- none created Software\\Acme",
                           "shared C:\\WINDOWS\\SYSTEM32\\acme.dll uncounted",
                           "delete " + kTablePath}));
  // Index 3 is the shared file. Its facts must be those of FileAfter (4, 8, 10), the state the
  // installation left, and not those of FileBefore (3, 7, 9): they describe the installed file.
  EXPECT_EQ(plan[3].installed, (std::vector<FileFacts>{{true, 4, 8, 10}}));
}

// Rows combine a log, a journal and a seal, each genuine or altered, and expect either both
// sections or none. One altered section is enough to refuse the intact one as well.
TEST(UndoPlan, ForgedOrDamagedInstallationsAreRefusedWhole) {
  const std::string body = "File Copy: C:\\A\\app.exe\r\n";
  const Sealed s = Seal({{Section(body, "One"), {}}, {Section(body, "Two"), {}}});
  // The log ends with the body of section "Two", so cutting that off and putting it back after the
  // new line inserts a record inside the second section. The first section and its digest stay as
  // they were.
  const std::string inserted = s.log.substr(0, s.log.size() - body.size()) + "File Copy: C:\\A\\readme.txt\r\n" + body;
  std::string changedJournal = s.journal;
  // A single flipped bit. With the old seal the mismatch is found by the seal; sealed again, the
  // seal matches and reading the journal itself has to find the damage.
  changedJournal[30] ^= 1;
  // The added section lies behind both ties, so their offsets and digests still hold and the log
  // is accepted.
  const std::string foreign = s.log + fixture::Start("Other") + "File Copy: C:\\A\\readme.txt\r\n";
  // Another installation into the same directory appends its section to the log and the side
  // file and seals its own entry: this entry's seal holds for the side file up to its sections.
  const Sealed later = Seal({{Section(body, "One"), {}}, {Section(body, "Two"), {}}, {fixture::Start("Other"), {}}});
  struct Case {
    const char* what;
    std::string log;
    std::optional<std::string> journal;
    std::string seal;
    std::string refusal;  // "" accepted
  } cases[] = {
      {"whole", s.log, s.journal, s.seal, ""},
      {"a foreign section appended", foreign, s.journal, s.seal, ""},
      {"another installation's run after the seal", later.log, later.journal, s.seal, ""},
      {"the later run's seal", later.log, later.journal, later.seal, ""},
      {"a record inserted", inserted, s.journal, s.seal, "a section of the log differs from its digest"},
      {"the log cut", s.log.substr(0, s.log.size() - 3), s.journal, s.seal, "a section of the log is missing (the log was cut)"},
      {"the side file deleted", s.log, std::nullopt, s.seal, "the side file is missing"},
      {"the side file changed", s.log, changedJournal, s.seal, "the side file differs from its seal"},
      {"the side file changed and sealed again", s.log, changedJournal, uj::JournalSeal(std::span(
                                                                            reinterpret_cast<const std::uint8_t*>(changedJournal.data()),
                                                                            changedJournal.size())),
       "the side file is damaged"},
  };
  for (const Case& c : cases) {
    const Installation inst =
        Load(s, c.log, c.journal ? std::optional<std::string_view>(*c.journal) : std::nullopt, c.seal);
    // Just the start of the message is compared, as details may follow it. For an accepted row the
    // compared part is empty and matches whatever the refusal says, which is why the next check is
    // needed.
    EXPECT_EQ(inst.refusal.substr(0, c.refusal.size()), c.refusal) << c.what << ": " << inst.refusal;
    EXPECT_EQ(inst.refusal.empty(), c.refusal.empty()) << c.what;
    EXPECT_EQ(inst.sections.size(), c.refusal.empty() ? 2u : 0u) << c.what;
  }
}

}  // namespace
}  // namespace vask::undo
