/*
 * Keeps one value, the start last passed to NoteCurrentFile, for CurrentFileStart to return; the
 * window calls do nothing, and both handles stay null even when ProgressModuleLoaded returns true.
 */
#include "install/pending_adapters.h"

#include "lifecycle/engine.h"

namespace vask::engine {
namespace {

std::uint32_t g_currentFileStart = 0;

}  // namespace

bool ProgressModuleLoaded() { return g_engine.modules.progressUpdate != nullptr; }
HWND ProgressWindow() { return nullptr; }
HWND ProgressTextLine() { return nullptr; }
void OpenProgressWindowForFile() {}
void ShowProgressText(const char*) {}
void InvalidateProgressWindow() {}
void NoteCurrentFile(std::uint32_t start, std::uint32_t) { g_currentFileStart = start; }
std::uint32_t CurrentFileStart() { return g_currentFileStart; }

}  // namespace vask::engine
