// ShortenPath: a path shortened in place to fit a text control in the control's font.
#pragma once

#include <windows.h>

#include <cstddef>

namespace vask::engine {

// `text` (a buffer of `size` bytes) is shortened as ui/shorten_path_rules.h describes, measured in
// the control's font against the control's width. A null or vanished control leaves it alone.
void ShortenPath(HWND control, char* text, std::size_t size);

}  // namespace vask::engine
