// Owner drawing of the browser's folder list and of drive lists in custom dialogs: each item a
// 16 x 16 bitmap (pure blue shows the item's background) and its text, folders indented by depth.
#pragma once

#include <windows.h>

namespace vask::engine {

// WM_DRAWITEM of a custom dialog page: draws the item. A folder list is the second control of a
// browser, a drive list the third one or a drive-list combo box; any other owner-drawn control of
// the page gets its text without a bitmap, as does an item whose type has none. FALSE for an
// owner-drawn control that is no list or combo box.
BOOL DrawDialogItem(HWND dialog, const DRAWITEMSTRUCT& draw);

// WM_MEASUREITEM: every item is as high as the larger of the dialog font's characters and the
// folder bitmaps (measured once per run).
BOOL MeasureDialogItem(HWND dialog, MEASUREITEMSTRUCT& measure);

// Copies `bitmap` to (x, y) of `dc`, its pixels of `keyColour` replaced by dc's background colour.
void DrawTransparentIcon(HDC dc, int x, int y, HBITMAP bitmap, COLORREF keyColour);

}  // namespace vask::engine
