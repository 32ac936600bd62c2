/*
 * Draws stored bitmaps and metafiles on dialog pages and answers palette changes for them.
 * PaintPictureControls picks each control's picture by the selected language and passes it to
 * PlayControlMetafile or, without a window, to DrawDialogPicture. EraseWithWizardPicture locks and
 * checks the wizard's picture and calls DrawDialogPicture with the page's window, which switches
 * on the background steps. Drawing hands g_engine.ui.dialogPalette to RealizePicturePalette, and
 * AnswerPalette works from that same handle, doing nothing while it is null.
 */
#include "dialogs/dialog_pictures.h"

#include <cstring>

#include "core/engine.h"
#include "dialogs/picture_geometry.h"
#include "ui/picture_palette.h"
#include "vask/format/stored_picture.h"

namespace vask::engine {
namespace {

namespace ds = vask::format::dialog_set;
namespace sp = vask::format::stored_picture;

BaseUnits SystemBaseUnits() {
  const LONG units = GetDialogBaseUnits();
  return {LOWORD(units), HIWORD(units)};
}

void FillRect(HDC dc, const RECT& r, COLORREF colour) {
  if (HBRUSH brush = CreateSolidBrush(colour)) {
    ::FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
}

// A one-pixel frame: white right and bottom edges, grey left and top ones (light from the
// bottom right, as a sunken picture).
void DrawFrame(HDC dc, const PixelRect& f) {
  HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  // Both pens are needed before anything is drawn, so a failed creation gives no frame instead of
  // half of one. The old pen goes back before the deletes, because a pen still selected in a
  // context must not be deleted.
  if (white && grey) {
    HGDIOBJ old = SelectObject(dc, white);
    // Each LineTo starts where the last one ended, so the two pens run one closed loop: down the
    // right edge, left along the bottom, up the left edge, then right along the top.
    MoveToEx(dc, f.right, f.top, nullptr);
    LineTo(dc, f.right, f.bottom);
    LineTo(dc, f.left, f.bottom);
    SelectObject(dc, grey);
    LineTo(dc, f.left, f.top);
    LineTo(dc, f.right, f.top);
    SelectObject(dc, old);
  }
  if (white) DeleteObject(white);
  if (grey) DeleteObject(grey);
}

// A control's metafile, played under the viewport of its place; bits that do not hold whole
// records up to an end record, or that the system does not take, draw nothing.
void PlayControlMetafile(HDC dc, std::span<const std::uint8_t> bits, BaseUnits units, int x, int y) {
  if (!sp::CheckMetafileBits(bits)) return;
  // The handle of a GMEM_FIXED block is its address, so it can be filled without GlobalLock.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, bits.size());
  if (!block) return;
  std::memcpy(block, bits.data(), bits.size());
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(bits.size()), static_cast<const BYTE*>(block));
  if (metafile) {
    const MetafileViewport v = PlaceMetafile(units, x, y);
    // The anisotropic mode has to be set before the extents: in MM_TEXT the system ignores
    // SetViewportExtEx. The restore below runs the other way round for the same reason.
    const int oldMode = SetMapMode(dc, MM_ANISOTROPIC);
    SIZE oldExtent;
    SetViewportExtEx(dc, v.extentX, v.extentY, &oldExtent);
    SetViewportOrgEx(dc, v.originX, v.originY, nullptr);
    PlayMetaFile(dc, metafile);
    SetViewportExtEx(dc, oldExtent.cx, oldExtent.cy, nullptr);
    // The origin goes back to 0,0 and not to a saved value, so callers must pass a context whose
    // viewport origin has not been moved.
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetMapMode(dc, oldMode);
    DeleteMetaFile(metafile);
  }
  GlobalFree(block);
}

}  // namespace

void DrawDialogPicture(HDC dc, std::span<const std::uint8_t> picture, int x, int y, int w, int h, bool fit, bool frame,
                       COLORREF fillColour, HWND window) {
  UiState& ui = g_engine.ui;
  const bool background = window != nullptr;
  HDC target = dc;
  HDC offscreen = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  RECT client{};
  if (background) {
    GetClientRect(window, &client);
    offscreen = CreateCompatibleDC(dc);
    // The bitmap must be made compatible with dc: a new memory context holds a monochrome bitmap,
    // and one made from it would lose the colours.
    bitmap = offscreen ? CreateCompatibleBitmap(dc, client.right - client.left, client.bottom - client.top) : nullptr;
    if (bitmap) {
      oldBitmap = SelectObject(offscreen, bitmap);
      target = offscreen;
    }
    // Without the off-screen bitmap the page is drawn on dc directly.
    FillRect(target, client, GetSysColor(g_engine.modules.ctl3dRegister ? COLOR_BTNFACE : COLOR_WINDOW));
    // The off-screen context gets its palette through a handle of its own, screenPalette;
    // dialogPalette stays with the context of the page.
    if (target == offscreen) RealizePicturePalette(picture.data(), picture.size(), offscreen, &ui.screenPalette);
  }
  RealizePicturePalette(picture.data(), picture.size(), dc, &ui.dialogPalette);
  const auto* p = picture.data();
  const int pw = static_cast<std::int16_t>(sp::kWidth.get(p));
  const int ph = static_cast<std::int16_t>(sp::kHeight.get(p));
  const PicturePlacement at = PlacePicture(SystemBaseUnits(), {x, y, w, h, pw, ph, fit, background});
  if (background && at.fillFrame) {
    const RECT r{at.frame.left, at.frame.top, at.frame.right, at.frame.bottom};
    FillRect(target, r, fillColour);
  }
  // COLORONCOLOR drops surplus rows and columns instead of combining them, which would spoil the
  // colours of a shrunken picture.
  SetStretchBltMode(target, COLORONCOLOR);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(p + sp::kBitmapStart);
  // The offset of the bits counts from the start of the bitmap header, not from the start of the
  // stored picture.
  const std::uint8_t* bits = p + sp::kBitmapStart + sp::kBitsOffset.get(p);
  StretchDIBits(target, at.x, at.y, at.width, at.height, 0, 0, pw, ph, bits, info, DIB_RGB_COLORS, SRCCOPY);
  if (background && frame) DrawFrame(target, at.frame);
  // In control mode, or when no bitmap could be made, target is still dc and the drawing is
  // already in place, so there is nothing to copy.
  if (target == offscreen)
    BitBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top, offscreen, 0, 0, SRCCOPY);
  // The bitmap is taken out of the context first, since a selected bitmap cannot be deleted.
  if (oldBitmap) SelectObject(offscreen, oldBitmap);
  if (bitmap) DeleteObject(bitmap);
  if (offscreen) DeleteDC(offscreen);
}

