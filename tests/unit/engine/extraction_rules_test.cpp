#include "lifecycle/extraction_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vask/format/bytes.h"
#include "vask/format/instruction.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;
namespace inf = vask::format::layout::install_file;

// The defaults describe a plain archive file that gets listed, so a test changes only the field it
// is about.
struct Record {
  std::uint8_t opcode = 0;
  std::uint8_t fileFlags = 0;
  std::uint8_t sourceFlags = 0;
  std::string hook;
  std::string destination = "%MAINDIR%\\app.exe";
};

Record To(const char* destination) {
  Record r;
  r.destination = destination;
  return r;
}

void Append(fmt::ByteWriter& w, const Record& r) {
  fmt::Instruction insn;
  insn.opcode = r.opcode;
  insn.fixed.assign(inf::kFixedBytes, 0);
  // The opcode is also the first byte of the fixed part, so both places must agree.
  insn.fixed[0] = r.opcode;
  inf::kFileFlags.set(insn.fixed.data(), r.fileFlags);
  inf::kSourceFlags.set(insn.fixed.data(), r.sourceFlags);
  insn.plain = {r.destination, r.hook};
  // Opcode 18 carries one more plain string than opcode 0, and the encoded record has to match for
  // the walk to find the next instruction.
  if (r.opcode == 18) insn.plain.push_back("C:\\src\\app.exe");
  insn.language = {{"description"}};
  fmt::EncodeInstruction(insn, 1, w);
}

// The image of `records` and a few instructions between them, ended by '?'.
std::vector<ExtractEntry> List(const std::vector<Record>& records, bool packageItems = false) {
  fmt::ByteWriter w;
  for (const Record& r : records) {
    // This one-byte instruction in front of each record makes the walk step over instructions of
    // different lengths.
    w.u8(27);  // Skip
    Append(w, r);
  }
  w.u8('?');
  std::vector<std::uint8_t> bytes = w.buffer();
  const ScriptView view{bytes.data(), bytes.size(), 1, 0};
  std::vector<ExtractEntry> out;
  EXPECT_EQ(ListExtractEntries(view, bytes.data(), packageItems, nullptr, out), WalkFault::None);
  return out;
}

