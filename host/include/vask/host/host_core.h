// The host's core, shared by the setup program and the test host: it loads the engine DLL, fills
// HostParams, provides the archive reader and the checksum, owns the background window, and calls
// VaskMain once.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vask::host {

struct RunRequest {
  std::string enginePath;               // path of VASK0132.dll
  std::vector<std::uint8_t> script;     // the raw ScriptImage
  // Open archive volume positioned at its first support item (or at DataBase when there are none),
  // or INVALID_HANDLE_VALUE when no volume is open. Ownership passes to the engine, which closes it.
  HANDLE archiveFile = INVALID_HANDLE_VALUE;
  std::uint32_t options = 0;
  std::uint32_t exitHandlerOffset = 0;
  std::uint32_t abortHandlerOffset = 0;
  std::uint32_t supportItemSizes[8] = {};
  std::uint32_t promptDialogStoredSize = 0;
  std::uint32_t promptDialogSize = 0;
  bool silent = false;
  int screenWidth = 0;   // 0 = the primary screen's size
  int screenHeight = 0;
  std::string commandLine;
  // Logical position where the first volume's archive data end (the setup program's trailer);
  // 0 = the end of archiveFile. Reads past it continue on the next volume or fail.
  std::uint32_t firstVolumeDataEnd = 0;
  // The file archiveFile was opened from (the first volume), which the reader opens once more to
  // read ahead; empty = no read-ahead.
  std::string archivePath;
  // Free the engine DLL when RunEngine returns (the setup program then deletes its private copy).
  bool unloadEngine = false;
};

struct RunResult {
  bool started = false;        // false: the engine could not be loaded; see error
  std::string error;
  int returnValue = 0;         // VaskMain's result
  std::uint32_t outcome = 2;   // HostParams::runOutcome (0 success, 1 cancelled, 2 failed)
  std::uint32_t outAction = 1;
  std::string restartProgram;
  std::string restartArguments;
  std::string installLog;  // the delivered installation log's path ("" when none, or unknown)
  std::string reason;      // why the run failed or was cancelled ("" on success, or unknown)
};

// Runs the engine on the calling thread and returns when VaskMain has returned.
RunResult RunEngine(const RunRequest& request);

// The background window is shown unless the run is silent. The engine DLL stays loaded until the
// process ends, unless unloadEngine asks for it to be freed when VaskMain has returned. Volumes:
// the volume size and first-volume offset come from the script's header.

// The exit code a deployment tool expects for a finished run: 0 success, 1602 cancelled,
// 1603 failed, 3010 success with a restart still needed.
int ExitCodeFor(const RunResult& result, bool restartPending);

}  // namespace vask::host
