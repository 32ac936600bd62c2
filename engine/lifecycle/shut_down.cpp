// Shutdown, in the order the host interface fixes. Steps of features this build does not carry
// are marked "not built" and do nothing.
#include <windows.h>

#include "core/engine.h"
#include "ui/billboards.h"
#include "core/messages.h"
#include "core/variable_table.h"
#include "dialogs/custom_dialog.h"
#include "files/temp_files.h"
#include "install/downloads.h"
#include "lifecycle/completion.h"
#include "lifecycle/lifecycle.h"
#include "log/install_log.h"
#include "modules/support_modules.h"
#include "sysconfig/line_loop.h"
#include "sysconfig/self_register.h"
#include "sysconfig/wizard_sequence.h"
#include "ui/dialog_helpers.h"
#include "ui/media.h"
#include "ui/picture_palette.h"
#include "ui/progress.h"
#include "ui/screen_settings.h"
#include "ui/update_screen.h"
#include "variables/dde_server.h"

namespace vask::engine {
namespace {

void CloseArchive() {
  const HANDLE file = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(g_engine.host.params->archiveFile));
  if (file != INVALID_HANDLE_VALUE && file != nullptr) CloseHandle(file);
  g_engine.host.params->archiveFile = vask::format::kNoArchiveFile;
}

void CloseHelpFile() {
  char help[kVariableValueSlot];
  GetVariable(g_engine.variables, "HELPFILE", help);
  if (help[0] != 0) WinHelpA(g_engine.host.mainWindow, help, HELP_QUIT, 0);
}

// Destroys the host's window and runs the last message loop until the window's WM_QUIT.
int DestroyMainWindow() {
  // Without a live window nobody would post the quit: do not wait for it.
  if (!g_engine.host.mainWindow || !IsWindow(g_engine.host.mainWindow)) return 0;
  DestroyWindow(g_engine.host.mainWindow);
  MSG msg;
  BOOL got;
  while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
    if (got == -1) return 0;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

void FreeScriptMemory() {
  const HGLOBAL memory = reinterpret_cast<HGLOBAL>(static_cast<std::uintptr_t>(g_engine.host.params->scriptMemory));
  if (!memory) return;
  GlobalUnlock(memory);
  GlobalFree(memory);
  g_engine.host.params->scriptMemory = 0;
  g_engine.host.params->script = 0;
  g_engine.script.image = nullptr;
  g_engine.script.pc = nullptr;
}

}  // namespace

int ShutDown(bool success, std::uint32_t runOutcome) {
  vask::format::HostParams* params = g_engine.host.params;
  // 1. A run that did not end normally says so in the log (message 1); a normal end registers the
  // queued self-registering components, whose records go into the log before it is delivered.
  if (!success && MessagesLoaded())
    LogUnsuccessfulEnd(Message(vask::format::MessageId::NotCompleted));
  else if (success)
    RegisterQueuedComponents();
  // A line loop left early holds its file open and a work file beside it: both go now.
  CloseLineLoops();
  // 2.
  DestroyProgressWindow();
  // 3.
  CloseArchive();
  // 4. Deliver the installation log.
  CloseInstallLog();
  // 5. A sound still playing stops.
  StopSoundsAtShutdown();
  // 6.
  WriteStatusFile(false, success);
  // 7. Settings broadcast, restart decision, restart programs, the /Z result.
  Complete();
  // 8.
  StopDdeNameService();
  // 9.
  CloseHelpFile();
  // 10.
  TimedWait(250, true);
  // 11.
  DeleteLightFont();
  // 12.
  ReleaseDownloadModule();
  // 13.
  UninitializeDde();
  // The host takes its exit code from the outcome once its window is gone.
  params->runOutcome = runOutcome;
  // 14. and 15.
  const int result = DestroyMainWindow();
  // 16.
  ReleaseCtl3d();
  // 17.
  ReleaseSupportModules();
  // 18. The video library (its windows went with the main window) and the billboards, every slot
  // freed with the painter's palettes, the palettes of the dialogs' pictures and the screen's; the
  // work context's palette is the host's to see until now.
  ReleaseMediaLibraries();
  FreeBillboardTable();
  ReleasePicturePalettes();
  if (params->palette) {
    DeleteObject(reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(params->palette)));
    params->palette = 0;
  }
  DeleteDownloadModuleFile();
  // 19.
  FreeBrowserBitmaps();
  // 20. The script's memory, the loaded dialog set (and a wizard's picture, when the script
  // ended inside its sequence) and the companion data copy.
  FreeScriptMemory();
  FreeDialogSet();
  FreeWizardPicture();
  DeletePackageFile();
  // 21. and 23. Buffers, the disk-prompt block and the MessageTable.
  FreeEngineBuffers();
  // 22.
  DeleteTemporaryFiles();
  // 24.
  return result;
}

}  // namespace vask::engine
