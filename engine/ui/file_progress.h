// What Install File asks of the progress display: whether a module draws it, the engine's own
// window and its text line, opening it for a file, its text, and the file being copied.
#pragma once

#include <windows.h>

#include <cstdint>

namespace vask::engine {

bool ProgressModuleLoaded();
HWND ProgressWindow();
HWND ProgressTextLine();  // control 3829 of the progress window
// Destroys the wizard frame, then opens the engine's progress window.
void OpenProgressWindowForFile();
void ShowProgressText(const char* text);
// Invalidates the whole window without erasing, so that text and bar repaint after each file.
void InvalidateProgressWindow();
void NoteCurrentFile(std::uint32_t start, std::uint32_t size);
std::uint32_t CurrentFileStart();

}  // namespace vask::engine
