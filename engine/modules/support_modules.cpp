#include "modules/support_modules.h"

#include <windows.h>

#include "core/call_block.h"
#include "core/engine.h"
#include "core/errors.h"
#include "modules/support_items.h"
#include "modules/support_rules.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

constexpr std::uint32_t kProgressStart = 0;
constexpr std::uint32_t kProgressShutDown = 3;

template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}


// The initializer is positional: the flags must stay in the order SupportPlatform declares them,
// since swapped bools would still compile.
SupportPlatform PlatformFlags() {
  const Platform& p = g_engine.host.platform;
  return {p.windows95Family, p.windowsNT, p.windows4OrLater};
}

char* ItemFile(int item) {
  ModuleState& m = g_engine.modules;
  switch (item) {
    case kHookItem: return m.hookFile;
    case kSelfRegisterItem: return m.selfRegisterFile;
    case kProgressItem: return m.progressFile;
    case kDownloadItem: return m.downloadFile;
    case kRestartProgramItem: return m.restartProgramFile;
    case kRestartProgramNtItem: return m.restartProgramNtFile;
    default: return m.ctl3dFile;  // 3 or 8: only one of them is written
  }
}

// Writes the item when this run needs it, else steps over it.
bool TakeItem(int item) {
  const std::uint32_t size = g_engine.host.params->supportItemSizes[item - kFirstSupportItem];
  if (!WritesSupportItem(item, g_engine.host.options, size, PlatformFlags())) return SkipSupportItem(item);
  return ExtractSupportItem(ItemFile(item), SupportItemLetter(item), item);
}

// Clearing the path marks the file as gone, so a second call does nothing and
// DiscardSupportModules may follow an earlier release.
void DeleteItemFile(char* path) {
  if (path[0] != 0) DeleteFileA(path);
  path[0] = 0;
}

// A module written to `path`, loaded by that full path; false after reporting.
bool LoadModule(const char* what, const char* path, HMODULE& module) {
  module = LoadLibraryA(path);
  if (module) return true;
  ReportFailure(Problem::Internal, "The %s %s cannot be loaded (error %lu)", what, path,
                static_cast<unsigned long>(GetLastError()));
  return false;
}

bool MissingEntry(const char* what, const char* name) {
  ReportFailure(Problem::Internal, "The %s has no entry point %s", what, name);
  return false;
}

// The handle is stored before the entry point is looked up, so when "f1" is missing the library
// stays loaded until DiscardSupportModules frees it.
bool LoadHookModule() {
  ModuleState& m = g_engine.modules;
  if (!LoadModule("hook module", m.hookFile, m.hook)) return false;
  m.hookEntry = Entry<HookFn>(m.hook, "f1");
  return m.hookEntry ? true : MissingEntry("hook module", "f1");
}

// The call block the progress module gets with every call: the 44-byte layout with the host's
// window and the variable table (no log is open at start-up or after it has been delivered).
void* ProgressCallBlock() {
  return &FillSmallCallBlock(g_engine.modules.progressInfo, fmt::kCallNoLog, g_engine.calls.parameters);
}

bool StartProgressModule() {
  ModuleState& m = g_engine.modules;
  if (!LoadModule("progress module", m.progressFile, m.progress)) return false;
  m.progressUpdate = Entry<ProgressUpdateFn>(m.progress, "Update");
  if (!m.progressUpdate) return MissingEntry("progress module", "Update");
  const std::uint32_t dialog = m.progressUpdate(kProgressStart, 0, ProgressCallBlock(), nullptr, 0, 0);
  // The start call returns the dialog as a 32-bit value, widened here to fit a handle and kept
  // unchecked until SubclassProgressModuleDialog tests it.
  m.progressModuleDialog = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(dialog));
  return true;
}

