// RunEngine: loads the engine, fills HostParams and calls VaskMain once.
#include "vask/host/host_core.h"

#include <cstring>

#include "background_window.h"
#include "vask/format/host_calls.h"
#include "vask/format/host_params.h"
#include "vask/format/script_header.h"
#include "vask/host/archive_reader.h"
#include "vask/host/file_position.h"

namespace vask::host {

namespace {

using format::HostParams;

std::uint32_t As32(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

std::string LastErrorText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + " (error " + std::to_string(GetLastError()) + ")";
}

// The volume layout the compiler recorded in the script's header; one volume when it is unreadable
// (the engine then rejects the script itself). A layout that is not valid (a first-volume offset
// at or past the volume size) is handed on as it is: the reader refuses to read by it.
format::VolumeLayout VolumesOf(const std::vector<std::uint8_t>& script) {
  format::ScriptHeader header;
  if (!format::ParseScriptHeader(script.data(), script.size(), header)) return {};
  return format::VolumeLayout{header.volumeSize, header.firstVolumeOffset};
}

template <class Fn>
Fn Export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The parameter block lives for the whole call; the window procedure and the reader point at it.
HostParams g_params;

}  // namespace

RunResult RunEngine(const RunRequest& request) {
  RunResult result;
  auto closeArchive = [&] {
    if (request.archiveFile != INVALID_HANDLE_VALUE) CloseHandle(request.archiveFile);
  };
  // An empty script is the engine's to refuse (it reports the damage the same way as any other).
  if (request.script.size() > 0x7FFFFFFF) {
    result.error = "the installation script is too large";
    closeArchive();
    return result;
  }

  HMODULE engine = LoadLibraryA(request.enginePath.c_str());
  if (!engine) {
    result.error = LastErrorText("cannot load the installation engine", request.enginePath);
    closeArchive();
    return result;
  }
  // With unloadEngine the DLL is freed on every way out, so that its file can be deleted.
  struct Unload {
    HMODULE module;
    bool wanted;
    ~Unload() {
      if (wanted) FreeLibrary(module);
    }
  } unload{engine, request.unloadEngine};
  auto vaskMain = Export<format::VaskMainFn>(engine, "VaskMain");
  if (!vaskMain) {
    result.error = "the installation engine " + request.enginePath + " has no entry VaskMain";
    closeArchive();
    return result;
  }
  auto diskPrompt = Export<format::DiskPromptFn>(engine, "DiskPrompt");
  auto updateScreen = Export<format::UpdateScreenFn>(engine, "UpdateScreen");
  auto displayGraphics = Export<format::DisplayGraphicsFn>(engine, "DisplayGraphics");

  HINSTANCE instance = GetModuleHandleA(nullptr);
  int width = request.screenWidth > 0 ? request.screenWidth : GetSystemMetrics(SM_CXSCREEN);
  int height = request.screenHeight > 0 ? request.screenHeight : GetSystemMetrics(SM_CYSCREEN);

  // The engine writes the end-of-script marker into the byte after the script.
  const std::size_t length = request.script.size();
  HGLOBAL scriptMemory = GlobalAlloc(GMEM_MOVEABLE, length + 1);
  void* script = scriptMemory ? GlobalLock(scriptMemory) : nullptr;
  if (!script) {
    if (scriptMemory) GlobalFree(scriptMemory);
    result.error = "not enough memory for the installation script";
    closeArchive();
    return result;
  }
  std::memcpy(script, request.script.data(), length);
  static_cast<char*>(script)[length] = 0;

  std::memset(&g_params, 0, sizeof g_params);
  HostParams& p = g_params;
  HWND window = CreateBackgroundWindow(instance, &p, displayGraphics, width, height, request.silent);
  if (!window) {
    result.error = LastErrorText("cannot create the background window", "");
    GlobalUnlock(scriptMemory);
    GlobalFree(scriptMemory);
    closeArchive();
    return result;
  }

  p.mainWindow = As32(window);
  p.hostInstance = As32(instance);
  p.archiveFile = request.archiveFile == INVALID_HANDLE_VALUE ? format::kNoArchiveFile
                                                              : As32(request.archiveFile);
  // Logical positions are file offsets of the open (first) volume: the engine's DataBase is the
  // file position after the support items, and archivePosition must agree with it.
  if (request.archiveFile != INVALID_HANDLE_VALUE) {
    std::uint64_t here = 0;
    if (FilePosition(request.archiveFile, here)) p.archivePosition = static_cast<std::uint32_t>(here);
  }
  p.volumeBase = 0;
  p.screenWidth = static_cast<std::uint32_t>(width);
  p.screenHeight = static_cast<std::uint32_t>(height);
  p.silent = request.silent ? 1 : 0;
  p.options = request.options;
  p.scriptLength = static_cast<std::uint32_t>(length);
  std::memcpy(p.supportItemSizes, request.supportItemSizes, sizeof p.supportItemSizes);
  p.promptDialogStoredSize = request.promptDialogStoredSize;
  p.promptDialogSize = request.promptDialogSize;
  p.runOutcome = format::kOutcomeFailed;  // until the engine reports its outcome
  p.exitHandlerOffset = request.exitHandlerOffset;
  p.abortHandlerOffset = request.abortHandlerOffset;
  p.scriptMemory = As32(scriptMemory);
  p.script = As32(script);
  p.readItem = As32(reinterpret_cast<const void*>(&ReadItem));
  p.checksum = As32(reinterpret_cast<const void*>(&Checksum));

  ReaderSetup reader;
  reader.params = &p;
  reader.diskPrompt = diskPrompt;
  reader.updateScreen = updateScreen;
  reader.volumes = VolumesOf(request.script);
  reader.firstVolumeDataEnd = request.firstVolumeDataEnd;
  reader.firstVolumePath = request.archivePath;
  SetUpReader(reader);

  // The engine fills these only when a program is to run after it; it never clears them.
  char restartProgram[format::kRestartProgramBytes] = {};
  char restartArguments[format::kRestartArgumentsBytes] = {};
  DWORD outAction = format::kActionDefault;
  result.started = true;
  result.returnValue = vaskMain(&p, request.commandLine.c_str(), &outAction, restartProgram, restartArguments);
  restartProgram[sizeof restartProgram - 1] = 0;
  restartArguments[sizeof restartArguments - 1] = 0;

  result.outcome = p.runOutcome;
  result.outAction = outAction;
  // What the run leaves for its caller's log and result: the delivered installation log (or the
  // temporary log the engine kept) and the reason of a failure. An engine without these exports
  // leaves both empty.
  const auto text = [engine](const char* name) {
    const auto query = Export<format::RunTextFn>(engine, name);
    const char* t = query ? query() : nullptr;
    if (!t) return std::string();
    // Bounded: a path or a sentence, never more than a few hundred characters.
    constexpr std::size_t kMostText = 4096;
    std::size_t n = 0;
    while (n < kMostText && t[n]) ++n;
    return std::string(t, n);
  };
  result.installLog = text(format::kLogPathExport);
  result.reason = text(format::kFailureReasonExport);
  result.restartProgram = restartProgram;
  result.restartArguments = restartArguments;
  // After a start-up failure the engine returns without its shutdown: the window may still exist.
  DiscardBackgroundWindow(window);
  SetUpReader(ReaderSetup{});
  return result;
}

int ExitCodeFor(const RunResult& result, bool restartPending) {
  if (!result.started) return 1603;
  switch (result.outcome) {
    case format::kOutcomeSuccess:
      return restartPending ? 3010 : 0;
    case format::kOutcomeCancelled:
      return 1602;
    default:
      return 1603;
  }
}

}  // namespace vask::host
