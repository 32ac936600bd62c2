#include "ui/billboard_rules.h"

#include <algorithm>

#include "vask/format/instruction_table.h"

namespace vask::engine {

namespace bb = vask::format::layout::display_billboard;

int BillboardTable::RunEnd() const {
  const int limit = kBillboardSlots - waiting;
  int i = 0;
  while (i < limit && slots[i].used()) ++i;
  return i;
}

void BillboardTable::Free(int i, BillboardSink& sink) {
  BillboardSlot& slot = slots[i];
  if (!slot.used()) return;
  sink.Release(slot);
  slot = BillboardSlot{};
}

void BillboardTable::FreeAll(BillboardSink& sink) {
  for (int i = 0; i < kBillboardSlots; ++i) Free(i, sink);
  waiting = 0;
  seriesThreshold = kNoSeriesThreshold;
}

int BillboardTable::Erase(int count, BillboardSink& sink) {
  int last = RunEnd() - 1;
  int erased = 0;
  while (count > 0 && last >= 0) {
    const bool wasSeries = slots[last].series;
    sink.Invalidate(slots[last], false);
    Free(last, sink);
    if (wasSeries) {
      for (int k = kBillboardSlots - 1; k >= kBillboardSlots - waiting; --k) Free(k, sink);
      waiting = 0;
      seriesThreshold = kNoSeriesThreshold;
    }
    --last;
    --count;
    ++erased;
  }
  return erased;
}

int BillboardTable::Claim(bool seriesMember, bool& waits) const {
  waits = false;
  const int end = RunEnd();
  bool seriesShown = false;
  for (int k = 0; k < end; ++k) seriesShown = seriesShown || slots[k].series;
  if (seriesShown && seriesMember) {
    const int i = kBillboardSlots - 1 - waiting;
    if (i < end || slots[i].used()) return -1;  // no room left above the shown run
    waits = true;
    return i;
  }
  return end < kBillboardSlots - waiting ? end : -1;
}

void BillboardTable::AddWaiting(std::uint8_t percent) {
  ++waiting;
  seriesThreshold = static_cast<std::uint8_t>(percent + (100 - percent) / (waiting + 1));
}

void BillboardTable::AdvanceSeries(std::uint8_t percent, BillboardSink& sink) {
  seriesThreshold = kNoSeriesThreshold;
  if (waiting == 0) return;
  const int end = RunEnd();
  int shown = 0;
  while (shown < end && !slots[shown].series) ++shown;
  if (shown == end) return;  // the shown member was erased: the waiting ones went with it
  sink.Invalidate(slots[shown], false);
  Free(shown, sink);
  slots[shown] = slots[kBillboardSlots - 1];
  sink.Invalidate(slots[shown], true);
  for (int k = kBillboardSlots - 2; k >= kBillboardSlots - waiting; --k) slots[k + 1] = slots[k];
  slots[kBillboardSlots - waiting] = BillboardSlot{};
  --waiting;
  if (waiting > 0) seriesThreshold = static_cast<std::uint8_t>(percent + (100 - percent) / (waiting + 1));
}

int BillboardEraseCount(std::uint16_t flags) {
  if (flags & bb::kEraseAll) return kBillboardSlots;
  return ((flags & bb::kEraseOne) ? 1 : 0) + 2 * ((flags & bb::kErasePairsMask) >> bb::kErasePairsShift);
}

namespace {

std::int32_t Keep16(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, 0xFFFF)); }

}  // namespace

BillboardPlace PlaceBillboard(std::uint16_t flags, std::uint16_t x, std::uint16_t y, std::uint32_t sourceWidth,
                              std::uint32_t sourceHeight, std::uint32_t screenWidth, std::uint32_t screenHeight) {
  BillboardPlace p;
  if (flags & bb::kScale) {
    const std::uint64_t f = std::min(std::uint64_t(screenWidth) * 10000 / 640, std::uint64_t(screenHeight) * 10000 / 480);
    p.width = Keep16(static_cast<std::int64_t>(std::uint64_t(sourceWidth) * f / 10000));
    p.height = Keep16(static_cast<std::int64_t>(std::uint64_t(sourceHeight) * f / 10000));
  } else {
    p.width = Keep16(sourceWidth);
    p.height = Keep16(sourceHeight);
  }
  const std::int64_t sw = screenWidth, sh = screenHeight;
  if (flags & bb::kCenterX)
    p.x = static_cast<std::int32_t>((sw - p.width) / 2);
  else if (x & bb::kAlignFar)
    p.x = static_cast<std::int32_t>(sw - p.width);
  else
    p.x = Keep16(std::int64_t(x & bb::kPositionMask) * sw / 640);
  if (flags & bb::kCenterY)
    p.y = static_cast<std::int32_t>((sh - p.height) / 2);
  else if (y & bb::kAlignFar)
    p.y = static_cast<std::int32_t>(sh - p.height);
  else
    p.y = Keep16(std::int64_t(y & bb::kPositionMask) * sh / 480);
  return p;
}

