#include "ui/dialog_layout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vask::engine {

void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

TEST(PlanMessageBox, ButtonsCaptionsAndIcons) {
  const struct {
    std::uint8_t style;
    bool first, second, cancel;
    int slots;
    int firstCaption, secondCaption, cancelCaption;
    BoxIcon icon;
  } cases[] = {
      {2, true, false, false, 2, 27, 0, 0, BoxIcon::None},           // ReportError: OK alone
      {3, true, true, false, 3, 35, 36, 0, BoxIcon::None},
      {15, true, true, false, 3, 35, 36, 0, BoxIcon::Question},      // the exit question
      {143, true, true, false, 3, 35, 36, 0, BoxIcon::Question},
      {1, true, true, true, 4, 35, 36, 28, BoxIcon::None},
      {65, true, true, true, 4, 38, 39, 40, BoxIcon::None},          // abort / retry / ignore
      {67, true, true, false, 3, 38, 39, 0, BoxIcon::None},
      {128, true, false, true, 3, 27, 0, 28, BoxIcon::None},         // restart question
      {0x04, true, false, true, 3, 27, 0, 28, BoxIcon::Information},
      {0x08, true, false, true, 3, 27, 0, 28, BoxIcon::Exclamation},
      {0x10, true, false, true, 3, 27, 0, 28, BoxIcon::Stop},
      {0x14, true, false, true, 3, 27, 0, 28, BoxIcon::None},        // not an icon value
      {0x1C, true, false, true, 3, 27, 0, 28, BoxIcon::None},
  };
  for (const auto& c : cases) {
    const MessageBoxPlan p = PlanMessageBox(c.style);
    SCOPED_TRACE(static_cast<int>(c.style));
    EXPECT_EQ(p.shown[kFirstButton], c.first);
    EXPECT_EQ(p.shown[kSecondButton], c.second);
    EXPECT_EQ(p.shown[kCancelButton], c.cancel);
    EXPECT_EQ(p.slotCount, c.slots);
    EXPECT_EQ(format::MessageNumber(p.captionMessage[kFirstButton]), c.firstCaption);
    if (c.second) {
      EXPECT_EQ(format::MessageNumber(p.captionMessage[kSecondButton]), c.secondCaption);
    }
    if (c.cancel) {
      EXPECT_EQ(format::MessageNumber(p.captionMessage[kCancelButton]), c.cancelCaption);
    }
    EXPECT_EQ(p.icon, c.icon);
  }
}

TEST(MinimumTextWidth, OneAndAHalfToThreeAndAHalfButtons) {
  const int wb = 75;
  EXPECT_EQ(MinimumTextWidth(wb, PlanMessageBox(2).slotCount), 112);  // 1.5 buttons
  EXPECT_EQ(MinimumTextWidth(wb, PlanMessageBox(3).slotCount), 187);  // 2.5
  EXPECT_EQ(MinimumTextWidth(wb, PlanMessageBox(1).slotCount), 262);  // 3.5
}

TEST(ButtonLefts, SpreadsShownButtons) {
  const std::array<int, 3> widths = {76, 76, 76};
  const std::array<int, 3> current = {20, 100, 180};
  const struct {
    const char* what;
    std::uint8_t style;
    int windowWidth;
    std::array<int, 3> expected;  // first, second, Cancel
  } cases[] = {
      // One button: centred, its middle at half the window (slot count 2).
      {"style 2", 2, 200, {100 - 38, 100, 180}},
      // Two answers: at thirds.
      {"style 3", 3, 300, {100 - 38, 200 - 38, 180}},
      // Three buttons: quarters, the outer two 20 pixels further out.
      {"style 1", 1, 400, {100 - 38 - 20, 200 - 38, 300 - 38 + 20}},
      // First button and Cancel: Cancel is the second shown, so it sits at the second third.
      {"style 128", 128, 301, {100 - 38, 100, 200 - 38}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ButtonLefts(c.windowWidth, PlanMessageBox(c.style), widths, current), c.expected) << c.what;
  }
}

TEST(DialogOrigin, CentredOrByPositionCode) {
  const int sw = 800, sh = 600, w = 200, h = 100;
  const struct {
    const char* what;
    int mode;
    bool positioned;
    std::uint8_t code;
    Point expected;
  } cases[] = {
      {"mode 0 centres", 0, true, 0, {300, 250}},
      {"mode 1 without positioned dialogs centres", 1, false, 0, {300, 250}},
      {"code 4: centre of the screen", 1, true, 4, {300, 250}},
      {"code 0: first quarters", 2, false, 0, {100, 100}},
      {"code 8: three quarters", 2, false, 8, {500, 400}},
      {"only the low four bits count", 2, false, 0xF4, {300, 250}},
      {"code 15: row 5 is pulled back onto the screen", 2, false, 15, {100, sh - h}},
  };
  for (const auto& c : cases) EXPECT_EQ(DialogOrigin(c.mode, c.positioned, c.code, sw, sh, w, h), c.expected) << c.what;

  // A dialog near the screen's size: code 8 pulls it back to the right and bottom edges.
  EXPECT_EQ(DialogOrigin(2, false, 8, 640, 480, 400, 300), (Point{240, 180}));
  // Larger than the screen: negative coordinates become 0.
  EXPECT_EQ(DialogOrigin(2, false, 0, 640, 480, 700, 500), (Point{0, 0}));
  EXPECT_EQ(DialogOrigin(0, false, 0, 640, 480, 700, 500), (Point{-30, -10}));
}

TEST(WidenSixth, IntegerSixths) {
  EXPECT_EQ(WidenSixth(0), 0);
  EXPECT_EQ(WidenSixth(5), 5);
  EXPECT_EQ(WidenSixth(6), 7);
  EXPECT_EQ(WidenSixth(300), 350);
  EXPECT_EQ(WidenSixth(-12), -14);
}

}  // namespace
}  // namespace vask::engine
