#include "dialog_driver.h"

#include <cstdint>
#include <map>
#include <optional>

#include "resource_ids.h"
#include "template_match.h"

namespace vask::testhost {
namespace {

// How long a pressed dialog may take to close before it counts as still open.
constexpr DWORD kSettleMs = 300;

struct DialogState {
  bool recorded = false;
  DWORD shownAt = 0;  // when it was recorded
  std::optional<int> templateId;
  DWORD waitingSince = 0;  // start of the idle time
  bool pressed = false;
  DWORD pressedAt = 0;
};

struct Driver {
  DriverConfig config;
  std::size_t next = 0;  // next answer group
  int autoAnswers = 0;   // auto-answers since the last answered dialog
  HHOOK hook = nullptr;
  UINT_PTR timer = 0;
  bool busy = false;
  std::uint64_t counter = 0;
  std::map<HWND, std::uint64_t> created;  // creation order of the thread's windows
  std::map<HWND, DialogState> dialogs;
};

Driver* g_driver = nullptr;

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
  if (g_driver && code == HCBT_CREATEWND) {
    g_driver->created[reinterpret_cast<HWND>(wParam)] = ++g_driver->counter;
  } else if (g_driver && code == HCBT_DESTROYWND) {
    g_driver->created.erase(reinterpret_cast<HWND>(wParam));
    g_driver->dialogs.erase(reinterpret_cast<HWND>(wParam));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool IsDialogClass(HWND w) {
  char name[16] = {};
  GetClassNameA(w, name, sizeof name);
  return lstrcmpA(name, "#32770") == 0;
}

struct Newest {
  HWND window = nullptr;
  std::uint64_t order = 0;
};

bool IsWizardFrame(HWND w) {
  char name[16] = {};
  GetClassNameA(w, name, sizeof name);
  return lstrcmpA(name, "NPVQWizard") == 0;
}

BOOL CALLBACK ConsiderWindow(HWND w, LPARAM param) {
  auto* best = reinterpret_cast<Newest*>(param);
  // The engine's wizard frame is no dialog: its pages are, as its children.
  if (IsWindowVisible(w) && IsWindowEnabled(w) && IsWizardFrame(w)) {
    for (HWND page = GetWindow(w, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) ConsiderWindow(page, param);
    return TRUE;
  }
  if (!IsWindowVisible(w) || !IsWindowEnabled(w) || !IsDialogClass(w)) return TRUE;
  auto it = g_driver->created.find(w);
  std::uint64_t order = it == g_driver->created.end() ? 0 : it->second;
  if (!best->window || order > best->order) {
    best->window = w;
    best->order = order;
  }
  return TRUE;
}

bool Matches(const Selector& s, HWND dialog, const DialogState& st) {
  if (s.templateId && st.templateId != s.templateId) return false;
  if (s.title && DialogTitleOf(dialog) != *s.title) return false;
  return true;
}

void Note(const char* event, HWND dialog, const DialogState& st, const std::string& extra = {}) {
  g_driver->config.transcript->WriteLine(DescribeEvent(event, dialog, st.templateId, extra));
}

void PostCommand(HWND dialog, int id, int notification, HWND control) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, notification), reinterpret_cast<LPARAM>(control));
}

// Selects entries of a list or combo box and tells the dialog as a click would.
void SelectEntries(HWND dialog, HWND control, const Action& a, bool doubleClick) {
  char cls[32] = {};
  GetClassNameA(control, cls, sizeof cls);
  const bool combo = lstrcmpiA(cls, "ComboBox") == 0;
  if (combo) {
    SendMessageA(control, CB_SETCURSEL, a.indices.front(), 0);
    PostCommand(dialog, a.id, CBN_SELCHANGE, control);
    if (doubleClick) PostCommand(dialog, a.id, CBN_DBLCLK, control);
    return;
  }
  if (GetWindowLongA(control, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
    SendMessageA(control, LB_SETSEL, FALSE, -1);
    for (int i : a.indices) SendMessageA(control, LB_SETSEL, TRUE, i);
  } else {
    SendMessageA(control, LB_SETCURSEL, a.indices.front(), 0);
  }
  PostCommand(dialog, a.id, LBN_SELCHANGE, control);
  if (doubleClick) PostCommand(dialog, a.id, LBN_DBLCLK, control);
}

// Applies one group. Everything that runs dialog code is posted, so that it runs from the
// dialog's own loop and never inside this timer callback.
void Apply(HWND dialog, DialogState& st, const AnswerGroup& g) {
  for (const Action& a : g.actions) {
    HWND control = GetDlgItem(dialog, a.id);
    if (a.kind == ActionKind::SysCommand) {
      // The frame of a wizard page, the dialog itself otherwise.
      PostMessageA(GetAncestor(dialog, GA_ROOT), WM_SYSCOMMAND, static_cast<WPARAM>(a.id), 0);
      continue;
    }
    if (!control && a.kind != ActionKind::Press) {
      Note("no-control", dialog, st, ", \"id\": " + std::to_string(a.id) + ", \"line\": " + std::to_string(a.line));
      continue;
    }
    switch (a.kind) {
      case ActionKind::Type:
        SetWindowTextA(control, a.text.c_str());
        break;
      case ActionKind::Check:
      case ActionKind::Uncheck: {
        const bool want = a.kind == ActionKind::Check;
        const bool have = SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (want != have) PostMessageA(control, BM_CLICK, 0, 0);
        break;
      }
      case ActionKind::Select:
        SelectEntries(dialog, control, a, false);
        break;
      case ActionKind::DoubleClick:
        SelectEntries(dialog, control, a, true);
        break;
      case ActionKind::Press:
        PostCommand(dialog, a.id, BN_CLICKED, control);
        break;
      case ActionKind::SysCommand:
        break;
    }
  }
}

// The other visible dialogs of the thread when `dialog` is first seen, by their template (0 for
// one of none): what stays on the screen beside a dialog, the progress dialog behind the disk
// prompt for one.
struct Others {
  HWND dialog;
  std::string list;
};

BOOL CALLBACK NoteOther(HWND w, LPARAM param) {
  auto* o = reinterpret_cast<Others*>(param);
  if (w == o->dialog || !IsWindowVisible(w) || !IsDialogClass(w)) return TRUE;
  auto it = g_driver->dialogs.find(w);
  const int id = it != g_driver->dialogs.end() && it->second.templateId ? *it->second.templateId : 0;
  o->list += (o->list.empty() ? "" : ", ") + std::to_string(id);
  return TRUE;
}

std::string OtherDialogs(HWND dialog) {
  Others o{dialog, {}};
  EnumThreadWindows(GetCurrentThreadId(), NoteOther, reinterpret_cast<LPARAM>(&o));
  return ", \"otherDialogs\": [" + o.list + "]";
}

void Tick() {
  Newest newest;
  EnumThreadWindows(GetCurrentThreadId(), ConsiderWindow, reinterpret_cast<LPARAM>(&newest));
  HWND dialog = newest.window;
  if (!dialog) return;
  DialogState& st = g_driver->dialogs[dialog];
  const DWORD now = GetTickCount();
  if (!st.recorded) {
    st.recorded = true;
    st.templateId = MatchDialogTemplate(dialog);
    st.waitingSince = now;
    st.shownAt = now;
    std::string line = DescribeDialog(dialog, st.templateId);
    line.insert(line.size() - 1, OtherDialogs(dialog));
    g_driver->config.transcript->WriteLine(line);
  }
  if (now - st.shownAt < g_driver->config.answerDelayMs) {
    st.waitingSince = now;  // the idle time starts once it may be answered
    return;
  }
  if (st.pressed) {
    if (now - st.pressedAt < kSettleMs) return;
    st.pressed = false;
    st.waitingSince = now;
    // With the controls as they are now: what the pressed command changed on the page.
    Note("still-open", dialog, st, ", \"controls\": " + DescribeControls(dialog));
  }
  auto& answers = g_driver->config.answers;
  if (g_driver->next < answers.size() && Matches(answers[g_driver->next].selector, dialog, st)) {
    const AnswerGroup& g = answers[g_driver->next++];
    g_driver->autoAnswers = 0;
    Apply(dialog, st, g);
    if (g.ends) {
      st.pressed = true;
      st.pressedAt = now;
    } else {
      st.waitingSince = now;
    }
    return;
  }
  // The progress dialog waits for no answer: it stays up while the run goes on, and cancelling it
  // would ask to leave the installation. Only an answer presses its button.
  if (st.templateId == IDD_PROGRESS) return;
  if (now - st.waitingSince >= g_driver->config.idleCancelMs) {
    // Cancel, but not forever: Cancel on the engine's exit question means "stay", which brings the
    // cancelled box back. From the third auto-answer in a row the driver presses OK (1) instead.
    const int command = ++g_driver->autoAnswers >= 3 ? IDOK : IDCANCEL;
    Note("auto-cancel", dialog, st, ", \"command\": " + std::to_string(command));
    PostCommand(dialog, command, BN_CLICKED, GetDlgItem(dialog, command));
    st.pressed = true;
    st.pressedAt = now;
  }
}

void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_driver || g_driver->busy) return;
  g_driver->busy = true;
  Tick();
  g_driver->busy = false;
}

}  // namespace

bool StartDialogDriver(const DriverConfig& config) {
  g_driver = new Driver;
  g_driver->config = config;
  g_driver->hook = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  g_driver->timer = SetTimer(nullptr, 0, config.tickMs, TimerProc);
  return g_driver->hook && g_driver->timer;
}

void StopDialogDriver() {
  if (!g_driver) return;
  if (g_driver->timer) KillTimer(nullptr, g_driver->timer);
  if (g_driver->hook) UnhookWindowsHookEx(g_driver->hook);
}

std::size_t UnusedAnswerGroups() {
  return g_driver ? g_driver->config.answers.size() - g_driver->next : 0;
}

}  // namespace vask::testhost
