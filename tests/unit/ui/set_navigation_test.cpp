// Which dialog of a set follows a button, with the history Back returns through.
#include <gtest/gtest.h>

#include "dialogs/set_navigation.h"

namespace vask::engine {
namespace {

// kOther stands for an action code that none of the named ones covers.
constexpr std::uint8_t kBack = 0, kNext = 1, kGoTo = 2, kCancel = 3, kOther = 9;

// Each GoTo remembers the dialog it leaves, so 0, 2, 4 is walked back as 2, then 0. With the
// history empty, Back reports Finish instead of Show.
TEST(SetNavigation, GoToAndBackRetraceTheWay) {
  SetNavigation nav;
  EXPECT_EQ(nav.AfterButton(kGoTo, 2), SetOutcome::Show);
  EXPECT_EQ(nav.current(), 2);
  EXPECT_EQ(nav.AfterButton(kGoTo, 4), SetOutcome::Show);
  EXPECT_EQ(nav.AfterButton(kBack, 0), SetOutcome::Show);
  EXPECT_EQ(nav.current(), 2);
  EXPECT_EQ(nav.AfterButton(kBack, 0), SetOutcome::Show);
  EXPECT_EQ(nav.current(), 0);
  EXPECT_EQ(nav.AfterButton(kBack, 0), SetOutcome::Finish);  // Back on the first ends going forward
}

// An unknown action shows the current dialog again and ignores its target: 5 is passed, yet the
// current one stays 0.
TEST(SetNavigation, OtherActions) {
  SetNavigation nav;
  EXPECT_EQ(nav.AfterButton(kNext, 0), SetOutcome::Finish);
  EXPECT_EQ(nav.AfterButton(kCancel, 0), SetOutcome::Abandon);
  EXPECT_EQ(nav.AfterButton(kOther, 5), SetOutcome::Show);
  EXPECT_EQ(nav.current(), 0);
}

TEST(SetNavigation, ACycleForgetsTheOldestHistory) {
  SetNavigation nav;
  // The last pass has i = 999 and goes to 0, so the first Back must lead to 1 and the following
  // ones alternate.
  for (int i = 0; i < 1000; ++i) nav.AfterButton(kGoTo, i % 2 == 0 ? 1 : 0);  // 0 -> 1 -> 0 ...
  EXPECT_EQ(nav.depth(), kHistoryEntries);
  int backs = 0;
  while (nav.AfterButton(kBack, 0) == SetOutcome::Show) {
    ++backs;
    EXPECT_EQ(nav.current(), backs % 2 == 1 ? 1 : 0);
  }
  EXPECT_EQ(backs, static_cast<int>(kHistoryEntries));
}

// Levels count from 0: level 6 may still open level 7, the eighth and last.
TEST(SetNavigation, NestingStopsAtEightLevels) {
  EXPECT_TRUE(CanNestBelow(0));
  EXPECT_TRUE(CanNestBelow(6));
  EXPECT_FALSE(CanNestBelow(7));
}

}  // namespace
}  // namespace vask::engine
