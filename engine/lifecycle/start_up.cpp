// Start-up, in the order the host interface fixes. Steps of features this build does not carry
// are marked "not built" and do nothing.
#include <windows.h>

#include <cstring>
#include <new>
#include <span>
#include <string>

#include "archive/archive_reader.h"
#include "core/engine.h"
#include "ui/billboards.h"
#include "core/errors.h"
#include "core/variable_table.h"
#include "install/disk_prompt_rules.h"
#include "lifecycle/command_line.h"
#include "lifecycle/completion.h"
#include "lifecycle/extraction.h"
#include "lifecycle/lifecycle.h"
#include "log/install_log.h"
#include "modules/support_modules.h"
#include "script/header.h"
#include "ui/screen_settings.h"
#include "ui/wizard_frame.h"
#include "variables/dde_server.h"
#include "vask/format/instruction_table.h"
#include "vask/format/script_header.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

void CopyState(fmt::HostParams* params) {
  g_engine.host.params = params;
  g_engine.host.mainWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(params->mainWindow));
  g_engine.host.hostInstance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(params->hostInstance));
  g_engine.host.screenWidth = static_cast<int>(params->screenWidth);
  g_engine.host.screenHeight = static_cast<int>(params->screenHeight);
  g_engine.host.options = params->options;
  g_engine.script.image = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(params->script));
  g_engine.script.length = params->scriptLength;
}

void DetectPlatform() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (GetVersionExA(&info)) {
    g_engine.host.platform.windows4OrLater = info.dwMajorVersion >= 4;
    g_engine.host.platform.windows95Family = info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    g_engine.host.platform.windowsNT = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  }
  if (HMODULE kernel = GetModuleHandleA("KERNEL32.DLL"))
    g_engine.host.platform.getDiskFreeSpaceEx =
        reinterpret_cast<Platform::GetDiskFreeSpaceExFn>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "GetDiskFreeSpaceExA")));
}

void DecideLightFont() {
  const unsigned mode = (g_engine.host.options & fmt::options::kFontModeMask) >> fmt::options::kFontModeShift;
  UseLightFont(mode == 2 || (mode == 1 && g_engine.host.platform.windows4OrLater));
}

// Step 13: the built-in disk-prompt dialog item, kept for the disk prompt. False (reported) when
// its memory cannot be had; a failed read has set ioError, which ends the run before its first
// instruction.
bool ReadPromptDialog() {
  fmt::HostParams* p = g_engine.host.params;
  if (p->promptDialogStoredSize == 0) return true;
  if (p->promptDialogSize > fmt::kMaxPromptDialogBytes) {
    ReportFailure(Problem::Internal, "The disk-prompt dialog claims %lu bytes (at most %lu)",
                  static_cast<unsigned long>(p->promptDialogSize), static_cast<unsigned long>(fmt::kMaxPromptDialogBytes));
    return false;
  }
  g_engine.host.promptDialogMemory = GlobalAlloc(GMEM_MOVEABLE, p->promptDialogSize ? p->promptDialogSize : 1);
  if (g_engine.host.promptDialogMemory) g_engine.host.promptDialog = GlobalLock(g_engine.host.promptDialogMemory);
  if (!g_engine.host.promptDialog) {
    ReportFailure(Problem::Internal, "No memory for the disk-prompt dialog (%lu bytes)",
                  static_cast<unsigned long>(p->promptDialogSize));
    return false;
  }
  if (!ReadArchiveItemToMemory(g_engine.host.promptDialog, p->promptDialogSize, p->promptDialogStoredSize))
    return true;
  // The prompt shows its page 0 amid an installation: a set that the parser refuses is a damaged
  // installer now, not a prompt that fails when a volume is missing. Its texts are per language
  // of the script; a header that cannot be read is reported by its own step.
  fmt::ScriptHeader header;
  if (!fmt::ParseScriptHeader(g_engine.script.image, g_engine.script.length, header)) return true;
  const std::span<const std::uint8_t> set(static_cast<const std::uint8_t*>(g_engine.host.promptDialog),
                                          p->promptDialogSize);
  std::string error;
  if (!CheckPromptSet(set, header.languageCount, &error)) {
    ReportFailure(Problem::Internal, "Damaged disk-prompt dialog set: %s", error.c_str());
    return false;
  }
  return true;
}

