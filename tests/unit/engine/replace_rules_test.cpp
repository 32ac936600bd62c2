// The replacement rules' decisions: versions, dates, the version installer's answers, RESTART,
// the restart batch text and shared counts.
#include <gtest/gtest.h>

#include "install/replace_rules.h"

namespace vask::engine {
namespace {

// Gives the records the same system, type and kind, so two of them differ only in their numbers
// until a test changes a field.
VersionRecord V(std::uint32_t high, std::uint32_t low) {
  VersionRecord r;
  r.high = high;
  r.low = low;
  r.os = 0x40004;
  r.type = 2;
  r.win32 = true;
  return r;
}

// The high halves are compared first, and the low halves matter only when those are equal. Only a
// strictly greater version counts as newer.
TEST(ReplaceRules, NewerVersion) {
  struct Case {
    const char* what;
    VersionRecord fresh, existing;
    bool newer;
  } cases[] = {
      {"greater low half", V(1, 2), V(1, 1), true},
      {"greater high half beats a smaller low half", V(2, 0), V(1, 0xFFFFFFFF), true},
      {"the halves are unsigned", V(0x80000000, 0), V(1, 0), true},
      {"equal versions keep the file", V(1, 1), V(1, 1), false},
      {"older", V(1, 0), V(1, 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(VersionIsNewer(c.fresh, c.existing), c.newer) << c.what;

  // Any difference of kind keeps the file, whatever the numbers; the translation does not count.
  const VersionRecord old = V(1, 0);
  // Each copy starts at version 2, which would beat `old`, so a false result below can only come
  // from the one field changed in it.
  VersionRecord os = V(2, 0), type = V(2, 0), subtype = V(2, 0), kind = V(2, 0), lang = V(2, 0);
  os.os = 4;
  type.type = 1;
  subtype.subtype = 7;
  kind.win32 = false;
  lang.translation = 0x04B00407;
  EXPECT_FALSE(VersionIsNewer(os, old));
  EXPECT_FALSE(VersionIsNewer(type, old));
  EXPECT_FALSE(VersionIsNewer(subtype, old));
  EXPECT_FALSE(VersionIsNewer(kind, old));
  EXPECT_TRUE(VersionIsNewer(lang, old));
}

// Rule 0x08 keeps the existing file only when the fresh one is older; 0x10 also keeps it when the
// stamps are equal. Dates are compared before times. The rule has to match as a whole value: 0x18
// contains both bits, yet keeps nothing even for the oldest stamp.
TEST(ReplaceRules, DateRules) {
  const DosStamp at{0x5000, 0x6000};
  struct Case {
    const char* what;
    std::uint8_t rule;
    DosStamp fresh;
    // True when the existing file stays and the fresh one is not installed.
    bool keeps;
  } cases[] = {
      {"0x08 equal installs", 0x08, at, false},
      {"0x10 equal refuses", 0x10, at, true},
      {"0x08 older refuses", 0x08, {0x5000, 0x5FFF}, true},
      {"0x10 newer time installs", 0x10, {0x5000, 0x6001}, false},
      {"a later date wins over an earlier time", 0x10, {0x5001, 0x0000}, false},
      {"an earlier date loses to a later time", 0x08, {0x4FFF, 0xFFFF}, true},
      {"dates are unsigned", 0x10, {0x8000, 0}, false},
      {"no rule keeps nothing", 0x00, {0, 0}, false},
      {"0x18 is not a date comparison", 0x18, {0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(DateRuleKeeps(c.rule, c.fresh, at), c.keeps) << c.what;
}

// Two questions are asked of the same result bits. A forced second try is due when the language
// differs, unless the source is also older or the file is in use; the extra bit 0x10 does not
// prevent it. `kept` says that the old file is still there, which neither the temporary-file bit
// nor the access violation bit means by itself.
TEST(ReplaceRules, VersionInstallerAnswers) {
  struct Case {
    std::uint32_t result;
    bool force, kept;
  } cases[] = {
      {0, false, false},
      {kVifTempFile, false, false},
      {kVifDifferentLanguage, true, true},
      {kVifDifferentLanguage | 0x10, true, true},
      {kVifDifferentLanguage | kVifSourceOld, false, true},
      {kVifDifferentLanguage | kVifFileInUse, false, true},
      {kVifSourceOld, false, true},
      {0x2, false, true},
      {kVifAccessViolation, false, false},  // the higher error bits alone count as installed
      {0x10000, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ForceAfterLanguageDifference(c.result), c.force) << std::hex << c.result;
    EXPECT_EQ(VersionInstallerKept(c.result), c.kept) << std::hex << c.result;
  }
}

TEST(ReplaceRules, HeldDestinationIsInUse) {
  struct Case {
    std::uint32_t result;
    bool destinationIsFile;
    bool inUse;
  } cases[] = {
      {0x1200, true, true},   // a loaded library: access violation, cannot delete
      {0x1400, true, true},   // opened without sharing: sharing violation, cannot delete
      {0x1400, false, false}, // no file there (a directory, or none): not a file in use
      {0x0080, false, true},  // the installer's own in-use bit stays
      {0x1000, true, false},  // cannot delete alone says nothing about a holder
      {0x0000, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ((WithFileInUse(c.result, c.destinationIsFile) & kVifFileInUse) != 0, c.inUse) << std::hex << c.result;
  EXPECT_TRUE(VersionInstallerKept(WithFileInUse(0x1400, true)));
}

TEST(ReplaceRules, RestartValue) {
  struct Case {
    const char* current;
    bool nt;
    const char* after;
  } cases[] = {
      {"", true, "S"},  {"E cmd", true, "S"}, {"", false, "W"},          {"I", false, "W"},
      {"S", false, "S"}, {"E notepad", false, "E notepad"}, {"W", false, "W"},
      // the completion reads the first letter as it stands: lower case asks for nothing there
      {"s", false, "W"}, {"e notepad", false, "W"}, {"s", true, "S"},
  };
  for (const Case& c : cases) EXPECT_EQ(RestartAfterScheduling(c.current, c.nt), c.after) << c.current << c.nt;
}

// The delete must come before the rename, which fails while the old name is still taken. The
// rename's second argument is a bare file name because the command accepts no directory there.
TEST(ReplaceRules, RestartBatchEntry) {
  EXPECT_EQ(RestartBatchEntry("C:\\WINDOWS\\SYSTEM\\X.DLL", "C:\\WINDOWS\\SYSTEM\\~NPH0001.TMP"),
            "del C:\\WINDOWS\\SYSTEM\\X.DLL\r\nrename C:\\WINDOWS\\SYSTEM\\~NPH0001.TMP X.DLL\r\n");
}

// Raising adds one for the new user, and one more if the file existed with a count of 0: ""
// becomes 1 for a new file and 2 for an existing one, while "3" becomes 4 either way. Numbers too
// large for 32 bits are held at 0xFFFFFFFF when parsed, and raising that value leaves it
// unchanged.
TEST(ReplaceRules, SharedCounts) {
  struct Case {
    const char* text;
    bool existed;
    std::uint32_t parsed, written;
  } cases[] = {
      {"", false, 0, 1},          // a new file
      {"", true, 0, 2},           // present without a count: it had one user
      {"0", true, 0, 2},
      {"3", true, 3, 4},
      {"3", false, 3, 4},
      {"12abc", false, 12, 13},   // a string value: its leading number
      {"x5", false, 0, 1},
      {"4294967295", false, 0xFFFFFFFFu, 0xFFFFFFFFu},  // never wraps to 0
      {"99999999999", false, 0xFFFFFFFFu, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SharedCountFromText(c.text), c.parsed) << c.text;
    EXPECT_EQ(RaisedSharedCount(SharedCountFromText(c.text), c.existed), c.written) << c.text;
  }
}

}  // namespace
}  // namespace vask::engine