Rect32 BillboardArea(const BillboardSlot& slot, bool show, std::int32_t screenWidth, std::int32_t screenHeight) {
  if (slot.flags & bb::kTile) return Rect32{0, 0, screenWidth, screenHeight};
  Rect32 r{slot.x, slot.y, slot.x + slot.width, slot.y + slot.height};
  if (show) {
    switch ((slot.flags & bb::kTransitionMask) >> bb::kTransitionShift) {
      case bb::kTransitionFromTop: r.top = 0; break;
      case bb::kTransitionFromBottom: r.bottom = screenHeight; break;
      case bb::kTransitionFromLeft: r.left = 0; break;
      case bb::kTransitionFromRight: r.right = screenWidth; break;
      default: break;
    }
  }
  return r;
}

SlideSteps SlideStepSizes(int bitsPerPixelTimesPlanes) {
  const int b = (bitsPerPixelTimesPlanes + 7) / 8 + 1;
  return SlideSteps{8 * b, 6 * b};
}

Slide StartSlide(int transition, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                 std::int32_t screenWidth, std::int32_t screenHeight, SlideSteps step) {
  Slide s;
  s.x = x;
  s.y = y;
  switch (transition) {
    case bb::kTransitionFromTop:
      s.saved = Rect32{x, 0, x + width, y + height};
      s.y = y + ((1 - height - y - step.y) / step.y) * step.y;
      s.extraHeight = 2 * step.y;
      s.dy = -2 * step.y;
      break;
    case bb::kTransitionFromBottom:
      s.saved = Rect32{x, y, x + width, screenHeight};
      s.y = y + ((screenHeight - y + step.y - 1) / step.y) * step.y;
      s.extraHeight = 2 * step.y;
      break;
    case bb::kTransitionFromLeft:
      s.saved = Rect32{0, y, x + width, y + height};
      s.x = x + ((1 - x - width - step.x) / step.x) * step.x;
      s.extraWidth = 2 * step.x;
      s.dx = -2 * step.x;
      break;
    case bb::kTransitionFromRight:
      s.saved = Rect32{x, y, screenWidth, y + height};
      s.x = x + ((screenWidth - x + step.x - 1) / step.x) * step.x;
      s.extraWidth = 2 * step.x;
      break;
    default:
      break;
  }
  return s;
}

namespace {

// One step toward the target, never past it.
std::int32_t Toward(std::int32_t v, std::int32_t target, std::int32_t step) {
  return v < target ? std::min(v + step, target) : std::max(v - step, target);
}

}  // namespace

bool SlideStep(int /*transition*/, std::int32_t& x, std::int32_t& y, std::int32_t targetX, std::int32_t targetY,
               SlideSteps step) {
  if (y != targetY) {
    y = Toward(y, targetY, step.y);
    return true;
  }
  if (x != targetX) {
    x = Toward(x, targetX, step.x);
    return true;
  }
  return false;
}

namespace {

constexpr std::size_t kEntry = 4;
bool PureBlue(const std::uint8_t* e) { return e[0] == 255 && e[1] == 0 && e[2] == 0; }  // B, G, R

}  // namespace

void MakeMaskTable(std::span<const std::uint8_t> saved, std::span<std::uint8_t> table) {
  for (std::size_t i = 0; i + kEntry <= saved.size() && i + kEntry <= table.size(); i += kEntry) {
    const std::uint8_t v = PureBlue(&saved[i]) ? 255 : 0;
    table[i] = table[i + 1] = table[i + 2] = v;
    table[i + 3] = 0;
  }
}

void MakeShapeTable(std::span<const std::uint8_t> saved, std::span<std::uint8_t> table) {
  for (std::size_t i = 0; i + kEntry <= saved.size() && i + kEntry <= table.size(); i += kEntry) {
    if (PureBlue(&saved[i])) {
      table[i] = table[i + 1] = table[i + 2] = table[i + 3] = 0;
    } else {
      for (std::size_t k = 0; k < kEntry; ++k) table[i + k] = saved[i + k];
    }
  }
}

}  // namespace vask::engine
