/*
 * Checks the rules that decide, from option bits and platform flags, which support items are
 * written, which letter goes with each, and where the 3-D library comes from. Two helpers are
 * covered as well: the 32-bit position behind an item, and the .EXE name derived from a temporary
 * file's name. The functions are called with plain values, so each table row stands alone.
 */
#include "modules/support_rules.h"

#include <gtest/gtest.h>

#include "vask/format/host_params.h"

namespace vask::engine {
namespace {

namespace opt = vask::format::options;

// The first flag marks the 95 family and the second the NT family. The third separates kNt4 from
// kNt351, and Ctl3dAutoSubclasses is expected to be true exactly where it is false.
constexpr SupportPlatform kWin95{true, false, true};
constexpr SupportPlatform kNt4{false, true, true};
constexpr SupportPlatform kNt351{false, true, false};
constexpr SupportPlatform kOther{false, false, false};

TEST(SupportRules, WhichItemsAreWritten) {
  // Items 6 and 7 depend on size alone. Items 4 and 5, and likewise 9 and 10, follow their options
  // even at size 0. The own 3-D library is item 3 on the 95 family and item 8 on NT, so "W--WW---"
  // reads as items 3, 6 and 7.
  struct Case {
    const char* what;
    std::uint32_t options;
    std::uint32_t size;  // of every item
    SupportPlatform platform;
    const char* written;  // one character per item 3 to 10: W written, - stepped over
  } cases[] = {
      {"nothing announced", 0, 100, kWin95, "---WW---"},
      {"sizes 0", 0, 0, kNt4, "--------"},
      {"own 3-D library on the 95 family", opt::kOwnCtl3d, 100, kWin95, "W--WW---"},
      {"own 3-D library on NT", opt::kOwnCtl3d, 100, kNt4, "---WWW--"},
      {"own 3-D library elsewhere", opt::kOwnCtl3d, 100, kOther, "---WW---"},
      {"hook and self-registration, even when empty", opt::kHookModule | opt::kSelfRegister, 0, kNt4, "-WW-----"},
      {"restart programs", opt::kReplaceAtRestart, 0, kNt351, "------WW"},
      {"everything on NT", opt::kOwnCtl3d | opt::kHookModule | opt::kSelfRegister | opt::kReplaceAtRestart, 1, kNt4,
       "-WWWWWWW"},
  };
  for (const Case& c : cases) {
    std::string got;
    for (int item = kFirstSupportItem; item <= kLastSupportItem; ++item)
      got += WritesSupportItem(item, c.options, c.size, c.platform) ? 'W' : '-';
    EXPECT_EQ(got, c.written) << c.what;
  }
}

TEST(SupportRules, WhereItemsGo) {
  // Indexed from item 3, so 'H' belongs to item 4 and '_' to item 10. Items 3, 8 and 9 have no
  // letter and give 0.
  const char letters[] = {0, 'H', 'J', 'K', 'M', 0, 0, '_'};
  for (int item = kFirstSupportItem; item <= kLastSupportItem; ++item)
    EXPECT_EQ(SupportItemLetter(item), letters[item - kFirstSupportItem]) << item;
}

TEST(SupportRules, Ctl3dLibrary) {
  // Asking for the own library where neither family flag is set gives None, not a fall back to
  // System. Subclassing depends on the platform only, so the option does not change it.
  struct Case {
    std::uint32_t options;
    SupportPlatform platform;
    Ctl3dSource source;
    bool autoSubclass;
  } cases[] = {
      {0, kWin95, Ctl3dSource::System, false},
      {0, kNt351, Ctl3dSource::System, true},
      {opt::kOwnCtl3d, kWin95, Ctl3dSource::Carried, false},
      {opt::kOwnCtl3d, kNt4, Ctl3dSource::Carried, false},
      {opt::kOwnCtl3d, kNt351, Ctl3dSource::Carried, true},
      {opt::kOwnCtl3d, kOther, Ctl3dSource::None, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseCtl3d(c.options, c.platform), c.source) << c.options;
    EXPECT_EQ(Ctl3dAutoSubclasses(c.platform), c.autoSubclass);
  }
}

TEST(SupportRules, PositionAfterAnItem) {
  // The sum must stay within 32 unsigned bits: 0xFFFFFF00 + 0xFF just reaches 0xFFFFFFFF, while
  // one more would wrap to 0 and is refused.
  struct Case {
    std::uint32_t position, size;
    bool fits;
    std::uint32_t after;
  } cases[] = {
      {100, 0, true, 100},
      {100, 0x7FFFFFFF, true, 0x8000'0063u},  // forward, never a step back
      {0xFFFFFF00u, 0xFF, true, 0xFFFFFFFFu},
      {0xFFFFFF00u, 0x100, false, 0},
      {1, 0xFFFFFFFFu, false, 0},
  };
  for (const Case& c : cases) {
    std::uint32_t after = 0;
    EXPECT_EQ(PositionAfter(c.position, c.size, after), c.fits) << c.position << "+" << c.size;
    // The position is checked only on success; the 0 in the refused rows is a filler.
    if (c.fits) {
      EXPECT_EQ(after, c.after);
    }
  }
}

TEST(SupportRules, RestartProgramName) {
  struct Case {
    const char* temporary;
    // An empty result means refusal. Otherwise three characters replace three, so the path keeps
    // its length, and the new extension is upper case whatever the old one was.
    const char* exe;
  } cases[] = {
      {"C:\\TEMP\\NP_1A2B.tmp", "C:\\TEMP\\NP_1A2B.EXE"},
      {"C:\\TEMP\\NP_1A2B.TMP", "C:\\TEMP\\NP_1A2B.EXE"},
      {"C:\\TEMP.DIR\\NP_1A2B", ""},      // no extension of its own: nothing to replace
      {"C:\\TEMP\\NP_1A2B.TEMP", ""},     // not three characters
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExecutableTempName(c.temporary), c.exe) << c.temporary;
}

}  // namespace
}  // namespace vask::engine
