// Exports of the test build of the engine only (CMake target vask_engine_test): never in an
// installer.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/engine.h"
#include "core/errors.h"
#include "modules/support_modules.h"
#include "resources/resource_ids.h"
#include "sysconfig/progman.h"
#include "sysconfig/wizard_sequence.h"
#include "ui/busy_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/file_progress.h"
#include "ui/progress.h"
#include "ui/update_screen.h"
#include "ui/wizard_frame.h"
#include "vask/format/dll_call_info.h"
#include "vask/format/instruction_view.h"
#include "vask/format/parameter_string.h"

// LastErrorText of the last run: the error as it was shown (what the status file carries), or why
// it stopped, or "" after a run without a reported error; and the English detail of the last
// reported error ("" when it had none). The test host reads both after VaskMain has returned,
// before it unloads the engine.
extern "C" const char* WINAPI VaskTestLastErrorText() { return vask::engine::LastErrorText(); }
extern "C" const char* WINAPI VaskTestLastErrorDetail() { return vask::engine::LastErrorDetail(); }
// Loads the download module as its first use would (no instruction of this build uses it yet), so
// that tests can reach "t2" through HandleFtp and see "t1" at shutdown: 1 when it is loaded.
extern "C" int WINAPI VaskTestLoadDownloadModule() { return vask::engine::LoadDownloadModule() ? 1 : 0; }
// The wizard's state as a JSON object, which the test host adds to the transcript record of a page
// in the frame: the wizard mode and the picture the wizard function loaded (null without one),
// with its size from its own header and the placement given with it.
extern "C" const char* WINAPI VaskTestWizardState() {
  static char text[256];
  const vask::engine::DialogSetState& s = vask::engine::g_engine.ui.dialogs;
  const vask::engine::WizardPicture& p = s.wizardPicture;
  if (!p.memory) {
    std::snprintf(text, sizeof text, "{\"mode\": %d, \"picture\": null}", s.wizardMode ? 1 : 0);
    return text;
  }
  const auto* bytes = static_cast<const unsigned char*>(static_cast<const void*>(p.memory));
  const unsigned width = p.size >= 4 ? bytes[0] | bytes[1] << 8 : 0;
  const unsigned height = p.size >= 4 ? bytes[2] | bytes[3] << 8 : 0;
  std::snprintf(text, sizeof text,
                "{\"mode\": %d, \"picture\": {\"bytes\": %lu, \"width\": %u, \"height\": %u, \"flags\": %lu, "
                "\"x\": %d, \"y\": %d, \"fill\": %ld}}",
                s.wizardMode ? 1 : 0, static_cast<unsigned long>(p.size), width, height,
                static_cast<unsigned long>(p.flags), p.x, p.y, static_cast<long>(p.fillColour));
  return text;
}

namespace {

// The last paint-time measurement, for the state record (the billboard bench).
long g_paintMicrosFull = 0;
long g_paintMicrosCorner = 0;

using namespace vask::engine;
namespace fmt = vask::format;

// In the test engine a handler that reads a field or string its instruction does not declare is
// an internal error, reported like any other (the box, LastErrorText, the detail), so that the
// test bed sees it; the installer's engine reads 0 or "" and goes on.
void ReportUndeclaredRead(const fmt::InstructionDecl& running, const char* name) {
  ReportFailure(Problem::Internal, "Internal error: the instruction %s (opcode %u) read '%s', which it does not declare",
                running.name, static_cast<unsigned>(running.opcode), name);
}
const bool g_undeclaredReadsReported = (fmt::SetUndeclaredReadHandler(&ReportUndeclaredRead), true);

// What the last observed UpdateScreen call let the main window see of the wait timer.
struct ObservedWait {
  bool observed = false;
  int timerMessages = 0;            // WM_TIMER 8297 that reached the host's window
  std::uint32_t timerWaitSeen = 0;  // timerWait when the first of them arrived
  bool timerAlive = false;          // the timer still existed after the call
} g_wait;
WNDPROC g_hostProc = nullptr;

LRESULT CALLBACK ObserveHostWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == fmt::kWaitTimerId) {
    if (g_wait.timerMessages++ == 0) g_wait.timerWaitSeen = g_engine.host.params->timerWait;
  }
  return CallWindowProcA(g_hostProc, window, message, wParam, lParam);
}

