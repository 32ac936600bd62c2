// The calls between the host program and the engine DLL (32-bit Windows only).
// Every function here uses the Windows API calling convention (the callee removes the arguments).
#pragma once

#ifdef _WIN32
#include <windows.h>

#include "vask/format/host_params.h"

namespace vask::format {

// Expands one stored item of `storedLength` bytes from `source` into `destination`, or, when
// `destination` is null, into memory at HostParams::readTarget (at most readTargetCapacity bytes).
// `checksumInOut`: null, or the item's recorded checksum on entry and the checksum of the written
// data on return. Failures set HostParams::ioError to 2.
using ReadItemFn = void(WINAPI*)(HANDLE source, HANDLE destination, DWORD storedLength, DWORD* checksumInOut);

// CRC-32. With a null buffer and length 0 it returns the start value (0); with a buffer it folds the
// bytes into the checksum so far and returns the new value.
using ChecksumFn = DWORD(WINAPI*)(const void* buffer, DWORD length);

// The engine's entry.
using VaskMainFn = int(WINAPI*)(HostParams* params, const char* commandLine, DWORD* outAction,
                                char* restartProgram, char* restartArguments);

// Engine exports the host's reader may call.
using DiskPromptFn = int(WINAPI*)(int atEnd, int nextVolume);
using UpdateScreenFn = int(WINAPI*)(int wait);
using DisplayGraphicsFn = int(WINAPI*)(HWND window, HDC dc);

// Engine exports the host may call once VaskMain has returned, for its run log and result: each
// gives a text of the finished run, valid until the engine is unloaded. The path of the last log
// the run closed (where it was delivered, or the temporary log kept when it could not be; "" for
// none), and the reason of a failed or cancelled run ("" when there is none).
using RunTextFn = const char*(WINAPI*)();
inline constexpr const char* kLogPathExport = "VaskLogPath";
inline constexpr const char* kFailureReasonExport = "VaskFailureReason";

}  // namespace vask::format
#endif
