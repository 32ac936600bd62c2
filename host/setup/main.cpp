// vasksetup: the installer program. Finds the archive appended to its own file, runs the engine
// (the one the archive carries, from a private copy, or else VASK0132.dll beside the program),
// then restarts the computer or runs a program when the engine asks.
#include <windows.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "command_line.h"
#include "engine_copy.h"
#include "report_files.h"
#include "run_report.h"
#include "security_api.h"
#include "vask/format/deployment.h"
#include "vask/format/host_params.h"
#include "vask/format/log_grammar.h"
#include "vask/format/result_json.h"
#include "vask/format/undo_journal.h"
#include "vask/host/host_core.h"
#include "vask/host/installer_file.h"
#include "vask/host/library_search.h"

namespace {

using vask::host::RunResult;
using vask::host::Security;
using vask::host::SecurityApi;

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
  const SecurityApi& api = Security();
  if (!api.complete()) return;
  HANDLE token;
  if (!api.OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  TOKEN_PRIVILEGES tp = {};
  if (api.LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &tp.Privileges[0].Luid)) {
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    api.AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr);
  }
  CloseHandle(token);
}

// Both restart requests reboot: files queued for replacement at restart are put in place only when
// the system starts again. No EWX_FORCE, so other programs can still save their work.
bool Restart() {
  EnableShutdownPrivilege();
  return ExitWindowsEx(EWX_REBOOT, 0) != 0;
}

// The engine names the command interpreter from COMSPEC; without it (the engine then leaves the
// program empty) the system's own: CMD.EXE in the system directory on Windows NT, COMMAND.COM in
// the Windows directory on the 95 family.
std::string CommandInterpreter() {
  char dir[MAX_PATH];
  const bool nt = (GetVersion() & 0x80000000u) == 0;
  const UINT n = nt ? GetSystemDirectoryA(dir, sizeof dir) : GetWindowsDirectoryA(dir, sizeof dir);
  if (n == 0 || n >= sizeof dir) return {};
  std::string path(dir, n);
  if (path.back() != '\\') path += '\\';
  return path + (nt ? "CMD.EXE" : "COMMAND.COM");
}

