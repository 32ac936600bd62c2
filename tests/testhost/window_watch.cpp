/*
 * Watches one thread through two window hooks and writes what they see to the transcript as JSON
 * lines. One hook catches the main window's destruction and lists its children; the other catches
 * two messages about the video windows. Both share the handle-to-number map, so a number in a play
 * or mode event names the same window in the final list. The transcript pointer must be set before
 * the hooks go in, because the hook procedures use it unchecked.
 */
#include "window_watch.h"

#include <windows.h>

#include <map>
#include <string>

#include "json_writer.h"

namespace vask::testhost {
namespace {

constexpr char kMainClass[] = "VaskHostBackground";
constexpr UINT kMciPlay = 0x0806;
constexpr UINT kMciWndNotifyMode = WM_USER + 200;

Transcript* g_transcript = nullptr;
HHOOK g_cbt = nullptr;
HHOOK g_calls = nullptr;
std::map<HWND, int> g_children;  // the main window's children in creation order, numbered from 0

bool IsMainWindow(HWND window) {
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  return lstrcmpA(name, kMainClass) == 0;
}

std::string Rect(const RECT& r) {
  return "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + "]";
}

int ChildNumber(HWND child) {
  // Numbers are given when a handle is first asked for: with two known, a new one gets 2, while a
  // known one keeps its own because emplace leaves an existing entry alone.
  const auto [it, added] = g_children.emplace(child, static_cast<int>(g_children.size()));
  return it->second;
}

// The children in z-order, top first, with their places in the main window's client area.
void RecordChildren(HWND main) {
  std::string line = "{\"event\": \"main-children\", \"children\": [";
  bool first = true;
  for (HWND c = GetWindow(main, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassNameA(c, name, sizeof name);
    RECT r;
    GetWindowRect(c, &r);
    // From screen to the main window's client coordinates, both corners at once.
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
    line += std::string(first ? "" : ", ") + "{\"number\": " + std::to_string(ChildNumber(c)) + ", \"class\": ";
    AppendJsonString(line, name);
    // Written unsigned so that a style with the top bit set does not come out negative. "visible"
    // also depends on the ancestors, so it is false for all children of a hidden main window.
    line += ", \"rect\": " + Rect(r) + ", \"style\": " + std::to_string(static_cast<unsigned long>(GetWindowLongA(c, GWL_STYLE))) +
            ", \"visible\": " + (IsWindowVisible(c) ? "true" : "false") + "}";
    first = false;
  }
  g_transcript->WriteLine(line + "]}");
}

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
  // This code arrives before the window is destroyed, while its children can still be listed.
  if (code == HCBT_DESTROYWND && IsMainWindow(reinterpret_cast<HWND>(wParam))) RecordChildren(reinterpret_cast<HWND>(wParam));
  // The next hook's answer must be passed on: a nonzero result from a CBT hook would prevent the
  // destruction.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK CallProc(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  // This hook sees messages that are sent, before the window procedure gets them; posted ones do
  // not pass here.
  if (code == HC_ACTION && call) {
    HWND parent = GetParent(call->hwnd);
    if (call->message == kMciPlay && parent && IsMainWindow(parent)) {
      g_transcript->WriteLine("{\"event\": \"video-play\", \"number\": " + std::to_string(ChildNumber(call->hwnd)) + "}");
    } else if (call->message == kMciWndNotifyMode && IsMainWindow(call->hwnd)) {
      g_transcript->WriteLine("{\"event\": \"video-mode\", \"number\": " +
                              std::to_string(ChildNumber(reinterpret_cast<HWND>(call->wParam))) +
                              ", \"mode\": " + std::to_string(call->lParam) + "}");
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

bool StartWindowWatch(Transcript* transcript) {
  g_transcript = transcript;
  // A null module with a thread id is right for procedures within this process, and limits the
  // watch to the calling thread, which must therefore be the main window's.
  g_cbt = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  g_calls = SetWindowsHookExA(WH_CALLWNDPROC, CallProc, nullptr, GetCurrentThreadId());
  // False may leave one of the two hooks installed; StopWindowWatch tests each handle and removes
  // the one that is there.
  return g_cbt && g_calls;
}

void StopWindowWatch() {
  if (g_cbt) UnhookWindowsHookEx(g_cbt);
  if (g_calls) UnhookWindowsHookEx(g_calls);
  g_cbt = g_calls = nullptr;
}

}  // namespace vask::testhost
