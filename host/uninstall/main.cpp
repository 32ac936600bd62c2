// vaskuninstall.exe, installed as UNINSTALL.EXE beside an installation's INSTALL.LOG: removes the
// installation of the entry /KEY= names. It runs no script: it reads the log and the side file
// beside it, ties each record to the script's tie table, and undoes what it may (undo/undo_plan.h),
// newest installation first. The entry, the log, the side file, the program and its directory go
// at the end when nothing failed; after a failure they stay for a second run, which goes on from
// the steps noted as done.
//
//   UNINSTALL.EXE /KEY=AcmeWidget [/S] [/NORESTART] [/LOG=file] [/RESULT=file]
//
// Exit codes: 0 done (what was kept is reported), 1602 declined, 1603 failed or refused,
// 3010 done and a restart finishes it.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "installation.h"
#include "machine.h"
#include "progress_note.h"
#include "switches.h"
#include "undo_plan.h"
#include "vask/format/result_json.h"
#include "vask/format/undo_journal.h"
#include "vask/host/whole_file.h"

namespace {

using namespace vask;
using uninstall::Outcome;
using uninstall::ReadFileBytes;
using uninstall::WriteFileBytes;
using uninstall::Status;

constexpr int kDone = 0, kDeclined = 1602, kFailed = 1603, kRestart = 3010;

std::string ModulePath() {
  char path[MAX_PATH + 1];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string TempDirectory() {
  char path[MAX_PATH + 1];
  const DWORD n = GetTempPathA(MAX_PATH, path);
  std::string dir = n > 0 && n < MAX_PATH ? std::string(path, n) : std::string("C:\\");
  while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return dir;
}

std::string Utf8(const std::string& ansi) {
  if (ansi.empty()) return {};
  std::u16string wide(ansi.size() * 2 + 2, u'\0');
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                    reinterpret_cast<wchar_t*>(wide.data()), static_cast<int>(wide.size()));
  wide.resize(n > 0 ? n : 0);
  return format::result::Utf8FromUtf16(wide);
}

bool ReadString(HKEY key, const char* name, std::string& out) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  out.assign(size + 1, '\0');
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out.data()), &size) != ERROR_SUCCESS) return false;
  out.resize(std::char_traits<char>::length(out.c_str()));
  return true;
}

// The attended run's one window: a line that names the step being done.
class ProgressWindow {
 public:
  void Open(const std::string& title) {
    const int w = 460, h = 90;
    window_ = CreateWindowExA(0, "STATIC", title.c_str(), WS_POPUP | WS_CAPTION | WS_VISIBLE | SS_CENTER,
                              (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    text_ = window_ ? CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 10, 12, w - 30, 20, window_,
                                      nullptr, GetModuleHandleA(nullptr), nullptr)
                    : nullptr;
    Pump();
  }
  void Show(const std::string& line) {
    if (text_) SetWindowTextA(text_, line.c_str());
    Pump();
  }
  void Close() {
    if (window_) DestroyWindow(window_);
    window_ = text_ = nullptr;
  }
  HWND handle() const { return window_; }

 private:
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  HWND window_ = nullptr, text_ = nullptr;
};

class Uninstall {
 public:
  int Run() {
    commandLine_ = GetCommandLineA();
    switches_ = undo::ReadSwitches(undo::ArgumentsOf(commandLine_));
    self_ = ModulePath();
    directory_ = DirectoryOf(self_);
    temp_ = TempDirectory();
    // Out of the directory that is to go.
    SetCurrentDirectoryA(temp_.c_str());
    logPath_ = switches_.log.empty() ? temp_ + "\\VaskUninstall-" + SafeName(switches_.key) + ".log" : switches_.log;
    installLog_ = directory_ + "\\INSTALL.LOG";
    result_.installLog = Utf8(installLog_);
    result_.log = Utf8(logPath_);
    result_.kept.emplace();
    result_.failed.emplace();
    Note("Command line: " + commandLine_);
    const int code = Work();
    Finish(code);
    return code;
  }