// The entry point is cleared with the handle because it points into code that may be unmapped once
// the library is freed.
template <typename Fn>
void Free(HMODULE& module, Fn& entry) {
  if (module) FreeLibrary(module);
  module = nullptr;
  entry = nullptr;
}

}  // namespace

bool StartSupportModules() {
  const std::uint32_t options = g_engine.host.options;
  const std::uint32_t* sizes = g_engine.host.params->supportItemSizes;
  const SupportPlatform platform = PlatformFlags();
  // TakeItem also returns true for an item it stepped over, so loading asks the same rule again
  // whether there is a file to load.
  const auto writes = [&](int item) {
    return WritesSupportItem(item, options, sizes[item - kFirstSupportItem], platform);
  };
  // The chain follows archive order, 3 to 8, because each TakeItem reads where the one before
  // stopped. The first failure ends it: if the hook module does not load, items 5 to 8 are neither
  // written nor stepped over.
  const bool ok = TakeItem(kCtl3d95Item) && TakeItem(kHookItem) && (!writes(kHookItem) || LoadHookModule()) &&
                  TakeItem(kSelfRegisterItem) && TakeItem(kProgressItem) &&
                  (!writes(kProgressItem) || StartProgressModule()) && TakeItem(kDownloadItem) &&
                  TakeItem(kCtl3dNtItem);
  if (!ok) DiscardSupportModules();
  return ok;
}

void LoadCtl3d() {
  ModuleState& m = g_engine.modules;
  const SupportPlatform platform = PlatformFlags();
  char path[kPathBuffer];
  switch (ChooseCtl3d(g_engine.host.options, platform)) {
    case Ctl3dSource::None:
      return;
    case Ctl3dSource::Carried:
      if (m.ctl3dFile[0] == 0) return;
      lstrcpyA(path, m.ctl3dFile);
      break;
    case Ctl3dSource::System: {
      // By the system directory's full path: a CTL3D32.DLL beside the installer or in the current
      // directory, which anyone may have put there, is never loaded.
      static constexpr char kName[] = "\\CTL3D32.DLL";
      // On success n excludes the NUL; if the buffer is too small, n is the size needed, which the
      // next test also rejects. kName takes 13 bytes with its NUL, so the 17 characters of
      // C:\WINDOWS\SYSTEM need 30 bytes in all.
      const UINT n = GetSystemDirectoryA(path, sizeof path);
      if (n == 0 || n + sizeof kName > sizeof path) return;
      lstrcpyA(path + (n > 0 && path[n - 1] == '\\' ? n - 1 : n), kName);
      break;
    }
  }
  m.ctl3d = LoadLibraryA(path);
  if (!m.ctl3d) return;
  m.ctl3dRegister = Entry<Ctl3dInstanceFn>(m.ctl3d, "Ctl3dRegister");
  m.ctl3dUnregister = Entry<Ctl3dInstanceFn>(m.ctl3d, "Ctl3dUnregister");
  m.ctl3dAutoSubclass = Entry<Ctl3dInstanceFn>(m.ctl3d, "Ctl3dAutoSubclass");
  m.ctl3dDlgFramePaint = Entry<Ctl3dFramePaintFn>(m.ctl3d, "Ctl3dDlgFramePaint");
  m.ctl3dSubclassDlgEx = Entry<Ctl3dSubclassDlgExFn>(m.ctl3d, "Ctl3dSubclassDlgEx");
  // Without "Ctl3dRegister" nothing is registered, but the library stays loaded for ReleaseCtl3d
  // to free. A registration that fails is only recorded, and the set-up goes on.
  if (!m.ctl3dRegister) return;
  if (!m.ctl3dRegister(g_engine.host.hostInstance)) m.ctl3dRegisterFailed = true;
  if (Ctl3dAutoSubclasses(platform) && m.ctl3dAutoSubclass) m.ctl3dAutoSubclass(g_engine.host.hostInstance);
  m.buttonFace = GetSysColor(COLOR_BTNFACE);
}