bool RunAfterwards(const RunResult& r) {
  const std::string program = r.restartProgram.empty() ? CommandInterpreter() : r.restartProgram;
  if (program.empty()) return false;
  std::string commandLine = "\"" + program + "\"";
  if (!r.restartArguments.empty()) commandLine += " " + r.restartArguments;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return false;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

const char kDamaged[] = "This installer is damaged or incomplete and cannot run.\n\n";

// The run's exit code; `result` is what the engine reported, `failure` the setup program's own
// error when it could not run the engine.
int Run(const vask::host::SetupSwitches& switches, RunResult& result, std::string& failure) {
  const std::string self = OwnPath();
  vask::host::RunRequest request;
  std::vector<std::uint8_t> carried;
  std::string error;
  const auto fail = [&](const std::string& text) {
    failure = text;
    ShowError(switches.silent, text);
    return kExitFailed;
  };
  if (self.empty() || !vask::host::OpenInstallerFile(self, request, error, &carried)) return fail(kDamaged + error);
  // The carried engine runs from a private copy, removed on every way out of this function (the
  // engine is freed by RunEngine first); without one, the DLL beside the program is used.
  vask::host::EngineCopy copy;
  if (!carried.empty()) {
    vask::host::RemoveAbandonedEngineCopies();
    const bool made = copy.Create(carried, error);
    std::vector<std::uint8_t>().swap(carried);
    if (!made) {
      if (request.archiveFile != INVALID_HANDLE_VALUE) CloseHandle(request.archiveFile);
      return fail("The installation engine could not be started.\n\n" + error);
    }
    request.enginePath = copy.path();
    request.unloadEngine = true;
  } else {
    request.enginePath = DirectoryOf(self) + "VASK0132.dll";
  }
  request.silent = switches.silent;
  request.commandLine = switches.engineLine;

  result = vask::host::RunEngine(request);
  copy.Remove();
  if (!result.started) return fail("The installation engine could not be started.\n\n" + result.error);

  // Filled arguments are a command to run (the program may be empty: then the system's command
  // interpreter); a program without arguments is the restart program for Windows NT, a restart,
  // which /NORESTART declines like the others.
  bool restartPending = false;
  if (result.outAction == vask::format::kActionRestartWindows ||
      result.outAction == vask::format::kActionRestartComputer) {
    restartPending = switches.noRestart || !Restart();
  } else if (!result.restartArguments.empty()) {
    restartPending = !RunAfterwards(result);
  } else if (!result.restartProgram.empty()) {
    restartPending = switches.noRestart || !RunAfterwards(result);
  }
  return vask::host::ExitCodeFor(result, restartPending);
}

// The run log (/LOG=) and the result (/RESULT=), after the run, whatever its end. This run's
// records come from the installation log the engine delivered: the part the side file ties to the
// run, else the log's last section when the run wrote it; the files queued for restart from the
// side file's section of the run.
void Report(const vask::host::SetupSwitches& switches, int exitCode, const RunResult& run, const std::string& failure,
            std::uint64_t runStart) {
  namespace host = vask::host;
  if (!switches.logFile && !switches.resultFile) return;
  host::RunReport r;
  r.commandLine = GetCommandLineA();
  r.exitCode = exitCode;
  r.outcome = std::string(host::OutcomeOf(exitCode));
  r.restartNeeded = exitCode == 3010;
  if (r.outcome != vask::format::result::kSuccess) {
    r.reason = !run.reason.empty() ? run.reason : failure;
    for (char& c : r.reason)
      if (c == '\n' || c == '\r') c = ' ';
    if (r.reason.empty())
      r.reason = r.outcome == vask::format::result::kCancelled ? "The installation was cancelled."
                                                               : "The installation failed.";
  }
  r.installLog = run.installLog;
  constexpr std::size_t kLogLimit = 64u << 20;
  if (!r.installLog.empty()) {
    const auto log = host::ReadWholeFile(r.installLog, kLogLimit);
    const auto side = host::ReadWholeFile(vask::format::undo_journal::JournalPathFor(r.installLog), kLogLimit);
    host::JournalFacts facts;
    if (side)
      facts = host::JournalFactsOf(
          std::span(reinterpret_cast<const std::uint8_t*>(side->data()), side->size()), runStart);
    r.queuedForRestart = facts.queuedForRestart;
    // FAT keeps write times to two seconds.
    constexpr std::uint64_t kTwoSeconds = 20000000;
    if (log && (facts.thisRun || host::LastWriteTimeOf(r.installLog) + kTwoSeconds >= runStart))
      r.records = host::RunRecords(*log, facts.tie);
  }
  if (switches.logFile) {
    r.logFile = host::FullPathOf(*switches.logFile);
    host::WriteFileWhole(r.logFile, host::RunLogText(r));
  }
  if (switches.resultFile)
    host::WriteFileWhole(host::FullPathOf(*switches.resultFile), vask::format::result::ResultJson(host::ResultOf(r)));
}

// A command line the setup program cannot carry out: the reason, or "" when it can.
std::string CommandLineProblem(const vask::host::SetupSwitches& switches) {
  if (switches.destination && !vask::host::IsFullDirectory(*switches.destination))
    return "The destination directory given with /D= is not a full path (such as C:\\Program Files\\App): \"" +
           *switches.destination + "\". Nothing was installed.";
  if (switches.logFile && switches.logFile->empty()) return "/LOG= names no file. Nothing was installed.";
  if (switches.resultFile && switches.resultFile->empty()) return "/RESULT= names no file. Nothing was installed.";
  return {};
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // First of all: no library beside the installer (a download folder) may be loaded.
  vask::host::RestrictLibrarySearch();
  vask::host::SetupSwitches switches;
  const std::uint64_t runStart = vask::host::TimeNow();
  RunResult run;
  std::string failure;
  // No exception leaves the program. Every allocation sized by the installer's bytes is bounded
  // before it is made; whatever still throws ends as a damaged installer does, with its message
  // (unless silent) and 1603, and the run log and result the caller asked for.
  try {
    switches = vask::host::ParseSetupSwitches(vask::host::ArgumentsOf(GetCommandLineA()));
    failure = CommandLineProblem(switches);
    // Named against the directory the caller ran the program in, whatever the run does to it.
    for (auto* file : {&switches.logFile, &switches.resultFile})
      if (*file && !(*file)->empty()) **file = vask::host::FullPathOf(**file);
    int code;
    if (!failure.empty()) {
      ShowError(switches.silent, failure);
      code = vask::format::deployment::kExitBadCommandLine;
    } else {
      // The script's `destination` statement reads the directory from the environment, which
      // the engine shares with this process; without /D= a value inherited from the caller
      // must not count.
      const std::string name(vask::format::deployment::kDestinationEnvironment);
      const std::string dir = switches.destination ? vask::host::NormalDirectory(*switches.destination) : std::string();
      SetEnvironmentVariableA(name.c_str(), switches.destination ? dir.c_str() : nullptr);
      code = Run(switches, run, failure);
    }
    Report(switches, code, run, failure, runStart);
    return code;
  } catch (const std::bad_alloc&) {
    failure = std::string(kDamaged) + "not enough memory";
  } catch (const std::exception& e) {
    failure = kDamaged + std::string(e.what());
  } catch (...) {
    failure = kDamaged;
  }
  ShowError(switches.silent, failure);
  try {
    Report(switches, kExitFailed, run, failure, runStart);
  } catch (...) {
    // Out of memory again: the exit code still tells.
  }
  return kExitFailed;
}