 private:
  static std::string SafeName(const std::string& key) {
    std::string s;
    for (char c : key) s += (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') ? '_' : c;
    return s.empty() ? "entry" : s;
  }

  bool HoldsKept(const std::string& directory) const {
    for (const std::string& path : keptPaths_)
      if (undo::IsSameOrBelow(path, directory)) return true;
    return false;
  }

  HKEY RootOfEntry() const { return root_ == undo::kRootCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

  void Note(const std::string& line) { logText_ += line + "\r\n"; }

  int Refuse(const std::string& why) {
    result_.error = Utf8(why);
    Note("Refused: " + why);
    if (!switches_.silent) MessageBoxA(nullptr, ("The program cannot be removed: " + why + ".").c_str(), "Uninstall", MB_OK | MB_ICONSTOP);
    return kFailed;
  }

  int Work() {
    if (!switches_.error.empty()) return Refuse(switches_.error);
    if (switches_.key.empty()) return Refuse("no /KEY= names the entry to remove");
    // The entry: the machine's, else the user's.
    const std::string entryPath = std::string(undo::kUninstallKeyParent) + switches_.key;
    HKEY entry = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, entryPath.c_str(), 0, KEY_READ, &entry) == ERROR_SUCCESS) {
      root_ = undo::kRootLocalMachine;
    } else if (RegOpenKeyExA(HKEY_CURRENT_USER, entryPath.c_str(), 0, KEY_READ, &entry) == ERROR_SUCCESS) {
      root_ = undo::kRootCurrentUser;
    } else {
      return Refuse("there is no entry " + switches_.key);
    }
    std::string seal;
    ReadString(entry, format::undo_journal::kSealValueName.data(), seal);
    ReadString(entry, "DisplayName", displayName_);
    RegCloseKey(entry);
    if (displayName_.empty()) displayName_ = switches_.key;

    std::string log, journal;
    if (!ReadFileBytes(installLog_, log)) return Refuse("the installation log " + installLog_ + " cannot be read");
    const std::string journalPath = format::undo_journal::JournalPathFor(installLog_);
    const bool haveJournal = ReadFileBytes(journalPath, journal);
    progressPath_ = installLog_.substr(0, installLog_.size() - 4) + std::string(undo::kProgressExtension);

    char windows[MAX_PATH + 1] = {}, system[MAX_PATH + 1] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    GetSystemDirectoryA(system, MAX_PATH);
    undo::InstallationSource source;
    source.log = log;
    if (haveJournal) source.journal = journal;
    source.seal = seal;
    source.logDirectory = directory_;
    source.key = switches_.key;
    source.root = root_;
    source.bound = {{"WIN", windows}, {"SYS", system}};
    source.readFile = [](const std::string& path) -> std::optional<std::string> {
      std::string bytes;
      if (!ReadFileBytes(path, bytes)) return std::nullopt;
      return bytes;
    };
    installation_ = undo::LoadInstallation(source);
    if (!installation_.refusal.empty()) return Refuse(installation_.refusal);
    Note("Sections of this installation: " + std::to_string(installation_.sections.size()));
    // Other installations' sections keep the log: those whose entry is still there, and any that
    // names no entry (whose it is cannot be told). A section of an entry removed before is none.
    for (const undo::LogSection& section : undo::SplitSections(log)) {
      bool ours = false;
      for (const undo::PlanSection& s : installation_.sections) ours = ours || s.log.offset == section.offset;
      if (ours) continue;
      const std::vector<undo::EntryName> entries = undo::EntriesWritten(section);
      bool present = entries.empty();
      for (const undo::EntryName& e : entries) {
        HKEY k;
        HKEY root = e.root == undo::kRootCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        if (RegOpenKeyExA(root, (std::string(undo::kUninstallKeyParent) + e.key).c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS) {
          RegCloseKey(k);
          present = true;
        }
      }
      othersInLog_ = othersInLog_ || present;
    }

    if (!switches_.silent &&
        MessageBoxA(nullptr, ("Remove " + displayName_ + " and all of its parts?").c_str(), "Uninstall",
                    MB_YESNO | MB_ICONQUESTION) != IDYES) {
      result_.outcome = format::result::kCancelled;
      Note("Declined by the user");
      return kDeclined;
    }

    undo::GuardContext guard;
    guard.windowsDir = windows;
    guard.systemDir = system;
    if (root_ == undo::kRootCurrentUser) {
      // A user's installation: only inside the user's profile and the installation's directory.
      char profile[MAX_PATH + 1];
      const DWORD n = GetEnvironmentVariableA("USERPROFILE", profile, MAX_PATH);
      if (n > 0 && n < MAX_PATH) guard.onlyBelow.push_back(profile);
      guard.onlyBelow.push_back(directory_);
    }
    const bool nineFive = (GetVersion() & 0x80000000u) != 0;
    uninstall::Machine machine(guard, nineFive);
    std::string progressText;
    ReadFileBytes(progressPath_, progressText);
    const std::set<std::string> progress = undo::ReadProgress(progressText);

    ProgressWindow& window = window_;
    if (!switches_.silent) window.Open("Removing " + displayName_);
    const std::vector<undo::Action> plan = undo::PlanUndo(installation_.sections, switches_.key, root_);
    for (const undo::Action& a : plan) {
      if (undo::Noted(progress, a.section, a.record, false)) {
        Note("[done before] " + a.path + a.key);
        continue;
      }
      // The program itself and the directories it lies in go last, after it has ended.
      if (undo::EqualNoCase(a.path, self_)) continue;
      if (a.kind == undo::ActionKind::RemoveEmptyDirectory && undo::IsSameOrBelow(directory_, a.path)) {
        lastDirectories_.push_back(a.path);
        continue;
      }
      if (!switches_.silent) window.Show(a.path.empty() ? a.key : a.path);
      const Outcome o = machine.Carry(a, undo::Noted(progress, a.section, a.record, true), [&] {
        WriteFileBytes(progressPath_, undo::ProgressLine(a.section, a.record, true), true);
      });
      // A directory it made that holds others' files now: it goes with the last of them.
      // (Not when what fills it is a file this run kept: that stays the user's, with its directory.)
      if (a.kind == undo::ActionKind::RemoveEmptyDirectory && o.status == Status::Kept && o.reason == "not empty" &&
          !HoldsKept(a.path)) {
        machine.NoteLeftDirectory(RootOfEntry(), a.path, switches_.key);
        Outcome waits = o;
        waits.reason += ": it goes with the last installation that uses it";
        Record(waits);
      } else {
        Record(o);
      }
      if (o.status != Status::Failed) WriteFileBytes(progressPath_, undo::ProgressLine(a.section, a.record, false), true);
    }
    machine.RemoveEmptySharedKey();
    for (const Outcome& o : machine.SweepLeftDirectories(RootOfEntry())) Record(o);
    if (!switches_.silent)
      window.Show("Finished: " + std::to_string(result_.kept->size()) + " kept, " + std::to_string(result_.failed->size()) +
                  " failed");
    if (!result_.failed->empty()) {
      result_.error = Utf8(std::to_string(result_.failed->size()) + " step(s) failed; the entry stays for another run");
      return kFailed;
    }
    // The entry, then the log and the side file when they hold no other installation's sections.
    HKEY rootKey = root_ == undo::kRootCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const LONG removed = RegDeleteKeyA(rootKey, entryPath.c_str());
    Note(removed == ERROR_SUCCESS ? "[done] the entry " + switches_.key : "[failed] the entry could not be removed");
    if (!othersInLog_) {
      for (const std::string& f : {installLog_, journalPath, progressPath_})
        if (uninstall::FileExists(f) && !DeleteFileA(f.c_str())) Note("[kept] " + f);
    } else {
      // Another installation in this directory still needs the log, and the program to read it.
      Note("[kept] " + installLog_ + " and " + self_ + ": the log holds other installations' sections");
      DeleteFileA(progressPath_.c_str());
    }
    selfDelete_ = !othersInLog_;
    return restartNeeded_ ? kRestart : kDone;
  }

  void Record(const Outcome& o) {
    static const char* kWords[] = {"[done] ", "[kept] ", "[failed] ", "[queued] "};
    Note(kWords[static_cast<int>(o.status)] + o.what + (o.reason.empty() ? "" : ": " + o.reason));
    if (o.status == Status::Kept) result_.kept->push_back({Utf8(o.what), Utf8(o.reason)});
    if (o.status == Status::Failed) result_.failed->push_back({Utf8(o.what), Utf8(o.reason)});
    if (o.status == Status::Queued) {
      restartNeeded_ = true;
      result_.queuedForRestart.push_back(Utf8(o.queued));
    }
    if (o.status == Status::Kept) {
      keptText_ += o.what + ": " + o.reason + "\n";
      keptPaths_.push_back(o.what);
    }
  }

  // The program's file and directory go once it has ended: a small batch file waits for the file
  // to be free, removes it and the directories (each only when empty), then itself. The NT loop
  // tries for some thirty seconds (about two milliseconds a try), long enough for a loaded machine
  // to end this process, and never runs on without end. It ends as soon as the file is gone.
  void RemoveSelf() {
    const bool nineFive = (GetVersion() & 0x80000000u) != 0;
    char name[MAX_PATH + 1];
    if (!GetTempFileNameA(temp_.c_str(), "VSU", 0, name)) return;
    DeleteFileA(name);
    std::string batch = name;
    batch = batch.substr(0, batch.size() - 4) + ".BAT";
    const std::string exe = nineFive ? ShortPath(self_) : self_;
    std::string text = "@echo off\r\n";
    if (nineFive) {
      text += ":again\r\ndel \"" + exe + "\"\r\nif exist \"" + exe + "\" goto again\r\n";
    } else {
      // A counted loop of labels: some command interpreters do not leave a FOR loop at a GOTO, so
      // one would run all its tries however soon the file went.
      text += "set vasktries=0\r\n:again\r\ndel /f /q \"" + exe + "\" >nul 2>&1\r\nif not exist \"" + exe +
              "\" goto gone\r\nset /a vasktries+=1\r\nif %vasktries% lss 15000 goto again\r\n:gone\r\n";
    }
    std::vector<std::string> dirs = lastDirectories_;
    if (dirs.empty() || !undo::EqualNoCase(dirs.front(), directory_)) dirs.insert(dirs.begin(), directory_);
    for (const std::string& d : dirs) text += "rmdir \"" + (nineFive ? ShortPath(d) : d) + "\"" + (nineFive ? "" : " >nul 2>&1") + "\r\n";
    text += "del \"" + batch + "\"" + (nineFive ? "" : " >nul 2>&1") + "\r\n";
    // A file still in use keeps its directories until the restart removes it: they go then too.
    if (restartNeeded_ && !nineFive)
      for (const std::string& d : dirs) MoveFileExA(d.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    if (!WriteFileBytes(batch, text, false)) return;
    char shell[MAX_PATH + 1];
    const DWORD n = GetEnvironmentVariableA("COMSPEC", shell, MAX_PATH);
    std::string command = "\"" + (n > 0 && n < MAX_PATH ? std::string(shell) : std::string(nineFive ? "command.com" : "cmd.exe")) +
                          "\" /c \"" + batch + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, nineFive ? 0 : CREATE_NO_WINDOW, nullptr,
                       temp_.c_str(), &si, &pi)) {
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  }

  static std::string ShortPath(const std::string& path) {
    char buffer[MAX_PATH * 2];
    const DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer) : path;
  }

