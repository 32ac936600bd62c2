// The support modules an installer carries and the 3-D controls library: written and loaded at
// start-up, released at shutdown in the order the host interface gives. Every entry point in
// ModuleState may be missing; users check it first.
#pragma once

#include <windows.h>

#include <cstdint>

namespace vask::engine {

// Start-up step 8: items 3 to 8. The hook module needs "f1", the progress module "Update" (it gets
// its start call); the download module is only written. False after reporting "Internal Error":
// whatever was written or loaded is released again.
bool StartSupportModules();

// Step 10: the carried 3-D controls library, or CTL3D32.DLL of the system directory, registered
// for the host's instance. A missing library or entry point is no error.
void LoadCtl3d();

// Step 11: the progress module's dialog gets 3-D controls.
void SubclassProgressModuleDialog();

// Step 12: the restart programs, items 9 and 10. False as for StartSupportModules.
bool ExtractRestartPrograms();

// The download module is loaded on its first use, with its entry points "t1" (required) and
// "t2". False when it was not carried or cannot be loaded; the caller reports.
bool LoadDownloadModule();

// Shutdown, in this order:
void ReleaseDownloadModule();     // step 12: its "t1" with mainWindow only, then freed
void ReleaseCtl3d();              // step 16: unregistered, freed, its file deleted
void ReleaseSupportModules();     // step 17: hook, self-registration program, progress module
void DeleteDownloadModuleFile();  // step 18
// The restart programs' files, which only the completion step hands to the host.
void DeleteRestartPrograms();

// All of the above at once, for a start-up that failed.
void DiscardSupportModules();

}  // namespace vask::engine

// Exported for the host (Windows API convention): the download module's "t2"(a, b, c) when the
// module is loaded and has it, else 0.
extern "C" int WINAPI HandleFtp(std::uint32_t a, std::uint32_t b, std::uint32_t c);