BOOL PaintPictureControls(HWND page, const ds::Dialog* dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(page, &ps);
  // Without a dialog nothing is drawn, but BeginPaint and EndPaint still run: they validate the
  // update region, and without them WM_PAINT would keep coming.
  if (dc && dialog) {
    SetStretchBltMode(dc, COLORONCOLOR);
    const BaseUnits units = SystemBaseUnits();
    const int language = g_engine.script.selectedLanguage;
    for (const ds::Control& c : dialog->controls) {
      // A control can have fewer pictures than there are languages, so the index is checked for
      // each control and one without a picture for this language is passed over.
      if (!c.isPicture() || language < 0 || static_cast<std::size_t>(language) >= c.pictures.size()) continue;
      const ds::Picture& picture = c.pictures[static_cast<std::size_t>(language)];
      if (picture.isMetafile())
        PlayControlMetafile(dc, picture.metafile, units, c.x, c.y);
      else  // the reader checked the StoredPicture after the flags byte
        DrawDialogPicture(dc, picture.data.subspan(ds::kPictureBitmap), c.x, c.y, c.width, c.height,
                          (picture.flags & ds::kPictureFit) != 0, false, 0, nullptr);
    }
  }
  EndPaint(page, &ps);
  return FALSE;
}

BOOL EraseWithWizardPicture(HWND page, HDC dc, bool levelZero) {
  const DialogSetState& s = g_engine.ui.dialogs;
  const WizardPicture& w = s.wizardPicture;
  // A block smaller than the recorded size is refused before locking, as the span below covers
  // w.size bytes.
  if (!levelZero || !s.wizardMode || !w.memory || !dc || GlobalSize(w.memory) < w.size) return FALSE;
  const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(w.memory));
  if (!bytes) return FALSE;
  const std::span<const std::uint8_t> picture(bytes, w.size);
  BOOL painted = FALSE;
  // The wizard function bounds what it reads; the picture is checked here as the painter reads it.
  if (sp::CheckStoredPicture(picture)) {
    const int pw = static_cast<std::int16_t>(sp::kWidth.get(bytes));
    const int ph = static_cast<std::int16_t>(sp::kHeight.get(bytes));
    DrawDialogPicture(dc, picture, w.x, w.y, pw, ph, (w.flags & 0x01) != 0, (w.flags & 0x02) != 0,
                      static_cast<COLORREF>(w.fillColour), page);
    painted = TRUE;
  }
  GlobalUnlock(w.memory);
  // A dialog procedure's return value only says that the message was handled; the answer to
  // WM_ERASEBKGND itself is taken from DWLP_MSGRESULT.
  if (painted) SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);
  return painted;
}

BOOL AnswerPalette(HWND page, UINT message, WPARAM wParam) {
  // Realizing in answer to the page's own change would send the message again and could go on
  // without end.
  if (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) == page) return FALSE;
  HPALETTE palette = g_engine.ui.dialogPalette;
  if (!palette) return FALSE;
  HDC dc = GetDC(page);
  if (!dc) return FALSE;
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  UINT changed = RealizePalette(dc);
  if (changed == GDI_ERROR) changed = 0;
  // Erasing is asked for too, so that a background picture is drawn again with the new entries and
  // not only the controls.
  if (changed) InvalidateRect(page, nullptr, TRUE);
  if (old) SelectPalette(dc, old, TRUE);
  RealizePalette(dc);
  ReleaseDC(page, dc);
  SetWindowLongPtrA(page, DWLP_MSGRESULT, static_cast<LONG_PTR>(changed));
  return static_cast<BOOL>(changed);
}

}  // namespace vask::engine
