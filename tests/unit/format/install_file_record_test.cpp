// The Install File record as the engine, extraction mode (/X) and vaskx read it: the cases their
// own decoders covered before they shared this reader.
#include "vask/format/install_file_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vask/format/instruction.h"
#include "vask/format/instruction_table.h"

namespace vask::format {
namespace {

namespace inf = layout::install_file;

// One encoded instruction: its fixed fields by Field constant, its strings, and the languages.
struct Encoded {
  Op op = Op::InstallFile;
  // These are set on top of a zeroed fixed part, so a case names only the fields it cares about.
  // An Encoded left at its defaults is an archive file with one language.
  std::vector<std::pair<Field, std::uint32_t>> fields;
  std::string destination = "%MAINDIR%\\a.txt";
  std::vector<std::string> descriptions = {"A file"};  // one per language
  std::string hook;
  std::string source;  // opcode 18 only
  int language = 0;    // the selected one
};

std::vector<std::uint8_t> Encode(const Encoded& e) {
  Instruction insn;
  insn.opcode = static_cast<std::uint8_t>(e.op);
  const int languages = static_cast<int>(e.descriptions.size());
  // The fixed part gets its full, zeroed length before any field is set, because Field::set writes
  // through a bare pointer and cannot make the vector grow.
  insn.fixed.assign(static_cast<std::size_t>(FixedLength(insn.opcode, languages)), 0);
  insn.fixed[0] = insn.opcode;
  for (const auto& [field, value] : e.fields) field.set(insn.fixed.data(), value);
  // The order is the format's: destination, hook and, for opcode 18 alone, the source as a third
  // plain string. In another order the strings would come back under the wrong names.
  insn.plain = {e.destination, e.hook};
  if (e.op == Op::InstallFileFromSource) insn.plain.push_back(e.source);
  // Each language is a group of one string, its description, so the number of descriptions also
  // serves as the number of languages, here and in Read.
  for (const std::string& d : e.descriptions) insn.language.push_back({d});
  ByteWriter w;
  EncodeInstruction(insn, languages, w);
  return w.buffer();
}

// Reads the instruction at offset 0 with e's language selected. The record carries its strings as
// char pointers and the view is gone on return, so the caller passes a buffer of its own and keeps
// it alive while it looks at the record.
std::optional<InstallFileRecord> Read(std::vector<std::uint8_t>& bytes, const Encoded& e) {
  InstructionView view;
  EXPECT_TRUE(InstructionView::Read(bytes.data(), bytes.size(), 0, static_cast<int>(e.descriptions.size()), e.language,
                                    view));
  return ReadInstallFileRecord(view);
}

TEST(InstallFileRecord, ReadsEveryFieldAndString) {
  struct Case {
    const char* what;
    Encoded in;
    InstallFileRecord want;  // the strings below are compared by text
  };
  // op is not set here, nor in plainArchive: both rely on a new record starting out as
  // Op::InstallFile.
  InstallFileRecord full;
  full.fileFlags = inf::kVersionChecked | inf::kShared;
  full.sourceFlags = inf::kSelfRegister | inf::kNoSystemDirRule;
  full.dataStart = 100;
  full.dataEnd = 160;
  full.fileDate = 0x52CF;
  full.fileTime = 0x53C0;
  full.fileSize = 4096;
  // The order is high, low, os, type, subtype. All five values differ, so two members swapped by
  // the reader would show.
  full.version = {0x00010002, 0x00030004, 0x40004, 1, 7};
  full.checksum = 0xDEADBEEF;
  full.destination = "%MAINDIR%\\sub\\a-file-name-of-many-letters.txt";
  full.description = "Deutsch";
  full.hook = "check";

  InstallFileRecord fromSource;
  fromSource.op = Op::InstallFileFromSource;
  fromSource.fileFlags = inf::kFromSource;
  fromSource.sourceFlags = inf::kWildcard | inf::kRecurse;
  fromSource.fileSize = 0xFFFFFFFF;
  fromSource.destination = "%MAINDIR%\\data";
  fromSource.description = "Data";
  fromSource.source = "C:\\SRC\\*.*";

  InstallFileRecord plainArchive;
  // hook and source keep the record's defaults, so this case also fixes what a file without them
  // reads as.
  plainArchive.description = "A file";
  plainArchive.destination = "%MAINDIR%\\a.txt";

  // The first case selects language 1 of three and therefore wants "Deutsch"; a reader that
  // ignored the selection would give "English". The first two cases between them fill every string
  // of the record.
  const Case cases[] = {
      {"every fixed field, the second language's description, a hook",
       {Op::InstallFile,
        {{inf::kFileFlags, full.fileFlags},
         {inf::kSourceFlags, full.sourceFlags},
         {inf::kDataStart, 100},
         {inf::kDataEnd, 160},
         {inf::kFileDate, 0x52CF},
         {inf::kFileTime, 0x53C0},
         {inf::kFileSize, 4096},
         {inf::kVersionHigh, 0x00010002},
         {inf::kVersionLow, 0x00030004},
         {inf::kVersionOS, 0x40004},
         {inf::kVersionType, 1},
         {inf::kVersionSubtype, 7},
         {inf::kChecksum, 0xDEADBEEF}},
        full.destination,
        {"English", "Deutsch", "Francais"},
        "check",
        "",
        1},
       full},
      {"opcode 18 with its source string",
       {Op::InstallFileFromSource,
        {{inf::kFileFlags, inf::kFromSource}, {inf::kSourceFlags, inf::kWildcard | inf::kRecurse},
         {inf::kFileSize, 0xFFFFFFFF}},
        "%MAINDIR%\\data",
        {"Data"},
        "",
        "C:\\SRC\\*.*"},
       fromSource},
      {"an archive file with nothing set", {}, plainArchive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = Encode(c.in);
    const std::optional<InstallFileRecord> got = Read(bytes, c.in);
    // The optional is dereferenced from here on, so an empty one has to end the test at once.
    ASSERT_TRUE(got.has_value());
    const InstallFileRecord& w = c.want;
    EXPECT_EQ(got->op, w.op);
    EXPECT_EQ(got->fileFlags, w.fileFlags);
    EXPECT_EQ(got->sourceFlags, w.sourceFlags);
    EXPECT_EQ(got->dataStart, w.dataStart);
    EXPECT_EQ(got->dataEnd, w.dataEnd);
    EXPECT_EQ(got->fileDate, w.fileDate);
    EXPECT_EQ(got->fileTime, w.fileTime);
    EXPECT_EQ(got->fileSize, w.fileSize);
    EXPECT_EQ(got->version.high, w.version.high);
    EXPECT_EQ(got->version.low, w.version.low);
    EXPECT_EQ(got->version.os, w.version.os);
    EXPECT_EQ(got->version.type, w.version.type);
    EXPECT_EQ(got->version.subtype, w.version.subtype);
    EXPECT_EQ(got->checksum, w.checksum);
    // The strings are char pointers into different memory, so they are compared by text; EXPECT_EQ
    // would compare addresses and fail.
    EXPECT_STREQ(got->destination, w.destination);
    EXPECT_STREQ(got->description, w.description);
    EXPECT_STREQ(got->hook, w.hook);
    EXPECT_STREQ(got->source, w.source);
  }
}

TEST(InstallFileRecord, OnlyTheTwoInstallFileOpcodesHaveOne) {
  Instruction insn;
  insn.opcode = static_cast<std::uint8_t>(Op::CreateDirectory);
  insn.plain = {"C:\\x\\"};
  ByteWriter w;
  EncodeInstruction(insn, 1, w);
  std::vector<std::uint8_t> bytes = w.buffer();
  InstructionView view;
  // The view itself must read well, so that the empty result below can only be due to the opcode.
  ASSERT_TRUE(InstructionView::Read(bytes.data(), bytes.size(), 0, 1, 0, view));
  EXPECT_FALSE(ReadInstallFileRecord(view).has_value());
}

TEST(InstallFileRecord, FlagsAndWhereTheDataLie) {
  // The engine's package-item rule (step 5 of one file), vaskx's plan of each entry and /X's mark.
  struct Case {
    // One row gives an opcode with its two flag bytes and what the record should answer: where the
    // data lie when the setup has no packages and when it has them, then the two yes-or-no
    // accessors.
    const char* what;
    Op op;
    std::uint8_t fileFlags, sourceFlags;
    FileDataForm withoutPackages, withPackages;
    bool noPackageMark, wildcard;
  };
  // The source flag wins whether or not there are packages. Any other file lies in the archive,
  // and moves to a package only if packages are in use and neither bit 3 nor bit 6 of sourceFlags
  // holds it back. Only bit 3 sets the mark. The wildcard bit counts with opcode 18 alone, so the
  // last row expects false although the bit is set.
  const Case cases[] = {
      {"an archive file", Op::InstallFile, 0, 0, FileDataForm::kArchive, FileDataForm::kPackage, false, false},
      {"never a package item (bit 3)", Op::InstallFile, 0, inf::kNoPackage, FileDataForm::kArchive,
       FileDataForm::kArchive, true, false},
      {"uncounted (bit 6) keeps it out of the packages too", Op::InstallFile, 0, inf::kNoPackageUncounted,
       FileDataForm::kArchive, FileDataForm::kArchive, false, false},
      {"from source", Op::InstallFileFromSource, inf::kFromSource, 0, FileDataForm::kFromSource,
       FileDataForm::kFromSource, false, false},
      {"a wildcard source", Op::InstallFileFromSource, inf::kFromSource, inf::kWildcard | inf::kRecurse,
       FileDataForm::kFromSource, FileDataForm::kFromSource, false, true},
      {"the wildcard bit means nothing to opcode 0", Op::InstallFile, 0, inf::kWildcard, FileDataForm::kArchive,
       FileDataForm::kPackage, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Encoded e;
    e.op = c.op;
    e.fields = {{inf::kFileFlags, c.fileFlags}, {inf::kSourceFlags, c.sourceFlags}};
    std::vector<std::uint8_t> bytes = Encode(e);
    const std::optional<InstallFileRecord> r = Read(bytes, e);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->Form(false), c.withoutPackages);
    EXPECT_EQ(r->Form(true), c.withPackages);
    // The free function gets no opcode, so the form has to follow from the two flag bytes alone,
    // and it must agree with the record's own Form.
    EXPECT_EQ(DataFormOf(c.fileFlags, c.sourceFlags, true), c.withPackages);
    EXPECT_EQ(r->noPackageMark(), c.noPackageMark);
    EXPECT_EQ(r->wildcard(), c.wildcard);
  }

  // Each fileFlags bit and date rule through its accessor.
  InstallFileRecord r;
  // The accessors look only at the record's members, so no instruction is encoded here. dateRule()
  // must return the date bits without the support and progress bits set beside them.
  r.fileFlags = inf::kSupport | inf::kDateOnlyIfMissing | inf::kNoProgress;
  EXPECT_TRUE(r.support());
  EXPECT_TRUE(r.noProgress());
  EXPECT_FALSE(r.shared());
  EXPECT_FALSE(r.versionChecked());
  EXPECT_EQ(r.dateRule(), inf::kDateOnlyIfMissing);
  r.fileFlags = inf::kDateNewer;
  EXPECT_EQ(r.dateRule(), inf::kDateNewer);
}

TEST(InstallFileRecord, StoredLengthsOfTheArchiveAndPackageForms) {
  InstallFileRecord r;
  r.dataStart = 100;
  r.dataEnd = 160;
  EXPECT_EQ(r.archiveStoredLength(), 60u);
  r.dataEnd = 100;
  EXPECT_EQ(r.archiveStoredLength(), 0u);  // the empty item
  // One less than the start. A plain unsigned subtraction would wrap to 0xFFFFFFFF, so the length
  // comes back empty instead. The case before it, end equal to start, is a valid length of 0.
  r.dataEnd = 99;
  EXPECT_FALSE(r.archiveStoredLength().has_value());  // ends before it starts: damaged

  // Package number 1297 at offset 4 (just past the package's identifier), 60 stored bytes.
  r.dataStart = 1297u | 4u << inf::kPackageOffsetShift;
  // In the package form this member is the stored length itself, not an end: 60 lies far below
  // dataStart, which is now 1297 + 4 * 16384 = 66833. The form therefore has to be known before
  // either length accessor is used.
  r.dataEnd = 60;
  EXPECT_EQ(r.packageNumber(), 1297u);
  EXPECT_EQ(r.packageOffset(), 4u);
  EXPECT_EQ(r.packageStoredLength(), 60u);
  // The highest number and the farthest offset the 32 bits hold.
  r.dataStart = 0xFFFFFFFF;
  // The number takes the low 14 bits, at most 16383, and the offset the 18 bits above them, at
  // most 262143; together they fill the 32 bits.
  EXPECT_EQ(r.packageNumber(), 0x3FFFu);
  EXPECT_EQ(r.packageOffset(), 0x3FFFFu);
}

}  // namespace
}  // namespace vask::format
