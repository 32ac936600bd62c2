// vaskprobe.dll: an extension library for the tests. Every export takes a DllCallInfo block,
// dumps what it received to a file, optionally edits the variable table, and returns a chosen
// result (see docs/testing.md for the parameter grammar).
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "probe_logic.h"
#include "vask/format/dll_call_info.h"

namespace {

HINSTANCE g_module;

template <typename T>
T* Pointer(std::uint32_t v) {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(v));
}

// A NUL-terminated text of at most `limit` bytes; a longer one is cut for the dump.
std::string Text(std::uint32_t address, std::size_t limit) {
  if (!address) return {};
  const char* p = Pointer<const char>(address);
  std::size_t n = 0;
  while (n < limit && p[n] != '\0') ++n;
  return std::string(p, n);
}

std::string ModulePath() {
  char path[MAX_PATH];
  const DWORD m = GetModuleFileNameA(g_module, path, sizeof path);
  return m == 0 || m >= sizeof path ? std::string() : std::string(path, m);
}

// The dump file: the dump= command, else %VASK_PROBE_DUMP%, else vaskprobe.dump beside the DLL.
std::string DefaultDumpPath() {
  char path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA("VASK_PROBE_DUMP", path, sizeof path);
  if (n > 0 && n < sizeof path) return path;
  const std::string p = ModulePath();
  const std::size_t slash = p.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + "vaskprobe.dump";
}

// Records are appended, so that every call of a run can be read back in order.
void Append(const std::string& path, const std::string& text) {
  HANDLE f = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    OutputDebugStringA(("vaskprobe: cannot write " + path + "\n").c_str());
    return;
  }
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

LONG Run(const char* function, void* blockAddress, bool commands, LONG defaultResult) {
  auto* bytes = static_cast<unsigned char*>(blockAddress);
  vask::probe::CallInput in;
  in.function = function;
  in.module = ModulePath();
  in.interpretCommands = commands;
  in.defaultResult = defaultResult;
  in.tick = GetTickCount();
  in.block = vask::probe::ReadBlock(bytes);
  in.blockProblem = vask::probe::CheckBlock(in.block);
  vask::probe::SlotTable table;
  std::string parameters;
  const auto& b = in.block;
  if (b.layout != 0) {
    in.mainWindowValid = IsWindow(Pointer<HWND__>(b.mainWindow)) != FALSE;
    parameters = Text(b.parameters, vask::format::kParameterStringSize);
    if (b.layout == 44 && b.messageTable) {
      const auto* table44 = Pointer<const std::uint32_t>(b.messageTable);
      for (unsigned i = 0; i < vask::format::kCallMessageCount; ++i) in.messages.emplace_back(i, Text(table44[i], 1024));
    } else if (b.layout == 52) {
      in.messages.emplace_back(vask::format::kCallCaptionMessage, Text(b.captionMessage, 1024));
      in.messages.emplace_back(vask::format::kCallRegistryFailureMessage, Text(b.registryFailureMessage, 1024));
    }
    if (in.blockProblem.empty()) {
      table = {Pointer<char>(b.names), Pointer<char>(b.values), b.capacity, b.count};
      in.table = &table;
    }
  }
  in.parameters = parameters;
  const vask::probe::CallOutcome out = vask::probe::RunCall(in);
  Append(out.dumpPath.empty() ? DefaultDumpPath() : out.dumpPath, out.dump);
  if (out.countChanged) vask::probe::WriteCount(bytes, b, out.count);
  return out.result;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

// Parameters are commands; returns result= (default 0).
LONG WINAPI Probe(void* block) { return Run("Probe", block, true, 0); }
// Parameters are commands; returns result= (default 1).
LONG WINAPI ProbeTrue(void* block) { return Run("ProbeTrue", block, true, 1); }
// Parameters are data only: dumps and returns 0.
LONG WINAPI ProbeData(void* block) { return Run("ProbeData", block, false, 0); }
// Parameters are data only: dumps and returns 1.
LONG WINAPI ProbeDataTrue(void* block) { return Run("ProbeDataTrue", block, false, 1); }

// Parameters are a file's path: writes PATH.serving, then lets the thread's messages through (the
// engine's DDE service among them) until PATH exists (a minute at most), then dumps as ProbeData
// and returns 0. The count in the block is left as it was handed over.
LONG WINAPI ProbeServe(void* block) {
  const vask::probe::BlockView b = vask::probe::ReadBlock(static_cast<unsigned char*>(block));
  const std::string path = b.layout ? Text(b.parameters, vask::format::kParameterStringSize) : std::string();
  Append(path + ".serving", "serving\n");
  const DWORD start = GetTickCount();
  while (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 60000) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return Run("ProbeServe", block, false, 0);
}

}  // extern "C"
