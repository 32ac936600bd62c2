// The steps an earlier uninstall run finished, read back; a line cut by a killed run is not one.
#include "progress_note.h"

#include <gtest/gtest.h>

namespace vask::undo {
namespace {

TEST(ProgressNote, StepsReadBackAndACutLineIsNone) {
  const std::string text = ProgressLine(0, 7, true) + ProgressLine(120, 3, false) + "120 4";
  const auto progress = ReadProgress(text);
  EXPECT_TRUE(Noted(progress, 0, 7, true));
  EXPECT_FALSE(Noted(progress, 0, 7, false));  // the count was lowered, the file not yet dealt with
  EXPECT_TRUE(Noted(progress, 120, 3, false));
  EXPECT_FALSE(Noted(progress, 120, 4, false));
}

}  // namespace
}  // namespace vask::undo
