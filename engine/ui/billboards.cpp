#include "ui/billboards.h"

#include <memory>

#include "core/engine.h"
#include "ui/billboard_paint.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {
namespace {

std::unique_ptr<BillboardTable> g_table;

class ScreenSink final : public BillboardSink {
 public:
  void Invalidate(const BillboardSlot& slot, bool show) override { InvalidateBillboard(slot, show); }
  void Release(BillboardSlot& slot) override {
    if (slot.metafile) DeleteMetaFile(reinterpret_cast<HMETAFILE>(slot.metafile));
    if (slot.memory) GlobalFree(reinterpret_cast<HGLOBAL>(slot.memory));
    slot.metafile = 0;
    slot.memory = 0;
  }
};

ScreenSink g_sink;

}  // namespace

bool MakeBillboardTable() {
  g_table.reset(new (std::nothrow) BillboardTable());
  return g_table != nullptr;
}

BillboardTable* Billboards() { return g_table.get(); }

BillboardSink& BillboardScreen() { return g_sink; }

void InvalidateBillboard(const BillboardSlot& slot, bool show) {
  HWND window = g_engine.host.mainWindow;
  if (!window) return;
  if (slot.flags & vask::format::layout::display_billboard::kTile) {
    InvalidateRect(window, nullptr, FALSE);
    return;
  }
  const Rect32 r = BillboardArea(slot, show, g_engine.host.screenWidth, g_engine.host.screenHeight);
  const RECT rect{r.left, r.top, r.right, r.bottom};
  InvalidateRect(window, &rect, FALSE);
}

void FreeBillboard(int i) {
  if (g_table) g_table->Free(i, g_sink);
}

void AdvanceBillboardSeries() {
  if (g_table) g_table->AdvanceSeries(g_engine.ui.progressPercent, g_sink);
}

void FreeBillboardTable() {
  if (g_table) g_table->FreeAll(g_sink);
  g_table.reset();
  ReleaseBillboardPalettes();
}

}  // namespace vask::engine
