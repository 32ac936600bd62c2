// The status file, the settings broadcast, the restart decision and the restart programs' files.
#include "lifecycle/completion.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/messages.h"
#include "files/file_io.h"
#include "files/paths.h"
#include "lifecycle/completion_rules.h"
#include "log/run_texts.h"
#include "ui/dialog_layout.h"
#include "ui/message_box.h"
#include "variables/variables.h"
#include "vask/format/script_header.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

// Each top-level window gets this long to take a broadcast; a hung one is skipped at once.
constexpr UINT kBroadcastTimeoutMs = 3000;

CompletionState& State() { return g_engine.completion; }

// The Windows directory of this run: WIN when the status file is first written (start-up has then
// set it, with the /M answer), the system's when WIN is not set yet. Kept from then on.
const char* WindowsDirectory() {
  char* dir = State().windowsDirectory;
  if (dir[0] != 0) return dir;
  GetVariable("WIN", dir);
  if (dir[0] == 0) {
    const UINT n = GetWindowsDirectoryA(dir, kPathBuffer);
    if (n == 0 || n >= static_cast<UINT>(kPathBuffer)) dir[0] = 0;
  }
  return dir;
}

// The status file's name, expanded; false when it is empty or would not fit.
bool StatusFileName(char* name) {
  char expanded[2 * kPathBuffer];
  Expand(expanded, StatusField(fmt::kStatusFileName), sizeof expanded);
  if (expanded[0] == 0 || std::strlen(expanded) >= static_cast<std::size_t>(kPathBuffer)) return false;
  std::strcpy(name, expanded);
  return true;
}

void Broadcast(LPARAM what) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, what, SMTO_ABORTIFHUNG, kBroadcastTimeoutMs, &ignored);
}

void DeleteNamed(char* path) {
  if (path[0] != 0) DeleteFileA(path);
  path[0] = 0;
}

void CopyOut(char* buffer, const std::string& text) {
  if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
}

// Sets outAction, restartProgram and restartArguments: the only place that writes them. True when
// the NT restart program was handed to the host.
bool DecideRestart() {
  CompletionState& s = State();
  const std::string restart = FindOrAddVariable("RESTART");
  char comspec[kRestartProgramCapacity];
  const DWORD comspecLength = GetEnvironmentVariableA("COMSPEC", comspec, sizeof comspec);
  char ntProgram[kPathBuffer] = {};
  std::strcpy(ntProgram, g_engine.modules.restartProgramNtFile);
  if (ntProgram[0] != 0) ShortPath(ntProgram);

  RestartFacts facts;
  facts.restart = restart;
  facts.restartProgramMark = s.restartProgramMark;
  facts.windowsNT = g_engine.host.platform.windowsNT;
  facts.replaceAtRestart = (g_engine.host.options & fmt::options::kReplaceAtRestart) != 0;
  facts.ntRestartProgram = ntProgram;
  // A value that does not fit is taken as missing: the host then uses its own command interpreter.
  if (comspecLength != 0 && comspecLength < sizeof comspec) facts.comspec = std::string_view(comspec, comspecLength);
  facts.windowsDirectory = WindowsDirectory();

  const RestartPlan plan = PlanRestart(facts);
  if (plan.clearReplaceAtRestart) {
    g_engine.host.options &= ~fmt::options::kReplaceAtRestart;
    s.restartProgramMark = false;
  }
  const bool ok = !plan.ask || ShowMessageBox(nullptr, Message(fmt::MessageId::RestartQuestion),
                                              Message(fmt::MessageId::QuestionTitle),
                                              message_style::kCancelAtOnce) == 1;
  const RestartDecision& d = ok ? plan.ok : plan.cancel;
  if (d.outAction && s.outAction) *s.outAction = *d.outAction;
  if (d.restartProgram) CopyOut(s.restartProgram, *d.restartProgram);
  if (d.restartArguments) CopyOut(s.restartArguments, *d.restartArguments);
  if (d.clearMark) s.restartProgramMark = false;
  return d.keepNtRestartProgram;
}

// The restart program for other platforms goes to the Windows directory when a file waits in the
// restart batch file there; otherwise, like the NT one that was not handed over, it is deleted.
void PlaceRestartPrograms(bool ntProgramKept) {
  ModuleState& m = g_engine.modules;
  const Platform& platform = g_engine.host.platform;
  const bool install = State().restartProgramMark && (g_engine.host.options & fmt::options::kReplaceAtRestart) &&
                       m.restartProgramFile[0] != 0 && !platform.windows95Family && !platform.windowsNT;
  if (install) {
    if (const std::optional<std::string> target = FileInDirectory(WindowsDirectory(), kOtherPlatformRestartName)) {
      DeleteFileA(target->c_str());
      MoveFileA(m.restartProgramFile, target->c_str());  // a failure leaves the host's command without its program
    }
    m.restartProgramFile[0] = 0;
  } else {
    DeleteNamed(m.restartProgramFile);
  }
  if (ntProgramKept)
    m.restartProgramNtFile[0] = 0;  // the host runs it; the file must outlive the engine
  else
    DeleteNamed(m.restartProgramNtFile);
}

}  // namespace

void WriteStatusFile(bool abnormal, bool succeeded) {
  if (!g_engine.script.header.statusFields[fmt::kStatusFileName]) return;  // the header was never read
  // Taken now even without a status file: the restart program's path depends on it too.
  const char* windowsDirectory = WindowsDirectory();
  char name[kPathBuffer];
  if (!StatusFileName(name)) return;
  const std::optional<std::string> path = StatusFilePath(windowsDirectory, name);
  if (!path) return;
  WorkBuffer::Lease buffer = g_engine.work.Acquire("status file");
  if (!buffer) return;
  const HANDLE file = FileOpen(path->c_str(), FileMode::Write, true);
  if (file == INVALID_HANDLE_VALUE) return;

  const fmt::HostParams* p = g_engine.host.params;
  StatusFacts facts;
  facts.abnormal = abnormal;
  facts.succeeded = succeeded;
  facts.lastError = LastErrorText();
  facts.messagesLoaded = MessagesLoaded();
  facts.notCompleted = Message(fmt::MessageId::NotCompleted);
  facts.writeFailed = Message(fmt::MessageId::WriteFailed);
  facts.readFailed = Message(fmt::MessageId::ReadFailed);
  facts.ioError = p ? p->ioError : 0;
  facts.userLeft = g_engine.host.userLeft;
  facts.now = LocalNow();
  const StatusStrings strings{StatusField(fmt::kStatusManufacturer), StatusField(fmt::kStatusProduct),
                              StatusField(fmt::kStatusVersion), StatusField(fmt::kStatusSerial),
                              StatusField(fmt::kStatusTemplate)};
  const std::size_t length = ComposeStatusText(g_engine.variables, strings, facts, buffer.data(), buffer.size());
  if (length != 0) FileWrite(file, buffer.data(), static_cast<DWORD>(length));
  CloseHandle(file);
}

void Complete() {
  // 1. SendMessageA would wait for ever on a hung window of any program.
  if (g_engine.sysconfig.settingsChanged) {
    Broadcast(0);
    Broadcast(reinterpret_cast<LPARAM>("Environment"));
  }
  // 2.
  const bool ntProgramKept = g_engine.host.runMode != RunMode::Test && DecideRestart();
  // 3. and 4.
  PlaceRestartPrograms(ntProgramKept);
  // 5.
  if (g_engine.host.runMode == RunMode::ExtractZero && State().outAction) *State().outAction = fmt::kActionNone;
}

}  // namespace vask::engine