TEST(ExtractionRules, WhichRecordsAreListed) {
  struct Case {
    const char* what;
    Record record;
    bool packageItems;
    bool listed;
  };
  // A hook argument, the support flag or opcode 18 keeps a record out. When package items are
  // allowed, a file is listed only if kNoPackage rules out that it is one; the uncounted flag does
  // not.
  const Case cases[] = {
      {"an archive file", {0, 0, 0, ""}, false, true},
      {"install from source (opcode 18)", {18, inf::kFromSource, 0, ""}, false, false},
      {"a support file", {0, inf::kSupport, 0, ""}, false, false},
      {"a file with a hook argument", {0, 0, 0, "check"}, false, false},
      {"other file flags", {0, inf::kShared | inf::kNoProgress, 0, ""}, false, true},
      {"package items allowed: a possible package item", {0, 0, 0, ""}, true, false},
      {"package items allowed: never a package item", {0, 0, inf::kNoPackage, ""}, true, true},
      {"package items allowed: uncounted is not enough", {0, 0, inf::kNoPackageUncounted, ""}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(List({c.record}, c.packageItems).size(), c.listed ? 1u : 0u);
  }
}

TEST(ExtractionRules, EntryFieldsAndNames) {
  fmt::ByteWriter w;
  fmt::Instruction insn;
  insn.fixed.assign(inf::kFixedBytes, 0);
  // Each field gets its own distinct value, so an entry filled from the wrong offset shows up.
  inf::kFileFlags.set(insn.fixed.data(), inf::kShared);
  inf::kDataStart.set(insn.fixed.data(), 100);
  inf::kDataEnd.set(insn.fixed.data(), 160);
  inf::kFileDate.set(insn.fixed.data(), 0x52CF);
  inf::kFileTime.set(insn.fixed.data(), 0x53C0);
  inf::kFileSize.set(insn.fixed.data(), 4096);
  inf::kChecksum.set(insn.fixed.data(), 0xDEADBEEF);
  insn.plain = {"%MAINDIR%\\sub\\a-file-name-of-many-letters.txt", ""};
  insn.language = {{"d"}};
  fmt::EncodeInstruction(insn, 1, w);
  w.u8('?');
  std::vector<std::uint8_t> bytes = w.buffer();
  std::vector<ExtractEntry> out;
  ASSERT_EQ(ListExtractEntries({bytes.data(), bytes.size(), 1, 0}, bytes.data(), false, nullptr, out), WalkFault::None);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, "a-file-name-of-many");  // 19 characters, not expanded
  EXPECT_EQ(out[0].dataStart, 100u);
  EXPECT_EQ(out[0].dataEnd, 160u);
  EXPECT_EQ(out[0].fileSize, 4096u);
  EXPECT_EQ(out[0].date, 0x52CF);
  EXPECT_EQ(out[0].time, 0x53C0);
  EXPECT_EQ(out[0].fileFlags, inf::kShared);
  EXPECT_EQ(out[0].checksum, 0xDEADBEEFu);

  // The name is what follows the last backslash, cut to 19 characters, with references left
  // unexpanded. A destination ending in a backslash gives an empty name.
  const std::pair<const char*, const char*> names[] = {
      {"C:\\A\\B.TXT", "B.TXT"}, {"B.TXT", "B.TXT"}, {"%DIR%\\", ""}, {"%DIR%\\%NAME%.dll", "%NAME%.dll"},
      {"C:\\x\\1234567890123456789", "1234567890123456789"}, {"C:\\x\\12345678901234567890", "1234567890123456789"},
  };
  for (auto [destination, name] : names) EXPECT_EQ(ExtractName(destination), name) << destination;
}

TEST(ExtractionRules, TheWalkVisitsEveryInstructionAndStops) {
  // Records inside a block (If ... End) are listed like any other: nothing runs.
  fmt::ByteWriter w;
  fmt::Instruction ifInsn;
  ifInsn.opcode = 12;
  // The size comes from the format's own table, so the walk and this hand-built instruction agree
  // on where the strings begin.
  ifInsn.fixed.assign(fmt::kInstructionSizeTable[12].fixedBytes, 0);
  ifInsn.fixed[0] = 12;
  ifInsn.plain = {"%NEVER%", "yes"};
  fmt::EncodeInstruction(ifInsn, 1, w);
  Append(w, To("C:\\in-block.txt"));
  w.u8(8);  // End Block
  // The count starts at 1 because the opcode byte just written belongs to the fixed part.
  for (int i = 1; i < fmt::kInstructionSizeTable[8].fixedBytes; ++i) w.u8(0);
  Append(w, To("C:\\after.txt"));
  w.u8('?');
  Append(w, To("C:\\past-the-end.txt"));
  std::vector<std::uint8_t> bytes = w.buffer();
  const ScriptView view{bytes.data(), bytes.size(), 1, 0};
  std::vector<ExtractEntry> out;
  ASSERT_EQ(ListExtractEntries(view, bytes.data(), false, nullptr, out), WalkFault::None);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].name, "in-block.txt");
  EXPECT_EQ(out[1].name, "after.txt");

  int asked = 0;
  out.clear();
  // The callback is asked before each instruction and returns true on the third call, after the If
  // and the first record. Stopping this way is not a fault, and the entries found so far are kept.
  ASSERT_EQ(ListExtractEntries(view, bytes.data(), false, [&] { return ++asked > 2; }, out), WalkFault::None);
  EXPECT_EQ(out.size(), 1u);  // stopped before the third instruction

  // Byte 0 is a valid one-byte instruction and the opcode after it is undefined, so the reported
  // position must be offset 1 rather than the start.
  std::vector<std::uint8_t> damaged = {27, 1, 0, '?'};
  std::uint8_t* at = nullptr;
  out.clear();
  EXPECT_EQ(ListExtractEntries({damaged.data(), damaged.size(), 1, 0}, damaged.data(), false, nullptr, out, &at),
            WalkFault::UndefinedOpcode);
  EXPECT_EQ(at, damaged.data() + 1);
}