// UpdateScreen(wait) with the host's window watched. `nested`: inside a timed wait of the test's
// own (timerWait set and the timer started first), which the test's KillTimer then ends.
void ObservedUpdate(int wait, bool nested) {
  HWND host = g_engine.host.mainWindow;
  g_wait = {};
  g_wait.observed = true;
  g_hostProc = reinterpret_cast<WNDPROC>(SetWindowLongA(host, GWL_WNDPROC, reinterpret_cast<LONG>(ObserveHostWindow)));
  if (nested) {
    g_engine.host.params->timerWait = 1;
    SetTimer(host, fmt::kWaitTimerId, 200, nullptr);
  }
  UpdateScreen(wait);
  SetWindowLongA(host, GWL_WNDPROC, reinterpret_cast<LONG>(g_hostProc));
  g_wait.timerAlive = KillTimer(host, fmt::kWaitTimerId) != 0;
}

class Record {
 public:
  void Add(const char* key, long long value) { text_ += key + std::string("=") + std::to_string(value) + "\n"; }
  void Add(const char* key, const std::string& value) { text_ += key + std::string("=") + value + "\n"; }
  void Add(const char* key, const RECT& r) {
    char s[64];
    std::snprintf(s, sizeof s, "%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
    Add(key, std::string(s));
  }
  bool AppendTo(const std::string& path) const {
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const std::string all = "state\n" + text_ + "end\n";
    DWORD written = 0;
    const bool ok =
        WriteFile(file, all.data(), static_cast<DWORD>(all.size()), &written, nullptr) && written == all.size();
    CloseHandle(file);
    return ok;
  }

 private:
  std::string text_;
};

void WriteState(const std::string& path) {
  const UiState& ui = g_engine.ui;
  const fmt::HostParams* params = g_engine.host.params;
  Record r;
  HWND progress = ui.progressWindow;
  r.Add("window", progress != nullptr);
  r.Add("active", ui.progressActive);
  const Progress p = ComputeProgress();
  r.Add("percent", ui.progressPercent);
  r.Add("done", p.done);
  r.Add("total", p.total);
  if (progress) {
    r.Add("visible", IsWindowVisible(progress) != 0);
    r.Add("barRect", ui.barRect);
    RECT screen = ui.barRect;
    MapWindowPoints(progress, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    r.Add("barScreen", screen);
    RECT window;
    GetWindowRect(progress, &window);
    r.Add("windowRect", window);
    char text[256] = {};
    GetDlgItemTextA(progress, IDC_PROGRESS_TEXT, text, sizeof text);
    r.Add("text", std::string(text));
  }
  r.Add("mainEnabled", IsWindowEnabled(g_engine.host.mainWindow) != 0);
  r.Add("mainTopmost", (GetWindowLongA(g_engine.host.mainWindow, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
  r.Add("cancelRequested", params->cancelRequested);
  r.Add("timerWait", params->timerWait);
  r.Add("displayState", params->displayState);
  r.Add("paintMicrosFull", g_paintMicrosFull);
  r.Add("paintMicrosCorner", g_paintMicrosCorner);
  const LONG units = GetDialogBaseUnits();  // what pictures in custom dialogs are placed by
  r.Add("baseUnitsX", LOWORD(units));
  r.Add("baseUnitsY", HIWORD(units));
  HWND frame = ui.wizardFrame;
  r.Add("wizardFrame", frame != nullptr && IsWindow(frame));
  r.Add("wizardMode", ui.dialogs.wizardMode);
  r.Add("wizardPicture", ui.dialogs.wizardPicture.memory != nullptr);
  if (frame) {
    RECT fr;
    GetWindowRect(frame, &fr);
    r.Add("frameRect", fr);
    r.Add("frameVisible", IsWindowVisible(frame) != 0);
    r.Add("frameZoomed", IsZoomed(frame) != 0);
    r.Add("frameIconic", IsIconic(frame) != 0);
    r.Add("frameNeedsLayout", ui.frameNeedsLayout);
  }
  if (g_wait.observed) {
    r.Add("timerMessages", g_wait.timerMessages);
    r.Add("timerWaitSeen", g_wait.timerWaitSeen);
    r.Add("timerAlive", g_wait.timerAlive);
  }
  r.AppendTo(path);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Keeps the display up, dispatching messages, until the test writes PATH.go, the user's Cancel is
// confirmed, or a command posted to the progress dialog (a pressed button) has been handled. The
// state is written to PATH once everything is painted, as the sign for the test to look.
void Hold(const std::string& path) {
  HWND progress = g_engine.ui.progressWindow;
  if (progress) UpdateWindow(progress);
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);  // lets the window system show it
  GdiFlush();
  WriteState(path);
  const std::string go = path + ".go";
  while (!Exists(go) && g_engine.host.params->cancelRequested == 0) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    bool commandHandled = false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      const bool command = msg.message == WM_COMMAND && progress && msg.hwnd == progress;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      commandHandled = commandHandled || command;
    }
    if (commandHandled) return;
  }
}

std::uint32_t Number(std::string_view text) {
  return static_cast<std::uint32_t>(std::strtoul(std::string(text).c_str(), nullptr, 0));
}

// "FLAGS,X,Y,FILL,PATH": the wizard picture as the wizard function leaves it, read from a file
// holding a StoredPicture (the painter checks it); an unreadable file leaves none.
void LoadWizardPicture(std::string_view value) {
  FreeWizardPicture();
  std::uint32_t numbers[4] = {};
  for (std::uint32_t& n : numbers) {
    const std::size_t comma = value.find(',');
    n = Number(value.substr(0, comma));
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
  }
  std::FILE* f = std::fopen(std::string(value).c_str(), "rb");
  if (!f) return;
  std::string bytes;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, got);
  std::fclose(f);
  WizardPicture& w = g_engine.ui.dialogs.wizardPicture;
  w.memory = GlobalAlloc(GMEM_FIXED, bytes.size() ? bytes.size() : 1);
  if (!w.memory) return;
  std::memcpy(w.memory, bytes.data(), bytes.size());
  w.size = static_cast<std::uint32_t>(bytes.size());
  w.flags = numbers[0];
  w.x = static_cast<std::int16_t>(numbers[1]);
  w.y = static_cast<std::int16_t>(numbers[2]);
  w.fillColour = static_cast<std::int32_t>(numbers[3]);
}

const char* Parameters(const void* block) {
  const auto size = *static_cast<const std::uint16_t*>(block);
  if (size == sizeof(fmt::DllCallInfo52)) {
    const auto* b = static_cast<const fmt::DllCallInfo52*>(block);
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(b->parameters));
  }
  const auto* b = static_cast<const fmt::DllCallInfo44*>(block);
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(b->parameters));
}

}  // namespace