void SubclassProgressModuleDialog() {
  constexpr DWORD kProgressDialogControls = 0x38;
  const ModuleState& m = g_engine.modules;
  // Only a window: the module's start call may hand back anything.
  if (m.progressModuleDialog && m.ctl3dSubclassDlgEx && IsWindow(m.progressModuleDialog))
    m.ctl3dSubclassDlgEx(m.progressModuleDialog, kProgressDialogControls);
}

bool ExtractRestartPrograms() {
  const bool ok = TakeItem(kRestartProgramItem) && TakeItem(kRestartProgramNtItem);
  if (!ok) DiscardSupportModules();
  return ok;
}

// Later calls return at once while the module is loaded. If "t1" is missing, the library is freed
// and the handle reset, so the next call tries afresh.
bool LoadDownloadModule() {
  ModuleState& m = g_engine.modules;
  if (m.download) return true;
  if (m.downloadFile[0] == 0) return false;
  m.download = LoadLibraryExA(m.downloadFile, nullptr, 0);
  if (!m.download) return false;
  m.downloadEntry = Entry<DownloadFn>(m.download, "t1");
  m.handleFtp = Entry<HandleFtpFn>(m.download, "t2");
  if (m.downloadEntry) return true;
  FreeLibrary(m.download);
  m.download = nullptr;
  m.handleFtp = nullptr;
  return false;
}

void ReleaseDownloadModule() {
  ModuleState& m = g_engine.modules;
  if (m.download && m.downloadEntry)
    m.downloadEntry(nullptr, nullptr, nullptr, g_engine.host.mainWindow, nullptr, 0, 0, 0, 0);
  // Free clears only the one entry point it is given, so "t2" is cleared here; HandleFtp then
  // returns 0 instead of calling into freed code.
  m.handleFtp = nullptr;
  Free(m.download, m.downloadEntry);
}

// The order matters: unregistering needs the library's code, and Windows does not delete a DLL
// file while it is still mapped.
void ReleaseCtl3d() {
  ModuleState& m = g_engine.modules;
  if (m.ctl3d && m.ctl3dUnregister && m.ctl3dCanRegister()) m.ctl3dUnregister(g_engine.host.hostInstance);
  m.ctl3dRegister = m.ctl3dUnregister = m.ctl3dAutoSubclass = nullptr;
  m.ctl3dDlgFramePaint = nullptr;
  Free(m.ctl3d, m.ctl3dSubclassDlgEx);
  DeleteItemFile(m.ctl3dFile);
}

void ReleaseSupportModules() {
  ModuleState& m = g_engine.modules;
  Free(m.hook, m.hookEntry);
  DeleteItemFile(m.hookFile);
  DeleteItemFile(m.selfRegisterFile);
  // The shut-down call must come before Free, while "Update" can still be called.
  if (m.progress && m.progressUpdate) m.progressUpdate(kProgressShutDown, 0, ProgressCallBlock(), nullptr, 0, 0);
  m.progressModuleDialog = nullptr;
  Free(m.progress, m.progressUpdate);
  DeleteItemFile(m.progressFile);
}

void DeleteDownloadModuleFile() { DeleteItemFile(g_engine.modules.downloadFile); }

void DeleteRestartPrograms() {
  DeleteItemFile(g_engine.modules.restartProgramFile);
  DeleteItemFile(g_engine.modules.restartProgramNtFile);
}

void DiscardSupportModules() {
  ReleaseDownloadModule();
  ReleaseCtl3d();
  ReleaseSupportModules();
  DeleteDownloadModuleFile();
  DeleteRestartPrograms();
}

}  // namespace vask::engine

// Does not load the module itself: until LoadDownloadModule has succeeded, the answer is 0.
extern "C" int WINAPI HandleFtp(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const vask::engine::ModuleState& m = vask::engine::g_engine.modules;
  return m.download && m.handleFtp ? m.handleFtp(a, b, c) : 0;
}