std::uint32_t ArchiveFilePosition() {
  const HANDLE file = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(g_engine.host.params->archiveFile));
  if (file == INVALID_HANDLE_VALUE) return 0;
  const DWORD pos = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
  return pos == INVALID_SET_FILE_POINTER ? 0 : pos;
}

}  // namespace

void FreeEngineBuffers() {
  FreeBrowserBitmaps();
  FreeMessageTable();
  if (g_engine.host.promptDialogMemory) {
    GlobalUnlock(g_engine.host.promptDialogMemory);
    GlobalFree(g_engine.host.promptDialogMemory);
  }
  g_engine.host.promptDialogMemory = nullptr;
  g_engine.host.promptDialog = nullptr;
  g_engine.variables.Free();
  g_engine.work.Free();
}

StartUpResult StartUp(fmt::HostParams* params, const char* commandLine, DWORD* outAction) {
  // 1.
  RegisterWizardClass();
  // 2.
  *outAction = fmt::kActionDefault;
  CopyState(params);
  if (!g_engine.script.image) {
    ReportFailure(Problem::Internal, "The host gave no script");
    return StartUpResult::ReturnNow;
  }
  // 3. A host started from drive A: or B: paces nothing.
  if (GetModuleFileNameA(g_engine.host.hostInstance, g_engine.host.hostPath, kPathBuffer) == 0) g_engine.host.hostPath[0] = 0;
  g_engine.host.hostPath[kPathBuffer - 1] = 0;
  if (g_engine.host.hostPath[0] != 0 && g_engine.host.hostPath[0] <= 'B') StopDisplayPacing();
  // 4. Buffers (the dialog strings and log names start empty as part of the engine state).
  if (!g_engine.work.Allocate() || !g_engine.variables.Allocate()) {
    ReportFailure(Problem::Internal, "No memory for the engine's buffers");
    return StartUpResult::ReturnNow;
  }
  // The temporary-file list starts empty with the engine state. Loop stack and self-registration
  // queue: not built. Without memory for the billboard table the run goes on without billboards.
  MakeBillboardTable();
  // 5.
  LoadBrowserBitmaps();
  // 6.
  DetectPlatform();
  // 7.
  DecideLightFont();
  // 8. Support items 3 to 8 and the modules among them; a failure leaves nothing behind.
  if (!StartSupportModules()) return StartUpResult::ReturnNow;
  // 9.
  SetErrorMode(SEM_NOOPENFILEERRORBOX);
  // 10.
  LoadCtl3d();
  // 11.
  SubclassProgressModuleDialog();
  // 12. Restart program items 9 and 10.
  if (!ExtractRestartPrograms()) return StartUpResult::ReturnNow;
  // 13. Once a start-up step has reported an error the run ends as failed, before any instruction.
  if (!ReadPromptDialog()) return StartUpResult::Abandoned;
  // 14. Without DDEML the engine simply runs without the variable service.
  StartDdeServer();
  // 15. CMDLINE; a command line longer than a value slot keeps its first 255 characters.
  const char* line = commandLine ? commandLine : "";
  NameVariableSlot(g_engine.variables, kCmdLineSlot, "CMDLINE");
  SetVariableByIndex(g_engine.variables, kCmdLineSlot, line);
  // 16.
  const CommandLineSwitch sw = ParseCommandLine(line, DirectoryOf(g_engine.host.hostPath));
  g_engine.host.runMode = sw.mode;
  std::strcpy(g_engine.host.answerFile, sw.answerFile.c_str());
  std::strcpy(g_engine.host.extractTarget, sw.extractTarget.c_str());
  // 17. The End of Script mark after the last instruction (the host's buffer holds one more byte).
  g_engine.script.image[g_engine.script.length] = static_cast<std::uint8_t>(fmt::Op::EndOfScript);
  // 18.
  g_engine.host.dataBase = ArchiveFilePosition();
  // 19. Extraction modes: no script runs; completion and shutdown follow.
  if (g_engine.host.runMode == RunMode::Extract || g_engine.host.runMode == RunMode::ExtractZero)
    return RunExtraction() ? StartUpResult::Finished : StartUpResult::Abandoned;
  // 20.
  if (ParseScriptHeader() != StepResult::Continue) return StartUpResult::Abandoned;
  // 21. The temporary installation log (none in a test run or when the header turns it off).
  StartInstallLog();
  // 22. A run that never returns leaves a failure behind.
  WriteStatusFile(true, false);
  // 23.
  params->bytesDone = 0;
  return StartUpResult::Run;
}

}  // namespace vask::engine
