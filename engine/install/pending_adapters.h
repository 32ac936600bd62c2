// The adapter to the progress display, which is still on its own branch: it does the least that
// keeps installing files correct (no window, so nothing is shown or shortened) until the display
// lands, and is then replaced by calls to OpenProgressWindow, SetProgressText, RefreshProgress and
// UiState's currentFileStart and currentFileSize.
#pragma once

#include <windows.h>

#include <cstdint>

namespace vask::engine {

// The progress display (until it lands there is no progress window: nothing is shown).
bool ProgressModuleLoaded();
HWND ProgressWindow();
HWND ProgressTextLine();  // control 3829 of the progress window
void OpenProgressWindowForFile();
void ShowProgressText(const char* text);
void InvalidateProgressWindow();
void NoteCurrentFile(std::uint32_t start, std::uint32_t size);
std::uint32_t CurrentFileStart();

}  // namespace vask::engine
