// The billboard table of a run and what changes it on the screen: invalidating and freeing slots,
// the series that follows the progress. The instruction (instructions/billboard.cpp) fills slots;
// the painter (ui/billboard_paint.cpp) draws them.
#pragma once

#include <windows.h>

#include "ui/billboard_rules.h"

namespace vask::engine {

// Start-up: the zeroed table of 32 slots. False when it cannot be allocated (billboards are then
// not shown).
bool MakeBillboardTable();
// The run's table; null before start-up made it and after shutdown.
BillboardTable* Billboards();
// The sink that invalidates on the main window and releases memory blocks and metafiles.
BillboardSink& BillboardScreen();
// Invalidates the slot's area of the main window, without erasing (see BillboardArea).
void InvalidateBillboard(const BillboardSlot& slot, bool show);
// Frees slot i (its metafile or memory block) and marks it free.
void FreeBillboard(int i);
// Called by ComputeProgress when the progress has reached the series threshold.
void AdvanceBillboardSeries();
// Shutdown: every slot freed, the table and the painter's palettes released.
void FreeBillboardTable();

}  // namespace vask::engine