TEST(ExtractionRules, AtMost1024Entries) {
  // The five records too many are left out without a fault, as List also expects WalkFault::None.
  const std::vector<Record> records(kExtractTableLimit + 5);
  EXPECT_EQ(List(records).size(), kExtractTableLimit);
}

TEST(ExtractionRules, ListLines) {
  struct Case {
    std::string name;
    std::uint16_t date, time;
    std::uint32_t size;
    const char* line;
  };
  // Packs a date as years since 1980 from bit 9, the month from bit 5 and the day below:
  // 1997-03-04 is 17 * 512 + 3 * 32 + 4 = 8804.
  const auto date = [](int year, int month, int day) {
    return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  };
  const auto time = [](int hour, int minute) { return static_cast<std::uint16_t>((hour << 11) | (minute << 5)); };
  const Case cases[] = {
      {"SETUP.EXE", date(1997, 3, 4), time(9, 5), 12345, "SETUP.EXE\t03/04/97\t   09:05\t12345"},
      {"Y2K.TXT", date(2000, 12, 31), time(23, 59), 0, "Y2K.TXT\t12/31/00\t   23:59\t0"},
      {"FIRST", date(1980, 1, 1), time(0, 0), 1, "FIRST\t01/01/80\t   00:00\t1"},
      {"LATE", date(2021, 6, 15), time(10, 30), 7, "LATE\t06/15/21\t   10:30\t7"},
      {"LAST", 0xFFFF, 0xFFFF, 1, "LAST\t15/31/07\t   31:63\t1"},  // year 2107, as stored
      {"HUGE.BIN", date(2020, 1, 2), time(3, 4), 0xFFFFFFFFu, "HUGE.BIN\t01/02/20\t   03:04\t4294967295"},
      {"a %s %n name", date(1999, 1, 1), time(1, 1), 2, "a %s %n name\t01/01/99\t   01:01\t2"},
  };
  // Fields are printed as stored, without a range check: 0xFFFF gives month 15, day 31 and 1980 +
  // 127 = 2107. Percent signs in a name come out unchanged, so it must not be used as a format
  // string.
  for (const Case& c : cases) {
    ExtractEntry e;
    e.name = c.name;
    e.date = c.date;
    e.time = c.time;
    e.fileSize = c.size;
    EXPECT_EQ(ExtractListLine(e), c.line) << c.name;
  }
}

