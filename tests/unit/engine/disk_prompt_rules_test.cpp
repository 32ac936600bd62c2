#include "install/disk_prompt_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vask::engine {
namespace {

namespace fmt = vask::format;
namespace ds = vask::format::dialog_set;

TEST(DiskPromptRules, WhatACallAsksFor) {
  const fmt::VolumeLayout one{0, 0};
  const fmt::VolumeLayout several{1457664, 30000};
  struct Case {
    bool header, open, atEnd, next;
    fmt::VolumeLayout layout;
    PromptStart expected;
  };
  const Case cases[] = {
      {true, true, true, true, one, PromptStart::ReadPastEnd},
      {true, true, true, false, one, PromptStart::ReadPastEnd},
      {true, true, false, true, one, PromptStart::KeepCurrent},
      {true, true, true, true, several, PromptStart::CloseAndLook},
      {true, true, false, true, several, PromptStart::CloseAndLook},
      {true, true, true, false, several, PromptStart::KeepCurrent},
      {true, false, false, false, one, PromptStart::Look},
      {true, false, true, true, several, PromptStart::Look},
      // Start-up, before the header: nothing to look for yet.
      {false, false, false, false, one, PromptStart::KeepCurrent},
      {false, true, true, true, one, PromptStart::KeepCurrent},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecidePromptStart(c.header, c.open, c.atEnd, c.next, c.layout), c.expected)
        << c.header << c.open << c.atEnd << c.next << " V=" << c.layout.volumeSize;
}

TEST(DiskPromptRules, TheVolumeOfAPositionAndWhereItIsLookedFor) {
  const fmt::VolumeLayout diskette{1457664, 30000};
  const WantedVolume second = VolumeFor(diskette, 1427664, "A:\\SETUP.EXE");
  EXPECT_EQ(second.number, 2u);
  EXPECT_EQ(second.base, 1427664u);
  EXPECT_EQ(second.fileName, "SETUP.W02");
  EXPECT_EQ(VolumeFor(diskette, 0, "A:\\SETUP.EXE").fileName, "SETUP.EXE");
  EXPECT_EQ(VolumeFor(fmt::VolumeLayout{16, 0}, 1600, "C:\\dl\\big.exe").fileName, "big.W101");

  struct Case {
    const char* directory;
    std::size_t capacity;
    const char* path;
  };
  const Case cases[] = {
      {"A:", 256, "A:\\SETUP.W02"},
      {"A:\\", 256, "A:\\SETUP.W02"},
      {"C:\\My Setup", 256, "C:\\My Setup\\SETUP.W02"},
      {"", 256, "SETUP.W02"},
      {"A:", 13, "A:\\SETUP.W02"},  // exactly fits with its NUL
      {"A:", 12, ""},               // one byte short: no path
  };
  for (const auto& c : cases) EXPECT_EQ(VolumePath(c.directory, "SETUP.W02", c.capacity), c.path) << c.directory;
}

TEST(DiskPromptRules, AFileCutShortIsNoVolume) {
  struct Case {
    std::uint64_t size;
    std::uint32_t position, base;
    bool taken;
  };
  const Case cases[] = {
      {1000, 1000, 1000, true},  {1000, 1999, 1000, true}, {1000, 2000, 1000, false},
      {0, 1000, 1000, false},    {500, 1600, 1000, false}, {5000, 999, 1000, false},  // before the base
  };
  for (const auto& c : cases)
    EXPECT_EQ(VolumeReachesPosition(c.size, c.position, c.base), c.taken) << c.size << " " << c.position;
}

ds::Control Button(std::uint8_t action) {
  ds::Control c;
  c.kind = static_cast<std::uint8_t>(ds::ControlKind::kButton);
  c.byte4 = action;
  return c;
}

TEST(DiskPromptRules, WhenTheUserGaveUp) {
  // A table of 127 controls (the most a page holds): a text whose form byte is 3, OK (next) and
  // a cancel button at the last index.
  std::vector<ds::Control> full(ds::kMaxControlIndex, Button(static_cast<std::uint8_t>(ds::ButtonAction::kNext)));
  full[0].kind = static_cast<std::uint8_t>(ds::ControlKind::kText);
  full[0].byte4 = static_cast<std::uint8_t>(ds::ButtonAction::kCancel);
  full.back() = Button(static_cast<std::uint8_t>(ds::ButtonAction::kCancel));
  const std::vector<ds::Control> none;
  struct Case {
    int result;
    const std::vector<ds::Control>* table;
    bool gaveUp;
  };
  const Case cases[] = {
      {ds::kResultCancel, &none, true},
      {-1, &full, true},
      {-2, &none, true},
      {126, &full, true},     // the cancel button
      {1, &full, false},      // OK: look again
      {0, &full, false},      // not a button
      {127, &full, false},    // past the table: no control
      {1023, &full, false},
      {0, &none, false},
      {ds::kResultFinish, &full, false},
  };
  for (const auto& c : cases) EXPECT_EQ(GaveUpAtPrompt(c.result, *c.table), c.gaveUp) << c.result;
}

}  // namespace
}  // namespace vask::engine
