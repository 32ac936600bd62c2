// What the engine keeps of its host for the run: the parameter block, the host's window and
// instance, the run mode from the command line, the platform flags and the stored items read at
// start-up. Owned by lifecycle/ (start-up fills it, shutdown releases what it holds).
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/run_mode.h"
#include "vask/format/host_params.h"

namespace vask::engine {

inline constexpr int kPathBuffer = 256;

struct Platform {
  bool windows4OrLater = false;
  bool windows95Family = false;
  bool windowsNT = false;
  using GetDiskFreeSpaceExFn = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  GetDiskFreeSpaceExFn getDiskFreeSpaceEx = nullptr;  // null before Windows 95 OSR2
};

struct HostState {
  vask::format::HostParams* params = nullptr;
  HWND mainWindow = nullptr;
  HINSTANCE hostInstance = nullptr;
  HINSTANCE engineInstance = nullptr;  // set by DllMain, kept across runs
  int screenWidth = 640;
  int screenHeight = 480;
  std::uint32_t options = 0;
  RunMode runMode = RunMode::Install;
  char hostPath[kPathBuffer] = {};       // the host program's file
  char answerFile[kPathBuffer] = {};     // /M=file, for the built-in functions
  char extractTarget[kPathBuffer] = {};  // /X and /Z target directory
  std::uint32_t dataBase = 0;            // archive position where the script's stored items begin
  HGLOBAL promptDialogMemory = nullptr;  // the built-in disk-prompt dialog item, kept for the prompt
  void* promptDialog = nullptr;          // its locked bytes
  Platform platform;
  // Set when the user chose to leave (language dialog cancelled, exit question answered yes):
  // tells a cancelled run from a failed one in HostParams::runOutcome.
  bool userLeft = false;
  // Set when a failure already reported stops the run through cancelRequested (a volume that
  // cannot be had): the run ends as failed, not as cancelled by the user.
  bool stoppedByFailure = false;
};

}  // namespace vask::engine