TEST(ExtractionRules, NamesAnInstallerMayWrite) {
  struct Case {
    const char* name;
    const char* written;  // null: refused
    const char* saveName;
  };
  // The two functions treat a bad name differently. CheckExtractName refuses it, and changes an
  // accepted one only by dropping trailing dots and blanks. SaveDialogName always offers
  // something: forbidden characters become '_', a device name gets a '_' in front, and a name of
  // dots alone becomes empty.
  const Case cases[] = {
      {"README.TXT", "README.TXT", "README.TXT"},
      {"%APP%.exe", "%APP%.exe", "%APP%.exe"},
      {"a..b", "a..b", "a..b"},
      {".profile", ".profile", ".profile"},
      {" lead", " lead", " lead"},
      {"trailing. .", "trailing", "trailing"},
      {"CONSOLE.TXT", "CONSOLE.TXT", "CONSOLE.TXT"},
      {"COM10", "COM10", "COM10"},
      {"", nullptr, ""},
      {".", nullptr, ""},
      {"..", nullptr, ""},
      {"...", nullptr, ""},
      {"..\\..\\evil", nullptr, ".._.._evil"},
      {"../../evil", nullptr, ".._.._evil"},
      {"a/b", nullptr, "a_b"},
      {"C:evil.dll", nullptr, "C_evil.dll"},
      {"file.txt:stream", nullptr, "file.txt_stream"},
      {"tab\there", nullptr, "tab_here"},
      {"bell\x07", nullptr, "bell_"},
      {"wild*.txt", nullptr, "wild_.txt"},
      {"q?", nullptr, "q_"},
      {"pipe|", nullptr, "pipe_"},
      {"CON", nullptr, "_CON"},
      {"con.txt", nullptr, "_con.txt"},
      {"NUL ", nullptr, "_NUL"},
      {"Nul .txt", nullptr, "_Nul .txt"},
      {"PRN", nullptr, "_PRN"},
      {"AUX.DAT", nullptr, "_AUX.DAT"},
      {"COM1", nullptr, "_COM1"},
      {"lpt9.log", nullptr, "_lpt9.log"},
      {"CONOUT$", nullptr, "_CONOUT$"},
      {"CLOCK$", nullptr, "_CLOCK$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NameCheck check = CheckExtractName(c.name);
    EXPECT_EQ(check.ok, c.written != nullptr);
    if (c.written) {
      EXPECT_EQ(check.name, c.written);
    } else {
      EXPECT_NE(check.why, nullptr);
    }
    EXPECT_EQ(SaveDialogName(c.name), c.saveName);
  }
}

TEST(ExtractionRules, AWrittenNameIsNeverTakenAgain) {
  ExtractNames names;
  // The rows share one ExtractNames, so their order matters. For "a.txt" both the name and its
  // "(2)" form are taken, which gives "(3)"; a later "A (2).TXT" meets the generated name and is
  // numbered itself. The number goes before the last extension, and the leading dot of ".rc" does
  // not start one.
  const std::pair<const char*, const char*> claims[] = {
      {"A.TXT", "A.TXT"},
      {"A.TXT", "A (2).TXT"},
      {"a.txt", "a (3).txt"},  // names differ in case only: the same file
      {"A (2).TXT", "A (2) (2).TXT"},
      {"NOEXT", "NOEXT"},
      {"noext", "noext (2)"},
      {".rc", ".rc"},
      {".rc", ".rc (2)"},
      {"a-file-name-of-many", "a-file-name-of-many"},
      {"a-file-name-of-many", "a-file-name-of-many (2)"},
      {"x.tar.gz", "x.tar.gz"},
      {"x.tar.gz", "x.tar (2).gz"},
  };
  for (auto [name, written] : claims) EXPECT_EQ(names.Claim(name), written) << name;
}

TEST(ExtractionRules, TargetDirectoriesAndPaths) {
  // Trailing blanks go first and then a surrounding pair of quotes, so a quoted path followed by a
  // blank is still unwrapped. A single quote character is no pair and stays.
  const std::pair<const char*, const char*> directories[] = {
      {"C:\\OUT", "C:\\OUT"}, {"C:\\OUT  ", "C:\\OUT"}, {"\"C:\\My Files\"", "C:\\My Files"},
      {"\"C:\\My Files\" ", "C:\\My Files"}, {"\"", "\""}, {"", ""},
  };
  for (auto [text, directory] : directories) EXPECT_EQ(ExtractTargetDirectory(text), directory) << text;

  EXPECT_EQ(ExtractTargetPath("C:\\OUT", "A.TXT"), "C:\\OUT\\A.TXT");
  EXPECT_EQ(ExtractTargetPath("C:\\", "A.TXT"), "C:\\A.TXT");
  EXPECT_EQ(ExtractTargetPath("C:\\OUT", ""), "C:\\OUT\\");
  const std::string deep = "C:\\" + std::string(246, 'd');  // 249 characters
  EXPECT_EQ(ExtractTargetPath(deep, "A.TXT")->size(), 255u);
  // 249 + 1 + 5 characters make exactly 255. One more gives no path at all instead of a shortened
  // one.
  EXPECT_FALSE(ExtractTargetPath(deep, "AB.TXT").has_value());
}

}  // namespace
}  // namespace vask::engine
