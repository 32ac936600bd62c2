/*
 * Measures a path in a control's own font and writes the shortened text back within the buffer's
 * size.
 */
#include "ui/shorten_path.h"

#include <string>

#include "core/message_format.h"
#include "ui/shorten_path_rules.h"

namespace vask::engine {

void ShortenPath(HWND control, char* text, std::size_t size) {
  if (!control || !IsWindow(control) || !text || size == 0) return;
  RECT r;
  if (!GetWindowRect(control, &r)) return;
  const LONG width = r.right - r.left;
  HDC dc = GetDC(control);
  if (!dc) return;
  const HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  // A null font means the control draws in the system font, which the DC has by default.
  const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  const auto tooWide = [dc, width](const std::string& t) {
    SIZE extent{};
    // A failed measurement counts as fitting, which ends the shortening loop.
    if (!GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &extent)) return false;
    return extent.cx >= width;
  };
  std::string path(text);
  if (path.size() >= size) path.resize(size - 1);
  ShortenPathText(path, tooWide);
  if (old) SelectObject(dc, old);
  ReleaseDC(control, dc);
  CopyCut(text, size, path);
}

}  // namespace vask::engine
