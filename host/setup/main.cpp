// vasksetup: the installer program. Finds the archive appended to its own file, runs the engine
// (VASK0132.dll beside it), then restarts the computer or runs a program when the engine asks.
#include <windows.h>

#include <string>

#include "command_line.h"
#include "installer_file.h"
#include "vask/format/host_params.h"
#include "vask/host/host_core.h"

namespace {

using vask::host::RunResult;

constexpr int kExitFailed = 1603;

void ShowError(bool silent, const std::string& text) {
  if (!silent) MessageBoxA(nullptr, text.c_str(), "Setup", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

std::string OwnPath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// On Windows NT a restart needs the shutdown privilege; the 95 family has no privileges.
void EnableShutdownPrivilege() {
  if (GetVersion() & 0x80000000u) return;
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  TOKEN_PRIVILEGES tp = {};
  if (LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &tp.Privileges[0].Luid)) {
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr);
  }
  CloseHandle(token);
}

// Both restart requests reboot: files queued for replacement at restart are put in place only when
// the system starts again. No EWX_FORCE, so other programs can still save their work.
bool Restart() {
  EnableShutdownPrivilege();
  return ExitWindowsEx(EWX_REBOOT, 0) != 0;
}

bool RunAfterwards(const RunResult& r) {
  std::string commandLine = "\"" + r.restartProgram + "\"";
  if (!r.restartArguments.empty()) commandLine += " " + r.restartArguments;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(r.restartProgram.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &si, &pi)) {
    return false;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vask::host::SetupSwitches switches = vask::host::ParseSetupSwitches(vask::host::ArgumentsOf(GetCommandLineA()));

  const std::string self = OwnPath();
  vask::host::RunRequest request;
  std::string error;
  if (self.empty() || !vask::host::OpenInstallerFile(self, request, error)) {
    ShowError(switches.silent, "This installer is damaged or incomplete and cannot run.\n\n" + error);
    return kExitFailed;
  }
  request.enginePath = DirectoryOf(self) + "VASK0132.dll";
  request.silent = switches.silent;
  request.commandLine = switches.engineLine;

  RunResult result = vask::host::RunEngine(request);
  if (!result.started) {
    ShowError(switches.silent, "The installation engine could not be started.\n\n" + result.error);
    return kExitFailed;
  }

  bool restartPending = false;
  if (result.outAction == vask::format::kActionRestartWindows ||
      result.outAction == vask::format::kActionRestartComputer) {
    restartPending = switches.noRestart || !Restart();
  } else if (!result.restartProgram.empty()) {
    if (switches.noRestart || !RunAfterwards(result)) restartPending = true;
  }
  return vask::host::ExitCodeFor(result, restartPending);
}
