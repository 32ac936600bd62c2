/*
 * Paints and measures the items of owner-drawn lists and combo boxes on dialog pages.
 * DrawDialogItem finds the kind of list through the dialog levels in the engine state, takes the
 * item's type from the high word of its data and its depth from the low word, then paints the text
 * and puts the bitmap on top. MeasureDialogItem keeps the height it finds in the engine state for
 * later calls. The bitmaps come from the engine state too, so they must be there before the first
 * measurement for their height to count.
 */
#include "dialogs/list_drawing.h"

#include <string>

#include "core/engine.h"
#include "dialogs/folder_list_rules.h"
#include "vask/format/dialog_set.h"

namespace vask::engine {
namespace {

namespace ds = vask::format::dialog_set;

constexpr COLORREF kPureBlue = RGB(0, 0, 255);

// What the control with identifier `id` of `dialog`'s page is.
OwnerDrawnList ListOf(HWND dialog, int id) {
  const DialogSetState& s = g_engine.ui.dialogs;
  // Pages can be nested, so each level up to the current one is compared with the window; the
  // second bound holds the index within the table. A window found at no level counts as Other and
  // gets neither bitmap nor indent.
  for (int level = 0; level <= s.nestingLevel && level < ds::kNestingLevels; ++level)
    if (s.levels[level].window == dialog && s.levels[level].dialog)
      return OwnerDrawnListOf(s.levels[level].dialog->controls, id);
  return OwnerDrawnList::Other;
}

HBITMAP BitmapOf(OwnerDrawnList list, unsigned type) {
  const int slot = BrowserBitmapSlot(list, type);
  return slot >= 0 ? g_engine.ui.browserBitmaps[slot] : nullptr;
}

std::string ItemText(HWND control, bool combo, int item) {
  // A list without strings keeps a number per item, which is no text to show.
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  if (!(style & (combo ? CBS_HASSTRINGS : LBS_HASSTRINGS))) return {};
  const LRESULT length = SendMessageA(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(item), 0);
  // An error is returned as a negative number, so failure and an empty item both end here.
  if (length <= 0) return {};
  // The extra byte takes the terminating null that the message writes.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT got = SendMessageA(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(item),
                                   reinterpret_cast<LPARAM>(text.data()));
  // The announced length may be larger than the text, so the string is cut to the count actually
  // copied.
  text.resize(got > 0 && got <= length ? static_cast<std::size_t>(got) : 0);
  return text;
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  // A missing bitmap has size 0, which callers use as "no width" and "nothing to draw".
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

}  // namespace

void DrawTransparentIcon(HDC dc, int x, int y, HBITMAP bitmap, COLORREF keyColour) {
  const SIZE size = BitmapSize(bitmap);
  if (size.cx <= 0 || size.cy <= 0) return;
  HDC source = CreateCompatibleDC(dc);
  HDC maskDc = CreateCompatibleDC(dc);
  HDC resultDc = CreateCompatibleDC(dc);
  HBITMAP mask = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
  HBITMAP result = CreateCompatibleBitmap(dc, size.cx, size.cy);
  // This is the background colour dc has at the time of the call. For a selected item that is the
  // highlight colour, so DrawDialogItem calls here before it restores the colours.
  HBRUSH brush = CreateSolidBrush(GetBkColor(dc));
  // If one object could not be made, the target stays untouched and those that were made are still
  // freed below.
  if (source && maskDc && resultDc && mask && result && brush) {
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    HGDIOBJ oldResult = SelectObject(resultDc, result);
    // To monochrome: the source's background colour becomes white, every other colour black.
    SetBkColor(source, keyColour);
    BitBlt(maskDc, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
    BitBlt(resultDc, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
    // Where the mask is white the brush, where it is black the picture.
    HGDIOBJ oldBrush = SelectObject(resultDc, brush);
    // Copying from a monochrome bitmap turns its 0 bits into the text colour and its 1 bits into
    // the background colour. Black and white therefore make the mask all zeros or all ones for the
    // raster operation.
    SetTextColor(resultDc, RGB(0, 0, 0));
    SetBkColor(resultDc, RGB(255, 255, 255));
    BitBlt(resultDc, 0, 0, size.cx, size.cy, maskDc, 0, 0, 0xE20746);
    SelectObject(resultDc, oldBrush);
    BitBlt(dc, x, y, size.cx, size.cy, resultDc, 0, 0, SRCCOPY);
    // A bitmap still selected into a device context cannot be deleted, so the old objects go back
    // first.
    SelectObject(source, oldSource);
    SelectObject(maskDc, oldMask);
    SelectObject(resultDc, oldResult);
  }
  if (brush) DeleteObject(brush);
  if (result) DeleteObject(result);
  if (mask) DeleteObject(mask);
  if (resultDc) DeleteDC(resultDc);
  if (maskDc) DeleteDC(maskDc);
  if (source) DeleteDC(source);
}

BOOL DrawDialogItem(HWND dialog, const DRAWITEMSTRUCT& draw) {
  if (draw.CtlType != ODT_LISTBOX && draw.CtlType != ODT_COMBOBOX) return FALSE;  // no list: not ours
  if (static_cast<int>(draw.itemID) < 0) return TRUE;  // the empty field of a combo box
  const OwnerDrawnList kind = ListOf(dialog, static_cast<int>(draw.CtlID));
  const bool combo = draw.CtlType == ODT_COMBOBOX;
  const int item = static_cast<int>(draw.itemID);
  const DWORD data = combo ? static_cast<DWORD>(SendMessageA(draw.hwndItem, CB_GETITEMDATA, static_cast<WPARAM>(item), 0))
                           : static_cast<DWORD>(draw.itemData);
  const std::string text = ItemText(draw.hwndItem, combo, item);
  HDC dc = draw.hDC;
  const RECT& r = draw.rcItem;
  // A change of focus alone skips the painting and only touches the focus rectangle.
  if (draw.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    const bool selected = (draw.itemState & ODS_SELECTED) != 0;
    COLORREF oldText = 0, oldBack = 0;
    if (selected) {
      oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      oldBack = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    }
    const HBITMAP bitmap = BitmapOf(kind, HIWORD(data));
    // Depth 2 indents by 12 pixels; with a bitmap 16 wide the text starts 32 pixels from the left
    // edge (16 + 12 + 4).
    const int indent = kind == OwnerDrawnList::Folders ? 4 * LOWORD(data) + 4 : 0;
    const int width = BitmapSize(bitmap).cx;
    // The opaque flag fills the whole item rectangle, wiping what was there, so the bitmap has to
    // be drawn afterwards.
    ExtTextOutA(dc, r.left + width + indent + 4, r.top, ETO_CLIPPED | ETO_OPAQUE, &r, text.c_str(),
                static_cast<UINT>(text.size()), nullptr);
    if (bitmap) DrawTransparentIcon(dc, r.left + indent, r.top, bitmap, kPureBlue);
    if (selected) {
      SetTextColor(dc, oldText);
      SetBkColor(dc, oldBack);
    }
  }
  // DrawFocusRect inverts pixels, so a second call at the same place removes the rectangle. That
  // is how losing the focus erases it, while a repaint of a focused item draws it anew.
  if ((draw.itemAction & ODA_FOCUS) || (draw.itemState & ODS_FOCUS)) DrawFocusRect(dc, &r);
  return TRUE;
}

BOOL MeasureDialogItem(HWND dialog, MEASUREITEMSTRUCT& measure) {
  int& height = g_engine.ui.browserItemHeight;
  // Zero means not measured yet. The font of the first dialog measured sets the height for later
  // ones as well.
  if (height == 0) {
    HDC dc = GetDC(dialog);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    // WM_GETFONT returns null when the dialog uses the system font.
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    const int bitmapHeight = BitmapSize(g_engine.ui.browserBitmaps[5]).cy;
    height = metrics.tmHeight > bitmapHeight ? metrics.tmHeight : bitmapHeight;
  }
  measure.itemHeight = static_cast<UINT>(height);
  return TRUE;
}

}  // namespace vask::engine
