/*
 * Checks the rules for sound, video and the busy dialog by calling them with plain values and
 * comparing the results. The flag tests compare whole words, so an extra or a lost bit fails them.
 * The placement and dialog tests walk tables that pair inputs with the expected outcome.
 */
#include <gtest/gtest.h>

#include "ui/busy_rules.h"
#include "ui/media_rules.h"

namespace vask::engine {
namespace {

TEST(MediaRules, SoundFlagsAreAsynchronousWithoutDefaultAndLoopOnRequest) {
  EXPECT_EQ(SoundFlags(false), 0x0003u);  // SND_ASYNC | SND_NODEFAULT
  EXPECT_EQ(SoundFlags(true), 0x000Bu);   // and SND_LOOP
}

TEST(MediaRules, VideoWindowShowsNoErrorBoxOfItsOwnInASilentRun) {
  EXPECT_EQ(VideoWindowStyle(false), 0x50000102u);
  EXPECT_EQ(VideoWindowStyle(true), 0x50004102u);  // MCIWNDF_NOERRORDLG added
}

// The design space is 640 x 480: x becomes x * width / 640, so 639 on 800 gives 798.75, kept as
// 798. The product must be wider than 32 signed bits before the division; the quotient then keeps
// its low 16 bits, as in 6,710,681 - 102 * 65,536 = 26,009.
TEST(MediaRules, VideoPlaceScalesTheDesignSpaceToTheScreen) {
  const struct {
    std::uint16_t x, y;
    int width, height;
    int wantX, wantY;
  } cases[] = {
      {320, 240, 1024, 768, 512, 384},
      {320, 240, 640, 480, 320, 240},
      {0, 0, 1280, 1024, 0, 0},
      {639, 479, 800, 600, 798, 598},         // rounded down
      // 65535 x 65535 overflows 32 signed bits: 6,710,681 and 8,947,575 cut to 16 bits.
      {65535, 65535, 65535, 65535, 26009, 8947575 % 65536 - 65536},
      {40000, 0, 640, 480, 40000 - 65536, 0}, // kept to 16 bits, signed as window coordinates
  };
  for (const auto& c : cases) {
    const VideoPlace p = ScaledVideoPlace(c.x, c.y, c.width, c.height);
    EXPECT_EQ(p.x, c.wantX) << c.x << " on " << c.width;
    EXPECT_EQ(p.y, c.wantY) << c.y << " on " << c.height;
  }
}

// A silent run hides the dialog except for the path list, while an empty or null text hides it
// even when the run is not silent.
TEST(BusyRules, WhoShowsTheDialog) {
  constexpr std::uint8_t kDrives = 0, kPathList = 1, kRegistration = 2;
  const struct {
    std::uint8_t operation;
    bool silent;
    const char* text;
    bool shown;
  } cases[] = {
      {kDrives, false, "Searching", true},       {kDrives, true, "Searching", false},
      {kRegistration, false, "Registering", true}, {kRegistration, true, "Registering", false},
      {kPathList, false, "Searching", true},     {kPathList, true, "Searching", true},  // always with a text
      {kPathList, false, "", false},             {kDrives, false, "", false},
      {kDrives, false, nullptr, false},          {7, false, "x", true},  // another value: a drive search
      {7, true, "x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BusyDialogWanted(c.operation, c.silent, c.text), c.shown)
        << int(c.operation) << " silent=" << c.silent << " text=" << (c.text ? c.text : "(null)");
}

}  // namespace
}  // namespace vask::engine
