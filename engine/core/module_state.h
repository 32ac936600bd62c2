// The optional modules an installer carries (or the system's 3-D controls library): their files,
// handles and entry points. Every entry point may be missing; every use checks it first.
#pragma once

#include <windows.h>

#include <cstdint>

#include "vask/format/dll_call_info.h"

namespace vask::engine {

// The 3-D controls library's entry points.
using Ctl3dInstanceFn = BOOL(WINAPI*)(HINSTANCE);
using Ctl3dFramePaintFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
using Ctl3dSubclassDlgExFn = BOOL(WINAPI*)(HWND, DWORD);
// The hook module's "f1": temporary path, hook argument, changeable copy of the path (256 bytes),
// the message table, a 256-byte error text. 0 accepts the file.
using HookFn = std::int32_t(WINAPI*)(char*, const char*, char*, const char* const*, char*);
// The progress module's "Update": code, position code, call block, text, overall and file
// progress in thousandths.
using ProgressUpdateFn = std::uint32_t(WINAPI*)(std::uint32_t, std::uint32_t, void*, const char*, std::uint32_t,
                                                std::uint32_t);
// The download module's "t1": cancelRequested, source, destination, mainWindow, bytesDone, count,
// size, date, time. >= 0 success, < 0 an error number.
using DownloadFn = std::int32_t(WINAPI*)(volatile std::uint32_t*, const char*, const char*, HWND,
                                         volatile std::uint32_t*, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t);
// The download module's "t2", reached by the host through the engine's HandleFtp.
using HandleFtpFn = std::int32_t(WINAPI*)(std::uint32_t, std::uint32_t, std::uint32_t);

inline constexpr std::size_t kModulePathBytes = 256;

struct ModuleState {
  // 3-D controls library: carried (file set) or the system's.
  HMODULE ctl3d = nullptr;
  char ctl3dFile[kModulePathBytes] = {};
  Ctl3dInstanceFn ctl3dRegister = nullptr;
  Ctl3dInstanceFn ctl3dUnregister = nullptr;
  Ctl3dInstanceFn ctl3dAutoSubclass = nullptr;
  Ctl3dFramePaintFn ctl3dDlgFramePaint = nullptr;
  Ctl3dSubclassDlgExFn ctl3dSubclassDlgEx = nullptr;
  bool ctl3dRegisterFailed = false;
  // COLOR_BTNFACE when the library registered, for the progress dialog's painting; CLR_INVALID
  // without a 3-D library.
  COLORREF buttonFace = CLR_INVALID;

  HMODULE hook = nullptr;
  char hookFile[kModulePathBytes] = {};
  HookFn hookEntry = nullptr;

  char selfRegisterFile[kModulePathBytes] = {};

  HMODULE progress = nullptr;
  char progressFile[kModulePathBytes] = {};
  ProgressUpdateFn progressUpdate = nullptr;
  HWND progressModuleDialog = nullptr;  // what its start call returned
  // The block every call of the progress module gets. Its own, so that a report made while an
  // extension or built-in function runs (they may call UpdateScreen) leaves that call's block alone.
  vask::format::DllCallInfo44 progressInfo{};

  // The download module is loaded when first needed.
  HMODULE download = nullptr;
  char downloadFile[kModulePathBytes] = {};
  DownloadFn downloadEntry = nullptr;
  HandleFtpFn handleFtp = nullptr;

  char restartProgramFile[kModulePathBytes] = {};    // for platforms other than NT
  char restartProgramNtFile[kModulePathBytes] = {};  // for NT

  bool ctl3dCanRegister() const { return ctl3dRegister != nullptr && !ctl3dRegisterFailed; }
};

}  // namespace vask::engine