// Called from a script with Call Function, as an extension library would be: drives the progress
// display, the screen refresh and the wizard frame, which no instruction of this build reaches
// yet. Each field of the parameter string is one command, carried out in order (docs/testing.md).
extern "C" std::uint32_t WINAPI VaskTestScreen(void* block) {
  fmt::HostParams* params = g_engine.host.params;
  const char* parameters = Parameters(block);
  for (std::string_view field : fmt::SplitFields(parameters ? parameters : "")) {
    const std::size_t eq = field.find('=');
    const std::string_view key = field.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : field.substr(eq + 1);
    if (key == "bytes") {
      params->bytesDone = Number(value);
    } else if (key == "archive") {
      params->archivePosition = Number(value);
    } else if (key == "file") {
      const std::size_t comma = value.find(',');
      NoteCurrentFile(Number(value.substr(0, comma)), comma == std::string_view::npos ? 0 : Number(value.substr(comma + 1)));
    } else if (key == "open") {
      OpenProgressWindow();
    } else if (key == "text") {
      SetProgressText(std::string(value).c_str());
    } else if (key == "close") {
      CloseProgress();
    } else if (key == "update") {
      ObservedUpdate(static_cast<int>(Number(value)), false);
    } else if (key == "nested-update") {
      ObservedUpdate(0, true);
    } else if (key == "wizard") {
      CreateWizardFrame();
    } else if (key == "wizard-mode") {
      // What the wizard function will set: the next custom dialog pages show in the frame.
      g_engine.ui.dialogs.wizardMode = Number(value) != 0;
    } else if (key == "wizard-picture") {
      LoadWizardPicture(value);
    } else if (key == "syscommand") {
      if (g_engine.ui.wizardFrame) SendMessageA(g_engine.ui.wizardFrame, WM_SYSCOMMAND, Number(value), 0);
    } else if (key == "paint-time") {
      // N full repaints of the host's window (its backdrop, then DisplayGraphics), then N
      // repaints of a 16 x 16 corner only; the mean microseconds of each go into the next state.
      const int n = static_cast<int>(Number(value));
      const RECT corner{0, 0, 16, 16};
      for (int pass = 0; pass < 2; ++pass) {
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        for (int i = 0; i < n; ++i) {
          InvalidateRect(g_engine.host.mainWindow, pass == 0 ? nullptr : &corner, FALSE);
          UpdateWindow(g_engine.host.mainWindow);
        }
        GdiFlush();
        QueryPerformanceCounter(&end);
        const long long micros = n > 0 ? (end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart / n : 0;
        (pass == 0 ? g_paintMicrosFull : g_paintMicrosCorner) = static_cast<long>(micros);
      }
    } else if (key == "paint-main") {
      // The host's window repainted at once: its painter calls DisplayGraphics.
      params->displayState = static_cast<std::uint8_t>(Number(value));
      InvalidateRect(g_engine.host.mainWindow, nullptr, FALSE);
      UpdateWindow(g_engine.host.mainWindow);
    } else if (key == "state") {
      WriteState(std::string(value));
    } else if (key == "hold") {
      Hold(std::string(value));
    } else if (key == "pump") {
      // Messages dispatched for this many milliseconds (video windows playing, their replays).
      const DWORD end = GetTickCount() + Number(value);
      while (static_cast<int>(end - GetTickCount()) > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        PumpMessages();
      }
    }
  }
  return 0;
}

// Called from a script with Call Function: asks Program Manager for its group list as a list
// control of a custom dialog will (no instruction of this build does), into the work buffer
// filled with 'X' first, and writes to the file the parameter names what the buffer holds up to
// its terminating NUL, or "unterminated" when the buffer has none.
extern "C" std::uint32_t WINAPI VaskTestProgmanGroups(void* block) {
  const char* path = Parameters(block);
  WorkBuffer::Lease work = g_engine.work.Acquire("VaskTestProgmanGroups");
  if (!path || !work) return 1;
  std::memset(work.data(), 'X', work.size());
  ReadProgmanGroups(work.data(), work.size());
  const void* nul = std::memchr(work.data(), 0, work.size());
  const std::string text = nul ? std::string(work.data(), static_cast<const char*>(nul) - work.data())
                               : std::string("unterminated");
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}

namespace {

// The busy dialog's stand-in operation: records what it was asked and whether the dialog was on
// the screen meanwhile, and answers g_busyAnswer.
std::string g_busyRecord;
std::string g_busyAnswer;

BOOL CALLBACK FindBusyDialog(HWND window, LPARAM found) {
  char cls[16] = {};
  GetClassNameA(window, cls, sizeof cls);
  if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(window) && GetDlgItem(window, IDC_BUSY_TEXT)) {
    char text[kPathBuffer] = {};
    GetDlgItemTextA(window, IDC_BUSY_TEXT, text, sizeof text);
    if (std::strcmp(text, g_engine.ui.busyText) == 0) {
      *reinterpret_cast<HWND*>(found) = window;
      return FALSE;
    }
  }
  return TRUE;
}

void StandInOperation(BusyOperation operation) {
  UiState& ui = g_engine.ui;
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBusyDialog, reinterpret_cast<LPARAM>(&dialog));
  Record r;
  r.Add("operation", static_cast<int>(operation));
  r.Add("name", std::string(ui.searchName));
  r.Add("options", ui.searchOptions);
  r.Add("dialogShown", dialog != nullptr);
  if (dialog) {
    RECT rect;
    GetWindowRect(dialog, &rect);
    r.Add("dialogRect", rect);
  }
  r.AppendTo(g_busyRecord);
  std::strncpy(ui.busyResult, g_busyAnswer.c_str(), kPathBuffer - 1);
}

}  // namespace

