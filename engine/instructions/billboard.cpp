// Billboards: a picture from the archive into a slot of the billboard table, shown on the main
// window (or waiting for its share of the progress).
#include "instructions/billboard.h"

#include <windows.h>

#include <span>

#include "archive/archive_item.h"
#include "archive/archive_reader.h"
#include "core/engine.h"
#include "ui/billboards.h"
#include "ui/progress.h"
#include "vask/format/instruction_table.h"
#include "vask/format/stored_picture.h"

namespace vask::engine {

using vask::format::Op;

namespace {

namespace bb = vask::format::layout::display_billboard;
namespace sp = vask::format::stored_picture;
namespace ds = vask::format::display_state;

// Reads the selected language's picture into a fixed, zeroed block; null when the language has
// none, the script's offsets are damaged, there is no memory or the read failed.
HGLOBAL ReadPicture(const vask::format::InstructionView& insn, std::uint32_t& size) {
  const std::int32_t expanded = insn.getSigned(bb::kSize);
  if (expanded < 1) return nullptr;
  const std::uint32_t start = insn.get(bb::kStart);
  const std::uint32_t end = insn.get(bb::kEnd);
  std::uint32_t stored = 0;
  if (!StoredLengthFromOffsets(start, end, stored)) return nullptr;  // damaged: not shown
  size = static_cast<std::uint32_t>(expanded);
  HGLOBAL memory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
  if (!memory) return nullptr;
  vask::format::HostParams* params = g_engine.host.params;
  params->archivePosition = g_engine.host.dataBase + start;
  SeekArchive();
  g_engine.ui.currentFileSize = 0;
  if (!ReadArchiveItemToMemory(memory, size, stored)) {
    GlobalFree(memory);
    return nullptr;
  }
  return memory;
}

// Fills the slot's picture fields from a checked picture; false (nothing shown) for a picture
// the painter could not draw from its own bytes.
bool TakePicture(BillboardSlot& slot, HGLOBAL memory, std::uint32_t size) {
  const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(static_cast<void*>(memory)), size);
  if (slot.flags & bb::kMetafile) {
    const auto metafile = sp::ReadBillboardMetafile(bytes);
    if (!metafile) return false;
    slot.sourceWidth = metafile->width;
    slot.sourceHeight = metafile->height;
    HMETAFILE handle = SetMetaFileBitsEx(static_cast<UINT>(metafile->bits.size()), metafile->bits.data());
    if (!handle) return false;
    slot.metafile = reinterpret_cast<std::uintptr_t>(handle);
    return true;
  }
  if (!sp::CheckStoredPicture(bytes)) return false;
  const sp::StoredPictureView view = *sp::ViewStoredPicture(bytes);
  slot.sourceWidth = view.width;
  slot.sourceHeight = view.height;
  slot.bitsOffset = view.bitsOffset;
  // The transparency swaps the colour table: only a picture that has one (8 bits or fewer, or a
  // stated count) can be drawn transparent; others are drawn opaque.
  std::int32_t colours = view.colourCount;
  const std::uint32_t bitCount = sp::kInfoBitCount.get(bytes.data());
  const std::uint32_t used = sp::kInfoColoursUsed.get(bytes.data());
  if (colours == 0 && bitCount <= 8) colours = static_cast<std::int32_t>(used ? used : 1u << bitCount);
  if (bitCount > 8) colours = 0;
  slot.colourCount = colours;
  return true;
}

}  // namespace

// Instruction: Display Billboard (6)
// Fields:  flags: 0x0001 erase all, 0x0004 and bits 11-13 the erase count, 0x0002 transparent,
//          0x0008/0x0010 centre, 0x0020 scale, 0x0040 tile, bits 7-9 transition, 0x0400 metafile,
//          0x4000 close the progress display; x: bits 0-13 position, 0x4000 right, 0x8000
//          series; y: bits 0-13 position, 0x4000 bottom; per language: start, end, size
// Strings: none
// Does:    erases, then reads the selected language's picture into the first free slot (a series
//          member behind a shown one waits at the top for its share of the progress) and
//          invalidates its area; the painter plays its transition at the next paint, which is
//          done before the next instruction. A picture that is missing, damaged or empty is not
//          shown; the script goes on.
template <>
StepResult Execute<Op::DisplayBillboard>(Step& step) {
  const vask::format::InstructionView& insn = step.insn;
  const auto flags = static_cast<std::uint16_t>(insn.get(bb::kFlags));
  const auto x = static_cast<std::uint16_t>(insn.get(bb::kX));
  const auto y = static_cast<std::uint16_t>(insn.get(bb::kY));
  if (flags & bb::kCloseProgress) CloseProgress();
  BillboardTable* table = Billboards();
  vask::format::HostParams* params = g_engine.host.params;
  if (!table || !params) return StepResult::Continue;
  // A billboard added without erasing any other is new: painted also when only new ones are.
  const int eraseCount = BillboardEraseCount(flags);
  const bool erased = eraseCount > 0 && table->Erase(eraseCount, BillboardScreen()) > 0;
  params->displayState = static_cast<std::uint8_t>(params->displayState & 0x03);
  bool backdrop = (flags & bb::kTile) && !(flags & bb::kTransparent);
  for (int k = 0, end = table->RunEnd(); k < end; ++k) {
    const std::uint16_t f = table->slots[k].flags;
    backdrop = backdrop || ((f & bb::kTile) && !(f & bb::kTransparent));
  }
  if (backdrop || (g_engine.host.options & vask::format::options::kBillboardDisplayBit))
    params->displayState |= ds::kBackdropShown;
  bool waits = false;
  const int i = table->Claim((x & bb::kSeries) != 0, waits);
  if (i < 0) return StepResult::Continue;
  BillboardSlot slot;
  slot.flags = flags;
  std::uint32_t size = 0;
  HGLOBAL memory = ReadPicture(insn, size);
  if (!memory) return StepResult::Continue;
  slot.memory = reinterpret_cast<std::uintptr_t>(memory);
  slot.pictureSize = size;
  if (!TakePicture(slot, memory, size)) {
    GlobalFree(memory);
    return StepResult::Continue;
  }
  slot.series = (x & bb::kSeries) != 0;
  const BillboardPlace place = PlaceBillboard(flags, x, y, slot.sourceWidth, slot.sourceHeight,
                                              g_engine.host.screenWidth, g_engine.host.screenHeight);
  slot.x = place.x;
  slot.y = place.y;
  slot.width = place.width;
  slot.height = place.height;
  if (slot.width <= 0 || slot.height <= 0) {  // scaled down to nothing
    BillboardScreen().Release(slot);
    return StepResult::Continue;
  }
  slot.picture = reinterpret_cast<std::uintptr_t>(memory);
  table->slots[i] = slot;
  if (waits) {
    table->AddWaiting(g_engine.ui.progressPercent);
    return StepResult::Continue;
  }
  if (!erased) {
    table->slots[i].isNew = true;
    params->displayState |= ds::kPaintNewOnly;
  }
  InvalidateBillboard(table->slots[i], true);
  // The transition plays now, before the next instruction.
  UpdateWindow(g_engine.host.mainWindow);
  return StepResult::Continue;
}

}  // namespace vask::engine
