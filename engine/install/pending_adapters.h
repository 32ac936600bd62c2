// Adapters to work that is still on its own branch: the progress display, the restart-program
// mark of the completion and the loading of the download module. Each does the least that keeps
// installing files correct until the real one lands, and is then replaced by a call to it.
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

// The completion's mark that the restart program for other platforms must run.
void MarkRestartProgramNeeded();
bool RestartProgramNeeded();

// The download module's "t1", loaded on first use; false when it cannot be had.
bool EnsureDownloadModule();

}  // namespace vask::engine
