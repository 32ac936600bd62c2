#include "ui/billboard_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace vask::engine {
namespace {

struct RecordingSink : BillboardSink {
  std::vector<std::uintptr_t> released;
  int invalidated = 0;
  void Invalidate(const BillboardSlot&, bool) override { ++invalidated; }
  void Release(BillboardSlot& slot) override { released.push_back(slot.picture); }
};

// Adds a billboard the way the instruction does; its picture is `id`.
int Add(BillboardTable& t, std::uintptr_t id, bool series, std::uint8_t percent, bool* waitsOut = nullptr) {
  bool waits = false;
  const int i = t.Claim(series, waits);
  if (i < 0) return i;
  t.slots[i].picture = id;
  t.slots[i].series = series;
  if (waits) t.AddWaiting(percent);
  if (waitsOut) *waitsOut = waits;
  return i;
}

TEST(BillboardRules, EraseCounts) {
  struct Case {
    std::uint16_t flags;
    int count;
  } cases[] = {{0x0000, 0}, {0x0004, 1}, {0x0004 | 0x0800, 3}, {0x2000, 8}, {0x3800 | 0x0004, 15}, {0x0001, 32},
               {0x0001 | 0x0800, 32}};
  for (const Case& c : cases) EXPECT_EQ(BillboardEraseCount(c.flags), c.count) << std::hex << c.flags;
}

TEST(BillboardRules, EraseTakesTheMostRecentFirst) {
  BillboardTable t;
  RecordingSink sink;
  for (std::uintptr_t id = 1; id <= 5; ++id) Add(t, id, false, 0);
  EXPECT_EQ(t.Erase(3, sink), 3);
  EXPECT_EQ(sink.released, (std::vector<std::uintptr_t>{5, 4, 3}));
  EXPECT_EQ(t.RunEnd(), 2);
  EXPECT_EQ(t.Erase(32, sink), 2);
  EXPECT_EQ(t.RunEnd(), 0);
}

TEST(BillboardRules, SeriesOfFourFollowsTheProgress) {
  BillboardTable t;
  RecordingSink sink;
  bool waits = true;
  EXPECT_EQ(Add(t, 1, true, 10, &waits), 0);
  EXPECT_FALSE(waits);
  EXPECT_EQ(t.seriesThreshold, kNoSeriesThreshold);
  EXPECT_EQ(Add(t, 2, true, 10, &waits), 31);
  EXPECT_TRUE(waits);
  EXPECT_EQ(t.seriesThreshold, 55);
  EXPECT_EQ(Add(t, 3, true, 10), 30);
  EXPECT_EQ(t.seriesThreshold, 40);
  EXPECT_EQ(Add(t, 4, true, 10), 29);
  EXPECT_EQ(t.seriesThreshold, 32);
  const struct {
    std::uint8_t percent;
    std::uintptr_t shown;
    std::uint8_t next;
  } steps[] = {{32, 2, 54}, {54, 3, 77}, {77, 4, kNoSeriesThreshold}};
  for (const auto& s : steps) {
    t.AdvanceSeries(s.percent, sink);
    EXPECT_EQ(t.slots[0].picture, s.shown);
    EXPECT_EQ(t.seriesThreshold, s.next);
    EXPECT_EQ(t.RunEnd(), 1);
  }
  EXPECT_EQ(t.waiting, 0);
  for (int k = 1; k < kBillboardSlots; ++k) EXPECT_FALSE(t.slots[k].used()) << k;
  EXPECT_EQ(sink.released, (std::vector<std::uintptr_t>{1, 2, 3}));
}

TEST(BillboardRules, ErasingASeriesMemberDropsTheWaitingOnes) {
  BillboardTable t;
  RecordingSink sink;
  Add(t, 9, false, 0);
  Add(t, 1, true, 0);
  Add(t, 2, true, 0);
  Add(t, 3, true, 0);
  EXPECT_EQ(t.Erase(1, sink), 1);
  EXPECT_EQ(sink.released, (std::vector<std::uintptr_t>{1, 2, 3}));
  EXPECT_EQ(t.waiting, 0);
  EXPECT_EQ(t.seriesThreshold, kNoSeriesThreshold);
  EXPECT_EQ(t.RunEnd(), 1);
  t.AdvanceSeries(50, sink);  // nothing waits: nothing moves
  EXPECT_EQ(t.slots[0].picture, 9u);
}

TEST(BillboardRules, AFullTableKeepsTheWaitingMembersOutOfTheRun) {
  BillboardTable t;
  RecordingSink sink;
  Add(t, 100, true, 0);
  Add(t, 200, true, 0);  // waits in slot 31
  Add(t, 201, true, 0);  // waits in slot 30
  for (std::uintptr_t id = 1; id < 40; ++id) Add(t, id, false, 0);
  EXPECT_EQ(t.RunEnd(), 30);
  EXPECT_EQ(t.slots[29].picture, 29u);  // the last one that fitted
  EXPECT_EQ(Add(t, 300, true, 0), -1);  // no room for another waiting one either
  EXPECT_EQ(t.Erase(1, sink), 1);
  EXPECT_EQ(sink.released, (std::vector<std::uintptr_t>{29}));  // the newest, not a waiting one
  EXPECT_EQ(t.slots[31].picture, 200u);
}

TEST(BillboardRules, Placement) {
  struct Case {
    const char* what;
    std::uint16_t flags, x, y;
    std::uint32_t w, h, sw, sh;
    BillboardPlace want;
  } cases[] = {
      {"scaled", 0x0020, 320, 0, 200, 100, 1024, 768, {512, 0, 320, 160}},
      {"right-aligned", 0, 0x4000 | 5, 0, 320, 10, 640, 480, {320, 0, 320, 10}},
      {"bottom-aligned", 0, 0, 0x4000, 10, 80, 640, 480, {0, 400, 10, 80}},
      {"centred", 0x0018, 600, 400, 100, 50, 800, 600, {350, 275, 100, 50}},
      {"centred larger than the screen", 0x0008, 0, 0, 1000, 10, 640, 480, {-180, 0, 1000, 10}},
      {"design position", 0, 320, 240, 5, 5, 1280, 1024, {640, 512, 5, 5}},
      {"series bit is not position", 0, 0x8000 | 64, 48, 5, 5, 640, 480, {64, 48, 5, 5}},
      {"huge screen scaled: kept to 16 bits, not wrapped", 0x0020, 0, 0, 30000, 30000, 200000, 200000,
       {0, 0, 0xFFFF, 0xFFFF}},
  };
  for (const Case& c : cases) {
    const BillboardPlace p = PlaceBillboard(c.flags, c.x, c.y, c.w, c.h, c.sw, c.sh);
    EXPECT_EQ(p.x, c.want.x) << c.what;
    EXPECT_EQ(p.y, c.want.y) << c.what;
    EXPECT_EQ(p.width, c.want.width) << c.what;
    EXPECT_EQ(p.height, c.want.height) << c.what;
  }
}

TEST(BillboardRules, SlidesStartOutsideAndArriveInWholeSteps) {
  EXPECT_EQ(SlideStepSizes(8).x, 16);
  EXPECT_EQ(SlideStepSizes(8).y, 12);
  EXPECT_EQ(SlideStepSizes(24).x, 32);
  EXPECT_EQ(SlideStepSizes(24).y, 24);
  const SlideSteps step{16, 12};
  struct Case {
    int transition;
    std::int32_t startX, startY, steps;
    Rect32 saved;
  } cases[] = {
      {2, 100, -200, 25, {100, 0, 300, 300}},
      {3, 100, 484, 32, {100, 100, 300, 480}},
      {4, -204, 100, 19, {0, 100, 300, 300}},
      {5, 644, 100, 34, {100, 100, 640, 300}},
  };
  for (const Case& c : cases) {
    const Slide s = StartSlide(c.transition, 100, 100, 200, 200, 640, 480, step);
    EXPECT_EQ(s.x, c.startX) << c.transition;
    EXPECT_EQ(s.y, c.startY) << c.transition;
    EXPECT_EQ(s.saved.left, c.saved.left);
    EXPECT_EQ(s.saved.top, c.saved.top);
    EXPECT_EQ(s.saved.right, c.saved.right);
    EXPECT_EQ(s.saved.bottom, c.saved.bottom);
    // The picture is entirely off the screen before it starts moving.
    EXPECT_TRUE(s.y + 200 <= 0 || s.y >= 480 || s.x + 200 <= 0 || s.x >= 640) << c.transition;
    std::int32_t x = s.x, y = s.y, n = 0;
    while (SlideStep(c.transition, x, y, 100, 100, step)) ++n;
    EXPECT_EQ(n, c.steps) << c.transition;
  }
}

TEST(BillboardRules, SlideAreaReachesTheEdgeItComesFrom) {
  BillboardSlot s;
  s.x = 10, s.y = 20, s.width = 30, s.height = 40;
  s.flags = 4 << 7;
  Rect32 r = BillboardArea(s, true, 640, 480);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 40);
  r = BillboardArea(s, false, 640, 480);
  EXPECT_EQ(r.left, 10);
  s.flags = 0x0040;
  r = BillboardArea(s, false, 640, 480);
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 480);
}

TEST(BillboardRules, ColourTableSwap) {
  const std::vector<std::uint8_t> saved = {255, 0, 0, 0, /*pure blue*/ 10, 20, 30, 0, 255, 0, 1, 0};
  std::vector<std::uint8_t> table(saved.size());
  MakeMaskTable(saved, table);
  EXPECT_EQ(table, (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  MakeShapeTable(saved, table);
  EXPECT_EQ(table, (std::vector<std::uint8_t>{0, 0, 0, 0, 10, 20, 30, 0, 255, 0, 1, 0}));
}

}  // namespace
}  // namespace vask::engine