// Called from a script with Call Function: fills the busy dialog's fields and runs its operation
// through RunWithBusyDialog, as the built-in functions that search files or register components
// do, with a stand-in operation. Commands: text=, operation=, name=, options=, answer= (the
// stand-in's busyResult), fail-dialog (a missing template), record=PATH (where the stand-in and
// run write), run (writes what the call returned and busyResult).
extern "C" std::uint32_t WINAPI VaskTestBusy(void* block) {
  UiState& ui = g_engine.ui;
  const char* parameters = Parameters(block);
  SetBusyOperationRunner(StandInOperation);
  for (std::string_view field : fmt::SplitFields(parameters ? parameters : "")) {
    const std::size_t eq = field.find('=');
    const std::string_view key = field.substr(0, eq);
    const std::string value(eq == std::string_view::npos ? std::string_view() : field.substr(eq + 1));
    if (key == "text") {
      std::strncpy(ui.busyText, value.c_str(), kPathBuffer - 1);
    } else if (key == "operation") {
      ui.busyOperation = static_cast<std::uint8_t>(Number(value));
    } else if (key == "name") {
      std::strncpy(ui.searchName, value.c_str(), kPathBuffer - 1);
    } else if (key == "options") {
      ui.searchOptions = static_cast<std::uint8_t>(Number(value));
    } else if (key == "answer") {
      g_busyAnswer = value;
    } else if (key == "fail-dialog") {
      ui.busyTemplate = 9999;
    } else if (key == "record") {
      g_busyRecord = value;
    } else if (key == "run") {
      const int result = RunWithBusyDialog(g_engine.host.mainWindow);
      Record r;
      r.Add("return", result);
      r.Add("result", std::string(ui.busyResult));
      r.AppendTo(g_busyRecord);
    }
  }
  return 0;
}
