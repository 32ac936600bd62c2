/*
 * Paints the billboard slots in table order, composing each in memory bitmaps before it reaches
 * the screen. PaintBillboards builds one Painter for the call and hands it to PaintSlot, which
 * realizes the palettes and then takes one of two ways: the single composed frame of an opaque
 * tile, or a loop of frames that serves plain pictures, tile copies, slides and the dissolve. The
 * two memory contexts are shared by all slots, so each step puts back the objects it selected. A
 * painted slot loses its transition bits, so a later repaint shows it in place.
 */
#include "ui/billboard_paint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "ui/billboards.h"
#include "ui/picture_palette.h"
#include "vask/format/host_params.h"
#include "vask/format/instruction_table.h"
#include "vask/format/stored_picture.h"

namespace vask::engine {
namespace {

namespace bb = vask::format::layout::display_billboard;
namespace sp = vask::format::stored_picture;

// The palette of the blend contexts, kept from one paint to the next although the contexts
// themselves are made anew each time.
HPALETTE g_blendPalette = nullptr;

constexpr DWORD kDissolveRop = 0xAC0744;  // pattern set: the destination stays; clear: the source
constexpr int kDissolveSteps = 32;

// Right and bottom edges are exclusive, so touching is not meeting: with clip.left = 100, a box at
// x = 60 of width 40 ends at 100 and is left out.
bool Meets(const RECT& clip, int x, int y, int w, int h) {
  return x < clip.right && y < clip.bottom && x + w > clip.left && y + h > clip.top;
}

// The contexts of one DisplayGraphics call.
struct Painter {
  HDC dc;
  HDC work;   // A: where each frame is composed
  HDC blend;  // B: the screen's present content during a dissolve
  RECT clip;
  // The step sizes of a slide, chosen by the screen's colour depth.
  SlideSteps step;
  int screenWidth, screenHeight;
};

// Draws into whatever bitmap is selected in p.work, with the picture's top left corner at (atX,
// atY). Metafiles and transparent pictures leave pixels uncovered, so the caller must put the
// background there first.
void DrawPicture(Painter& p, BillboardSlot& slot, int atX, int atY) {
  const auto* picture = reinterpret_cast<std::uint8_t*>(slot.picture);
  if (slot.flags & bb::kMetafile) {
    // The extents take effect only in a scalable mapping mode, so the mode is set first. The
    // source sizes are divisors here and must not be zero.
    SetMapMode(p.work, MM_ANISOTROPIC);
    SIZE oldExtent;
    SetViewportExtEx(p.work, slot.width * 50 / slot.sourceWidth, slot.height * 50 / slot.sourceHeight, &oldExtent);
    SetViewportOrgEx(p.work, atX, atY, nullptr);
    PlayMetaFile(p.work, reinterpret_cast<HMETAFILE>(slot.metafile));
    SetViewportExtEx(p.work, oldExtent.cx, oldExtent.cy, nullptr);
    SetViewportOrgEx(p.work, 0, 0, nullptr);
    SetMapMode(p.work, MM_TEXT);
    return;
  }
  auto* info = reinterpret_cast<BITMAPINFO*>(slot.picture + sp::kBitmapStart);
  // bitsOffset counts from the start of the bitmap header, not from the start of the stored
  // picture.
  const std::uint8_t* bits = picture + sp::kBitmapStart + slot.bitsOffset;
  // Transparency works through the colour table, so a picture without one is drawn opaque even
  // when its flag is set.
  const bool transparent = (slot.flags & bb::kTransparent) && slot.colourCount > 0;
  if (!transparent) {
    StretchDIBits(p.work, atX, atY, slot.width, slot.height, 0, 0, slot.sourceWidth, slot.sourceHeight, bits, info,
                  DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  // The table begins biSize bytes into the header (checked to be 40) and holds colourCount
  // entries (checked to end before the bits).
  auto* table = reinterpret_cast<std::uint8_t*>(slot.picture + sp::kBitmapStart + info->bmiHeader.biSize);
  const std::size_t bytes = static_cast<std::size_t>(slot.colourCount) * sp::kColourEntrySize;
  // The table is rewritten inside the slot's own picture, so the true colours are kept aside and
  // restored at the end; otherwise the next paint would start from the shape table. The first pass
  // ANDs the mask onto the background, and the second ORs the picture's shape into it.
  std::vector<std::uint8_t> saved(table, table + bytes);
  std::span<std::uint8_t> live(table, bytes);
  MakeMaskTable(saved, live);
  StretchDIBits(p.work, atX, atY, slot.width, slot.height, 0, 0, slot.sourceWidth, slot.sourceHeight, bits, info,
                DIB_RGB_COLORS, SRCAND);
  MakeShapeTable(saved, live);
  StretchDIBits(p.work, atX, atY, slot.width, slot.height, 0, 0, slot.sourceWidth, slot.sourceHeight, bits, info,
                DIB_RGB_COLORS, SRCPAINT);
  std::memcpy(table, saved.data(), bytes);
}

// 32 steps, each letting two more of the 64 pattern pixels take the new picture.
void Dissolve(Painter& p, int x, int y, int w, int h) {
  // Expects the new picture in p.work and the present screen content in p.blend, both at (0, 0).
  WORD pattern[8];
  // CreateBitmap takes rows aligned to a WORD; the low byte holds the eight pixels of a row. All
  // 64 start set, which means the old content stays.
  for (WORD& row : pattern) row = 0x00FF;
  // A monochrome pattern brush paints set bits in the background colour and clear bits in the text
  // colour. White and black thus become the set and clear pattern the raster operation tests.
  SetBkColor(p.blend, RGB(255, 255, 255));
  SetTextColor(p.blend, RGB(0, 0, 0));
  for (int stepIndex = 0; stepIndex < kDissolveSteps; ++stepIndex) {
    // Bits already clear are drawn again until two set ones are hit. This ends because step n
    // (from 0) starts with 64 - 2n set bits, so the last step, n = 31, still finds its two.
    for (int cleared = 0; cleared < 2;) {
      const int r = std::rand() % 64;
      const WORD bit = static_cast<WORD>(1u << (r % 8));
      if (pattern[r / 8] & bit) {
        pattern[r / 8] = static_cast<WORD>(pattern[r / 8] & ~bit);
        ++cleared;
      }
    }
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, pattern);
    HBRUSH brush = mono ? CreatePatternBrush(mono) : nullptr;
    HGDIOBJ old = brush ? SelectObject(p.blend, brush) : nullptr;
    // p.blend keeps the pixels of earlier steps, so the picture builds up there. Without a brush
    // the whole picture is copied at once.
    BitBlt(p.blend, 0, 0, w, h, p.work, 0, 0, brush ? kDissolveRop : SRCCOPY);
    // The brush must be out of the context before it can be deleted.
    if (old) SelectObject(p.blend, old);
    if (brush) DeleteObject(brush);
    if (mono) DeleteObject(mono);
    BitBlt(p.dc, x, y, w, h, p.blend, 0, 0, SRCCOPY);
  }
}

// An opaque bitmap tile, composed once per paint: the picture drawn once, its copies laid over
// what the screen shows in the clip box, and that frame copied to the screen in one go. The
// pixels are those of composing one frame per copy, at a fraction of the cost. False when the
// bitmaps cannot be had (the caller composes copy by copy then).
bool PaintOpaqueTile(Painter& p, BillboardSlot& slot) {
  // The clip box is cut to the screen, since the tile covers the screen and nothing beyond it.
  const RECT c{std::max<LONG>(p.clip.left, 0), std::max<LONG>(p.clip.top, 0),
               std::min<LONG>(p.clip.right, p.screenWidth), std::min<LONG>(p.clip.bottom, p.screenHeight)};
  const int cw = c.right - c.left, ch = c.bottom - c.top;
  if (cw <= 0 || ch <= 0) return true;  // nothing of the screen to paint
  const int w = slot.width, h = slot.height;
  HBITMAP tile = CreateCompatibleBitmap(p.dc, w, h);
  HBITMAP frame = CreateCompatibleBitmap(p.dc, cw, ch);
  if (!tile || !frame) {
    if (tile) DeleteObject(tile);
    if (frame) DeleteObject(frame);
    return false;
  }
  HGDIOBJ oldWork = SelectObject(p.work, tile);
  HGDIOBJ oldBlend = SelectObject(p.blend, frame);
  DrawPicture(p, slot, 0, 0);
  // The screen's content goes in first, so gaps stay as they were where a copy is smaller than the
  // tile's step.
  BitBlt(p.blend, 0, 0, cw, ch, p.dc, c.left, c.top, SRCCOPY);
  // Copies are spaced by the source size but drawn at the slot's size. Screen positions become
  // frame positions by subtracting the clip corner: with c.left = 100, the copy at x = 256 lands
  // at 156.
  for (int y = 0; y < p.screenHeight; y += slot.sourceHeight) {
    if (y + h <= c.top || y >= c.bottom) continue;
    for (int x = 0; x < p.screenWidth; x += slot.sourceWidth)
      if (x + w > c.left && x < c.right) BitBlt(p.blend, x - c.left, y - c.top, w, h, p.work, 0, 0, SRCCOPY);
  }
  BitBlt(p.dc, c.left, c.top, cw, ch, p.blend, 0, 0, SRCCOPY);
  SelectObject(p.work, oldWork);
  SelectObject(p.blend, oldBlend);
  DeleteObject(tile);
  DeleteObject(frame);
  return true;
}

void PaintSlot(Painter& p, BillboardSlot& slot) {
  const bool tile = slot.flags & bb::kTile;
  const bool metafile = slot.flags & bb::kMetafile;
  const bool transparent = (slot.flags & bb::kTransparent) && !metafile;
  // A tile repeats over the whole screen in place: it takes no transition.
  const int effect = tile ? 0 : (slot.flags & bb::kTransitionMask) >> bb::kTransitionShift;
  // The four slide directions are taken as one run of consecutive codes.
  const bool slide = effect >= bb::kTransitionFromTop && effect <= bb::kTransitionFromRight;
  const bool dissolve = effect == bb::kTransitionDissolve;
  // Palettes are realized before any drawing, in all three contexts, so that colours match when
  // bits are copied between them. A metafile brings no stored bitmap to take a palette from.
  if (!metafile) {
    const auto* picture = reinterpret_cast<const std::uint8_t*>(slot.picture);
    const std::size_t size = slot.pictureSize;
    vask::format::HostParams* params = g_engine.host.params;
    HPALETTE work = params ? reinterpret_cast<HPALETTE>(static_cast<std::uintptr_t>(params->palette)) : nullptr;
    if (params) {
      RealizePicturePalette(picture, size, p.work, &work);
      params->palette = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(work));
    }
    RealizePicturePalette(picture, size, p.blend, &g_blendPalette);
    RealizePicturePalette(picture, size, p.dc, &g_engine.ui.screenPalette);
    SetStretchBltMode(p.work, COLORONCOLOR);
    SetStretchBltMode(p.blend, COLORONCOLOR);
  }
  if (tile && !metafile && !transparent && PaintOpaqueTile(p, slot)) {
    slot.flags = static_cast<std::uint16_t>(slot.flags & ~bb::kTransitionMask);
    return;
  }
  // dx, dy and the extra sizes stay zero except in a slide, where the frame is larger than the
  // picture so that one copy also covers the strip the picture has just left.
  int x = slot.x, y = slot.y, dx = 0, dy = 0, extraW = 0, extraH = 0;
  bool done = true;
  HDC savedDc = nullptr;
  HBITMAP saved = nullptr;
  HGDIOBJ savedOld = nullptr;
  Rect32 savedRect;
  if (slide) {
    done = false;
    const Slide s = StartSlide(effect, x, y, slot.width, slot.height, p.screenWidth, p.screenHeight, p.step);
    savedRect = s.saved;
    // The area is saved before the first frame, because afterwards the screen already shows the
    // picture at earlier positions and can no longer supply the background.
    savedDc = CreateCompatibleDC(p.dc);
    saved = CreateCompatibleBitmap(p.dc, s.saved.right - s.saved.left, s.saved.bottom - s.saved.top);
    if (!savedDc || !saved) {
      done = true;  // no memory for the slide: shown in place
    } else {
      savedOld = SelectObject(savedDc, saved);
      BitBlt(savedDc, 0, 0, s.saved.right - s.saved.left, s.saved.bottom - s.saved.top, p.dc, s.saved.left,
             s.saved.top, SRCCOPY);
      x = s.x, y = s.y, dx = s.dx, dy = s.dy, extraW = s.extraWidth, extraH = s.extraHeight;
    }
  }
  if (tile) x = y = 0;
  const int w = slot.width, h = slot.height, frameW = w + extraW, frameH = h + extraH;
  // Runs once for a plain picture or a dissolve, once per copy for a tile and once per step for a
  // slide.
  do {
    // Frames outside the area being painted are not composed (a tile's copies mostly).
    if (slide && !done ? true : Meets(p.clip, x + dx, y + dy, frameW, frameH)) {
      // When a bitmap cannot be had, this frame is left out and the loop still moves on.
      HBITMAP frame = CreateCompatibleBitmap(p.dc, frameW, frameH);
      HBITMAP blendFrame = dissolve ? CreateCompatibleBitmap(p.dc, w, h) : nullptr;
      if (frame && (!dissolve || blendFrame)) {
        HGDIOBJ oldWork = SelectObject(p.work, frame);
        HGDIOBJ oldBlend = blendFrame ? SelectObject(p.blend, blendFrame) : nullptr;
        if (blendFrame) BitBlt(p.blend, 0, 0, w, h, p.dc, x, y, SRCCOPY);
        if (saved)
          BitBlt(p.work, 0, 0, frameW, frameH, savedDc, x + dx - savedRect.left, y + dy - savedRect.top, SRCCOPY);
        else if (metafile || transparent)
          BitBlt(p.work, 0, 0, w, h, p.dc, x, y, SRCCOPY);
        // The frame lies at (x + dx, y + dy) on the screen, so the picture is drawn at (-dx, -dy)
        // to land at (x, y). With x = 100 and dx = -4, the frame starts at 96 and the picture 4
        // pixels inside it.
        DrawPicture(p, slot, -dx, -dy);
        if (dissolve)
          Dissolve(p, x, y, w, h);
        else
          BitBlt(p.dc, x + dx, y + dy, frameW, frameH, p.work, 0, 0, SRCCOPY);
        SelectObject(p.work, oldWork);
        if (oldBlend) SelectObject(p.blend, oldBlend);
      }
      if (frame) DeleteObject(frame);
      if (blendFrame) DeleteObject(blendFrame);
    }
    if (tile) {
      // On a 640 pixel wide screen with a 256 pixel source, x runs 0, 256, 512; 768 is past the
      // edge, so the next row begins.
      x += slot.sourceWidth;
      if (x >= p.screenWidth) {
        x = 0;
        y += slot.sourceHeight;
      }
    }
    // A false result from SlideStep ends the slide without another frame.
    if (!done && !SlideStep(effect, x, y, slot.x, slot.y, p.step)) done = true;
  } while ((tile && y < p.screenHeight) || !done);
  if (savedDc) {
    if (savedOld) SelectObject(savedDc, savedOld);
    DeleteDC(savedDc);
  }
  if (saved) DeleteObject(saved);
  slot.flags = static_cast<std::uint16_t>(slot.flags & ~bb::kTransitionMask);
}

}  // namespace

void PaintBillboards(HDC dc) {
  vask::format::HostParams* params = g_engine.host.params;
  BillboardTable* table = Billboards();
  if (table && dc) {
    Painter p{dc, CreateCompatibleDC(dc), CreateCompatibleDC(dc), RECT{}, {}, 0, 0};
    // Bits per pixel times planes gives the colour depth for either layout: 8 by 1 is 8, 1 by 4 is
    // 4.
    p.step = SlideStepSizes(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES));
    p.screenWidth = g_engine.host.screenWidth;
    p.screenHeight = g_engine.host.screenHeight;
    const bool newOnly = params && (params->displayState & vask::format::display_state::kPaintNewOnly);
    if (p.work && p.blend && GetClipBox(dc, &p.clip) != NULLREGION) {
      const int end = table->RunEnd();
      // Slots are painted in ascending order, so a later one covers an earlier one where they
      // overlap.
      for (int i = 0; i < end; ++i) {
        BillboardSlot& slot = table->slots[i];
        if (newOnly && !slot.isNew) continue;
        PaintSlot(p, slot);
      }
    }
    if (p.work) DeleteDC(p.work);
    if (p.blend) DeleteDC(p.blend);
  }
  // The request for new slots alone holds for one call; it is cleared even when nothing could be
  // painted.
  if (params)
    params->displayState = static_cast<std::uint8_t>(params->displayState & ~vask::format::display_state::kPaintNewOnly);
}

// Safe to repeat, as the handle is emptied. The blend contexts are gone by the end of each
// PaintBillboards call, so between paints none of them holds this palette.
void ReleaseBillboardPalettes() {
  if (g_blendPalette) DeleteObject(g_blendPalette);
  g_blendPalette = nullptr;
}

}  // namespace vask::engine
