#include "sysconfig/self_register.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/screen_refresh.h"
#include "files/executable.h"
#include "files/paths.h"
#include "files/system_library.h"
#include "log/install_log.h"
#include "sysconfig/builtins.h"
#include "sysconfig/registration_rules.h"
#include "ui/busy_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/progress.h"
#include "vask/format/builtin_table.h"

namespace vask::engine {
namespace {

template <typename Fn>
Fn Entry(HMODULE library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// Waits for the registration program while the installer's windows keep taking their messages:
// the engine sleeps until the process ends or a message arrives, never spins.
DWORD WaitForProcess(HANDLE process) {
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) break;
    if (woke != WAIT_OBJECT_0 + 1) break;  // the wait itself failed: ask for the exit code now
    PumpMessages();
  }
  DWORD code = 1;
  if (!GetExitCodeProcess(process, &code) || code == STILL_ACTIVE) code = 1;
  return code;
}

// A 32-bit component: the registration program in a process of its own, so that a component that
// crashes in its registration takes only that process down.
bool RegisterByProgram(const char* component) {
  const char* program = g_engine.modules.selfRegisterFile;
  if (program[0] == 0) return false;
  std::string line = RegistrationCommandLine(program, component);
  if (line.empty()) return false;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  const DWORD code = WaitForProcess(process.hProcess);
  CloseHandle(process.hProcess);
  return code == 0;
}

// Any other file: through the OLE libraries of the system directory, in this process.
bool RegisterInProcess(const char* component) {
  using OleInitializeFn = HRESULT(WINAPI*)(LPVOID);
  using OleUninitializeFn = void(WINAPI*)();
  using RegisterFn = HRESULT(WINAPI*)();
  HMODULE ole = LoadSystemLibrary("OLE2.DLL");
  if (!ole) return false;
  bool registered = false;
  auto initialize = Entry<OleInitializeFn>(ole, "OleInitialize");
  if (initialize && initialize(nullptr) == 0) {
    HMODULE controls = LoadSystemLibrary("OC25.DLL");
    if (HMODULE library = LoadLibraryExA(component, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
      if (auto reg = Entry<RegisterFn>(library, "DllRegisterServer")) registered = reg() == 0;
      FreeLibrary(library);
    }
    if (controls) FreeLibrary(controls);
  }
  if (auto uninitialize = Entry<OleUninitializeFn>(ole, "OleUninitialize")) uninitialize();
  FreeLibrary(ole);
  return registered;
}

}  // namespace

void RegisterQueuedComponents() {
  // Taken whole: f29 may queue more while a component's window messages are dispatched.
  std::vector<std::string> queue = std::move(g_engine.install.selfRegisterQueue);
  g_engine.install.selfRegisterQueue.clear();
  if (queue.empty()) return;
  char saved[MAX_PATH + 1];
  const DWORD n = GetCurrentDirectoryA(sizeof saved, saved);
  if (n == 0 || n >= sizeof saved) saved[0] = 0;
  for (const std::string& entry : queue) {
    UpdateScreen(0);
    const std::string directory = QueueEntryDirectory(entry);
    if (!directory.empty()) SetCurrentDirectoryA(directory.c_str());
    const bool registered = IsWin32Executable(entry.c_str()) ? RegisterByProgram(entry.c_str())
                                                             : RegisterInProcess(entry.c_str());
    LogSelfRegister(registered, entry.c_str());
  }
  if (saved[0]) SetCurrentDirectoryA(saved);
}

}  // namespace vask::engine

using namespace vask::engine;

namespace {

// The busy dialog's operation while f29 shows it.
void RegisterInBusyDialog(BusyOperation operation) {
  if (operation == BusyOperation::Registration) RegisterQueuedComponents();
}

}  // namespace

// f29: fields option, file path or wait text. Option "1" queues the file (in its short form) for
// registration; any other option registers the queue now, with a wait text (outside a silent run,
// and when something is queued) inside the busy dialog showing it, the progress display closed
// first. Runs in every run mode.
VASK_BUILT_IN(29) {
  char option[kVariableValueSlot], text[kPathBuffer];
  args.Copy("option", option, sizeof option);
  args.Copy("file path or wait text", text, sizeof text);
  if (std::strcmp(option, "1") == 0) {
    if (text[0] == 0) return 0;
    ShortPath(text);
    g_engine.install.selfRegisterQueue.emplace_back(text);
    return 0;
  }
  const auto registration = static_cast<std::uint8_t>(BusyOperation::Registration);
  const bool silent = g_engine.host.params && g_engine.host.params->silent != 0;
  if (g_engine.install.selfRegisterQueue.empty() || !BusyDialogWanted(registration, silent, text)) {
    RegisterQueuedComponents();
    return 0;
  }
  CloseProgress();
  UiState& ui = g_engine.ui;
  std::strcpy(ui.busyText, text);
  ui.busyOperation = registration;
  SetBusyOperationRunner(RegisterInBusyDialog);
  RunWithBusyDialog(g_engine.host.mainWindow);
  return 0;
}
