/*
 * Builds undo journals in memory and checks how the reader splits them into sections and how it
 * judges their ending. A section is a RunStart, then the run's entries, then a LogTie if there is
 * one. The tests feed the reader whole, cut, altered and misordered bytes made from the same
 * sample entries. The reader must tell a cut last entry, whose predecessors stay usable, from
 * damage. The path of the journal beside a log and the journal's seal are checked at the end.
 */
#include "vask/format/undo_journal.h"

#include <gtest/gtest.h>

#include "vask/format/archive.h"

#include <string>
#include <vector>

namespace vask::format::undo_journal {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The last two fields are fixed, so the sample states differ just in size and CRC. An absent file
// is written as {} instead.
FileState Present(std::uint64_t size, std::uint32_t crc) { return {true, size, crc, 0x01D0000012345678ull, 0x20}; }

// One of each kind, with the fields that matter at their edges: long data, data with NULs, empty
// texts, absent states.
std::vector<Entry> EveryKind() {
  // 300 bytes hold every byte value, NUL among them, and are more than a one-byte length could
  // count.
  Bytes binary(300);
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i);
  // Other tests pick entries by position (0, 1, 5, 6 and the last), so a new kind put in between
  // changes what they test. The size 0x1'0000'0001 would come back as 1 if it were cut to 32 bits.
  // The IniSection text is given its length of 7 because a plain literal would end at the first
  // NUL.
  return {
      FileBefore{"C:\\APP\\A.DLL", {}},
      FileBefore{"C:\\APP\\B.DLL", Present(5, 0xCBF43926)},
      FileAfter{"C:\\APP\\B.DLL", Present(0x1'0000'0001ull, 0xFFFFFFFF)},
      RestartQueued{"C:\\APP\\~NPH0001.TMP", "C:\\APP\\B.DLL", RestartMethod::WininitRename},
      RestartQueued{"", "C:\\APP\\OLD.DLL", RestartMethod::MoveFileDelayed},
      SharedCount{"C:\\WINDOWS\\SYSTEM\\S.DLL", true, 2, 3},
      SharedCount{"C:\\WINDOWS\\SYSTEM\\T.DLL", false, 0, 1},
      RegistryValue{0x80000002, "Software\\Acme", "Blob", "", true, 3, binary},
      RegistryValue{0x80000001, "Software\\New\\Deep", "", "Software\\New", false, 0, {}},
      RegistryValue{0x80000002, "Software\\Acme", "Multi", "", true, 7, Bytes{'a', 0, 'b', 0, 0}},
      RegistryKeyRemoved{0x80000000, ".acme", true},
      IniValue{"C:\\WINDOWS\\WIN.INI", "Acme", "Path", true, true, true, std::string(600, 'x')},
      IniValue{"C:\\APP\\NEW.INI", "S", "K", false, false, false, ""},
      IniSection{"C:\\WINDOWS\\WIN.INI", "Old", true, true, std::string("a=1\0b=\0", 7)},
  };
}

Bytes SectionOf(const std::vector<Entry>& entries, std::optional<LogTie> tie, const char* title = "Acme") {
  Bytes out;
  AppendJournalEntry(out, RunStart{0x01D5000000000000ull, "C:\\SETUP.EXE", title});
  for (const Entry& e : entries) AppendJournalEntry(out, e);
  if (tie) AppendJournalEntry(out, *tie);
  return out;
}

// The digest bytes depend on `offset`, so ties made for different offsets differ in their digest
// too.
LogTie Tie(std::uint64_t offset) {
  LogTie tie{offset, 512, {}};
  for (std::size_t i = 0; i < tie.digest.size(); ++i) tie.digest[i] = static_cast<std::uint8_t>(i + offset);
  return tie;
}

