#include "ui/progress_math.h"

#include <gtest/gtest.h>

#include "vask/format/host_params.h"

namespace vask::engine {
namespace {

namespace options = vask::format::options;

TEST(ComputeProgressFrom, ScalingRoundingAndTheEmptyTotal) {
  const struct {
    std::uint32_t bytesDone, total;
    std::uint32_t done, scaledTotal;
    int percent;
  } cases[] = {
      {2500000, 5000000, 250000, 500000, 50},  // both divided by ten once
      {1005, 2000, 1005, 2000, 50},            // 5 left over, below 2,000 / 200
      {1010, 2000, 1010, 2000, 51},            // 10 left over: rounded up
      {0, 0, 0, 1, 0},                         // a total of 0 counts as 1
      {5, 0, 5, 1, 255},                       // any progress then shows a full bar
      {0, 2000, 0, 2000, 0},
      {50, 100, 50, 100, 50},  // totals below 200: exact values are not rounded up
      {0, 150, 0, 150, 0},
      {2000, 2000, 2000, 2000, 100},
      {1999, 2000, 1999, 2000, 100},                   // 99.95 rounds to 100
      {3000, 2000, 3000, 2000, 150},                   // a total estimated too small
      {2000000, 4000000, 2000000, 4000000, 50},        // 2,000,000 itself is not scaled
      {25000000, 50000000, 250000, 500000, 50},        // divided twice
      {3000000000u, 4000000000u, 300000, 400000, 75},  // past 2 GiB the count stays positive
      {25000000, 5, 2500000 / 10, 1, 255},             // the total scaled down to 0 counts as 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytesDone << " of " << c.total);
    ProgressSources s;
    s.options = options::kProgressByBytes;
    s.bytesDone = c.bytesDone;
    s.progressTotal = c.total;
    const Progress p = ComputeProgressFrom(s);
    EXPECT_EQ(p.done, c.done);
    EXPECT_EQ(p.total, c.scaledTotal);
    EXPECT_EQ(p.percent, c.percent);
  }
}

TEST(ComputeProgressFrom, TheThreeMeasures) {
  ProgressSources s;
  s.bytesDone = 300;
  s.archivePosition = 1500;
  s.dataBase = 1000;
  s.instructionOffset = 40;
  s.streamLength = 160;
  s.progressTotal = 1000;
  const struct {
    std::uint32_t options;
    std::uint32_t done, total;
  } cases[] = {
      {options::kProgressByBytes, 300, 1000},
      {options::kProgressByBytes | options::kProgressByPosition, 300, 1000},  // bit 16 wins
      {options::kProgressByPosition, 40, 160},
      {0, 300 + 1500 - 1000, 1000},  // bytes done and the archive read so far
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    s.options = c.options;
    const Progress p = ComputeProgressFrom(s);
    EXPECT_EQ(p.done, c.done);
    EXPECT_EQ(p.total, c.total);
  }
  // The archive positioned before the script's items: nothing done yet.
  s.options = 0;
  s.bytesDone = 0;
  s.archivePosition = 10;
  EXPECT_EQ(ComputeProgressFrom(s).done, 0u);
  EXPECT_EQ(ComputeProgressFrom(s).percent, 0);
}

TEST(Permille, OfTheWholeAndOfTheFile) {
  ProgressSources s;
  s.options = options::kProgressByBytes;
  s.bytesDone = 2500000;
  s.progressTotal = 5000000;
  EXPECT_EQ(ProgressPermille(ComputeProgressFrom(s)), 500u);
  s.bytesDone = 1;
  s.progressTotal = 3;
  EXPECT_EQ(ProgressPermille(ComputeProgressFrom(s)), 333u);

  const struct {
    std::uint32_t bytesDone, fileStart, fileSize, permille;
  } files[] = {
      {1500, 1000, 1000, 500},
      {1000, 1000, 1000, 0},
      {1000, 0, 0, 0},                // no file size: no file progress
      {2000000, 0, 4000000, 500},     // 2,000,000 exactly: not scaled
      {2000005, 0, 4000010, 490},     // scaled by ten: thousandths in steps of ten
      {50000000, 0, 100000000, 500},  // a 100 MB file halfway
      {3000000000u, 1000000000u, 4000000000u, 500},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(testing::Message() << f.bytesDone << " " << f.fileStart << " " << f.fileSize);
    EXPECT_EQ(FilePermille(f.bytesDone, f.fileStart, f.fileSize), f.permille);
  }
}

TEST(PlanBar, PartsFrameAndText) {
  const BarRect bar{10, 20, 210, 40};  // 200 x 20
  const struct {
    std::uint32_t done, total;
    int fill;
  } cases[] = {
      {0, 100, 10}, {50, 100, 110}, {100, 100, 210}, {150, 100, 310},  // wider than its frame
      {1, 3, 76},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.done);
    Progress p;
    p.done = c.done;
    p.total = c.total;
    const BarPlan plan = PlanBar(bar, p, 30, 12);
    EXPECT_EQ(plan.filled.left, 10);
    EXPECT_EQ(plan.filled.right, c.fill);
    EXPECT_EQ(plan.unfilled.left, c.fill + 1);  // the fill's edge column belongs to neither part
    EXPECT_EQ(plan.unfilled.right, 210);
    EXPECT_EQ(plan.filled.top, 20);
    EXPECT_EQ(plan.unfilled.bottom, 40);
    EXPECT_EQ(plan.textX, 10 + (200 - 30) / 2);
    EXPECT_EQ(plan.textY, 20 + (20 - 12) / 2);
    EXPECT_EQ(plan.frame.left, 9);
    EXPECT_EQ(plan.frame.top, 19);
    EXPECT_EQ(plan.frame.right, 211);
    EXPECT_EQ(plan.frame.bottom, 41);
  }
  // A text wider than the bar starts left of it.
  Progress p;
  EXPECT_EQ(PlanBar({10, 20, 30, 40}, p, 40, 12).textX, 0);
}

TEST(FormatPercent, ThreeCharactersAndTheSign) {
  const struct {
    int percent;
    const char* text;
  } cases[] = {{0, "  0%"}, {7, "  7%"}, {50, " 50%"}, {100, "100%"}, {255, "255%"}};
  for (const auto& c : cases) {
    char out[8];
    FormatPercent(static_cast<std::uint8_t>(c.percent), out);
    EXPECT_STREQ(out, c.text);
  }
}

}  // namespace
}  // namespace vask::engine
