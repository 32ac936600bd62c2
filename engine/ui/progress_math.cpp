#include "ui/progress_math.h"

#include <cstdio>

#include "vask/format/host_params.h"

namespace vask::engine {
namespace {

namespace options = vask::format::options;

constexpr std::int64_t kScaleAbove = 2000000;

}  // namespace

Progress ComputeProgressFrom(const ProgressSources& s) {
  // 64-bit, so that counts past 2 GiB stay positive and only a position before DataBase (an
  // archive not yet read as far as the script's items) counts as below zero.
  std::int64_t done;
  std::int64_t total;
  if (s.options & options::kProgressByBytes) {
    done = s.bytesDone;
    total = s.progressTotal;
  } else if (s.options & options::kProgressByPosition) {
    done = s.instructionOffset;
    total = s.streamLength;
  } else {
    done = std::int64_t(s.bytesDone) + s.archivePosition - s.dataBase;
    total = s.progressTotal;
  }
  while (done > kScaleAbove) {
    done /= 10;
    total /= 10;
  }
  if (total == 0) total = 1;
  if (done < 0) done = 0;
  Progress p;
  p.done = static_cast<std::uint32_t>(done);
  p.total = static_cast<std::uint32_t>(total);
  const std::uint32_t whole = p.done * 100 / p.total;  // done <= 2,000,000: no overflow
  // A done far above its total (an estimate that was too small) shows the most the byte holds.
  p.percent = static_cast<std::uint8_t>(whole > 255 ? 255 : whole);
  // Up from half a percent left over. A whole percentage stays as it is: with a total below 200
  // half a percent is less than one, and every exact value (0 of 100, 50 of 100) would show one more.
  const std::uint32_t rest = p.done - whole * p.total / 100;
  if (whole < 100 && rest != 0 && rest >= p.total / 200) p.percent = static_cast<std::uint8_t>(whole + 1);
  return p;
}

std::uint32_t ProgressPermille(const Progress& p) { return p.done * 1000 / p.total; }

std::uint32_t FilePermille(std::uint32_t bytesDone, std::uint32_t fileStart, std::uint32_t fileSize) {
  if (fileSize == 0) return 0;
  const std::uint32_t d = bytesDone - fileStart;
  const std::uint64_t k = d > kScaleAbove ? 10 : 1;
  // In 64 bits: with 32 the product overflows for files above 43 MB.
  const std::uint64_t permille = (d / k) * 1000 / fileSize * k;
  return permille > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(permille);
}

BarPlan PlanBar(const BarRect& bar, const Progress& p, int textWidth, int textHeight) {
  const std::uint16_t w = static_cast<std::uint16_t>(bar.right - bar.left);
  const std::uint16_t h = static_cast<std::uint16_t>(bar.bottom - bar.top);
  const int fill = bar.left + static_cast<std::uint16_t>(std::uint64_t(p.done) * w / p.total);
  BarPlan plan;
  plan.filled = {bar.left, bar.top, fill, bar.bottom};
  plan.unfilled = {fill + 1, bar.top, bar.right, bar.bottom};
  plan.frame = {bar.left - 1, bar.top - 1, bar.right + 1, bar.bottom + 1};
  plan.textX = bar.left + (w - textWidth) / 2;
  plan.textY = bar.top + (h - textHeight) / 2;
  return plan;
}

void FormatPercent(std::uint8_t percent, char* out) { std::snprintf(out, 8, "%3d%%", static_cast<int>(percent)); }

}  // namespace vask::engine