  void Finish(int code) {
    result_.exitCode = code;
    result_.restartNeeded = code == kRestart;
    if (code == kDone || code == kRestart) result_.outcome = format::result::kSuccess;
    Note("Outcome: " + result_.outcome + ", exit code " + std::to_string(code) + (result_.restartNeeded ? ", restart needed" : ""));
    host::WriteFileWhole(logPath_, logText_);
    if (!switches_.result.empty()) host::WriteFileWhole(switches_.result, format::result::ResultJson(result_));
    // The progress window stays under the closing message, its last line the last step.
    if (!switches_.silent && (code == kDone || code == kRestart)) {
      std::string text = displayName_ + " was removed.";
      if (!keptText_.empty()) text += "\n\nThese were left in place:\n" + keptText_.substr(0, 2000);
      MessageBoxA(window_.handle(), text.c_str(), "Uninstall", MB_OK | MB_ICONINFORMATION);
      if (code == kRestart && !switches_.noRestart &&
          MessageBoxA(window_.handle(), "Some files are removed when Windows restarts. Restart now?", "Uninstall",
                      MB_YESNO | MB_ICONQUESTION) == IDYES)
        ExitWindowsEx(EWX_REBOOT, 0);
    }
    if (!switches_.silent && code == kFailed && !result_.failed->empty())
      MessageBoxA(window_.handle(), (displayName_ + " was not removed completely: " + result_.error +
                                     ". Run the removal again to finish it.").c_str(),
                  "Uninstall", MB_OK | MB_ICONSTOP);
    window_.Close();
    if (selfDelete_) RemoveSelf();
  }

  std::string commandLine_, self_, directory_, temp_, logPath_, installLog_, progressPath_, displayName_;
  std::string logText_, keptText_;
  undo::Switches switches_;
  std::uint32_t root_ = undo::kRootLocalMachine;
  undo::Installation installation_;
  format::result::RunResult result_;
  ProgressWindow window_;
  std::vector<std::string> lastDirectories_, keptPaths_;
  bool othersInLog_ = false, restartNeeded_ = false, selfDelete_ = false;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  Uninstall run;
  return run.Run();
}