TEST(UndoJournal, EveryKindReadsBackWhole) {
  const std::vector<Entry> entries = EveryKind();
  const Journal j = ReadUndoJournal(SectionOf(entries, Tie(0)));
  ASSERT_EQ(j.ending, JournalEnding::Whole) << j.problem;
  ASSERT_EQ(j.sections.size(), 1u);
  EXPECT_EQ(j.sections[0].start.title, "Acme");
  EXPECT_EQ(j.sections[0].start.installer, "C:\\SETUP.EXE");
  ASSERT_EQ(j.sections[0].entries.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(j.sections[0].entries[i], entries[i]) << i;
  EXPECT_EQ(j.sections[0].tie, Tie(0));
}

TEST(UndoJournal, TwoSectionsEachWithItsTieOrWithout) {
  const Bytes first = SectionOf({EveryKind()[1]}, Tie(0));
  Bytes file = first;
  const Bytes second = SectionOf({EveryKind()[5], EveryKind()[6]}, std::nullopt, "Second");
  file.insert(file.end(), second.begin(), second.end());
  const Journal j = ReadUndoJournal(file);
  ASSERT_EQ(j.ending, JournalEnding::Whole) << j.problem;
  ASSERT_EQ(j.sections.size(), 2u);
  EXPECT_EQ(j.sections[0].offset, 0u);
  // Sections meet without a gap: the first ends where the second's RunStart begins.
  EXPECT_EQ(j.sections[0].end, first.size());
  EXPECT_TRUE(j.sections[0].tie);
  EXPECT_EQ(j.sections[1].offset, first.size());
  EXPECT_EQ(j.sections[1].end, file.size());
  EXPECT_EQ(j.sections[1].start.title, "Second");
  EXPECT_EQ(j.sections[1].entries.size(), 2u);
  EXPECT_FALSE(j.sections[1].tie);  // a killed run, or one whose log was not delivered
  EXPECT_EQ(j.goodLength, file.size());
}

TEST(UndoJournal, ACutLastEntryLeavesTheEntriesBeforeIt) {
  const Bytes whole = SectionOf(EveryKind(), std::nullopt);
  const Bytes last = EncodeJournalEntry(EveryKind().back());
  // Holds because the journal was built without a tie, so its last bytes are the last entry's.
  const std::size_t lastStart = whole.size() - last.size();
  // Starts one byte into the last entry. A cut exactly at `lastStart` would leave a whole journal
  // with one entry fewer, not a cut one.
  for (std::size_t cut = lastStart + 1; cut < whole.size(); ++cut) {
    const Journal j = ReadUndoJournal(std::span(whole).first(cut));
    ASSERT_EQ(j.ending, JournalEnding::CutLastEntry) << cut;
    ASSERT_EQ(j.sections.size(), 1u);
    EXPECT_EQ(j.sections[0].entries.size(), EveryKind().size() - 1) << cut;
    // The good length stops where the cut entry begins, so the bytes up to there are a whole
    // journal by themselves.
    EXPECT_EQ(j.goodLength, lastStart);
  }
}

// Flips one bit per pass, through headers, contents, CRCs and the tie alike. A length made larger
// in the last entry would reach past the end of the file just as a cut entry does, yet it must be
// reported as damage.
TEST(UndoJournal, AChangedByteAnywhereIsRefused) {
  const Bytes whole = SectionOf(EveryKind(), Tie(7));
  for (std::size_t at = 0; at < whole.size(); ++at) {  // a length field too: it does not read as a cut
    Bytes damaged = whole;
    damaged[at] ^= 0x10;
    const Journal j = ReadUndoJournal(damaged);
    EXPECT_EQ(j.ending, JournalEnding::Damaged) << "byte " << at;
  }
}

// Entries whose own bytes are sound but which cannot stand where they are or as they are.
TEST(UndoJournal, SoundEntriesOutOfPlaceAreRefused) {
  // An entry with no RunStart before it belongs to no section.
  Bytes beforeStart = EncodeJournalEntry(EveryKind()[0]);
  Bytes afterTie = SectionOf({}, Tie(0));
  // After a tie the section is closed, so an ordinary entry cannot follow it.
  AppendJournalEntry(afterTie, EveryKind()[0]);
  // A RunStart of another layout version, with its CRC made right.
  Bytes otherVersion = EncodeJournalEntry(RunStart{});
  // The version is the byte right after the entry header and the signature.
  otherVersion[kEntryHeaderSize + kSignature.size()] = 2;
  // The CRC is the entry's last four bytes, low byte first, and covers everything before them.
  // Were it left stale, the entry would be refused for its CRC and the version would go untested.
  const std::uint32_t crc = Crc32(otherVersion.data(), otherVersion.size() - 4);
  for (int i = 0; i < 4; ++i) otherVersion[otherVersion.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  for (const Bytes& file : {beforeStart, afterTie, otherVersion})
    EXPECT_EQ(ReadUndoJournal(file).ending, JournalEnding::Damaged);
}

TEST(UndoJournal, AnEmptyFileHasNoSections) {
  const Journal j = ReadUndoJournal({});
  EXPECT_EQ(j.ending, JournalEnding::Whole);
  EXPECT_TRUE(j.sections.empty());
}

// The extension after the last dot of the file name is replaced, or added where there is none. A
// dot in a directory name does not count: "C:\\APP.D\\SETUP" gains .VSU and keeps its directory.
TEST(UndoJournal, SideFileBesideTheLog) {
  const struct {
    const char* log;
    const char* journal;
  } cases[] = {
      {"C:\\APP\\INSTALL.LOG", "C:\\APP\\INSTALL.VSU"},
      {"C:\\APP.D\\SETUP", "C:\\APP.D\\SETUP.VSU"},
      {"C:\\APP\\a.b.log", "C:\\APP\\a.b.VSU"},
      {"INSTALL.LOG", "INSTALL.VSU"},
  };
  for (const auto& c : cases) EXPECT_EQ(JournalPathFor(c.log), c.journal) << c.log;
}

TEST(UndoJournal, SealIsTheDigestOfTheBytes) {
  // The SHA-256 digest of no bytes, in lower-case hex.
  EXPECT_EQ(JournalSeal({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace vask::format::undo_journal
