#include "ui/file_progress.h"

#include "core/engine.h"
#include "resources/resource_ids.h"
#include "ui/progress.h"
#include "ui/wizard_frame.h"

namespace vask::engine {

bool ProgressModuleLoaded() { return g_engine.modules.progressUpdate != nullptr; }

HWND ProgressWindow() { return g_engine.ui.progressWindow; }

HWND ProgressTextLine() {
  return g_engine.ui.progressWindow ? GetDlgItem(g_engine.ui.progressWindow, IDC_PROGRESS_TEXT) : nullptr;
}

void OpenProgressWindowForFile() {
  DestroyWizardFrame(false);
  OpenProgressWindow();
}

void ShowProgressText(const char* text) { SetProgressText(text); }

void InvalidateProgressWindow() {
  if (g_engine.ui.progressWindow) InvalidateRect(g_engine.ui.progressWindow, nullptr, FALSE);
}

void NoteCurrentFile(std::uint32_t start, std::uint32_t size) {
  g_engine.ui.currentFileStart = start;
  g_engine.ui.currentFileSize = size;
}

std::uint32_t CurrentFileStart() { return g_engine.ui.currentFileStart; }

}  // namespace vask::engine
