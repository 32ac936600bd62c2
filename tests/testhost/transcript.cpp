/*
 * Turns live windows into JSON text and appends finished lines to the transcript file. The
 * Describe functions build strings and write nothing themselves; a line reaches the file when a
 * caller hands it to WriteLine, which is the one place that takes the lock. DescribeDialog gathers
 * template, title, rectangles and base units, then ends with DescribeControls, which walks the
 * direct children and adds list or check state according to window class. Window text is read
 * through the ANSI calls and converted to UTF-8 on its way into the JSON.
 */
#include "transcript.h"

#include <vector>

#include "json_writer.h"

namespace vask::testhost {
namespace {

// Writes edges, not a size: a window at (10, 20) that is 300 wide and 200 high gives [10, 20, 310,
// 220].
void AppendRect(std::string& out, const RECT& r) {
  out += "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + "]";
}

void AppendString(std::string& out, const std::string& ansi) { AppendJsonString(out, AnsiToUtf8(ansi)); }

std::string ClassOf(HWND w) {
  // Zeroed, so a failed call yields an empty name; a class name over 63 characters is cut.
  char name[64] = {};
  GetClassNameA(w, name, sizeof name);
  return name;
}

std::string ListText(HWND list, int index, bool combo) {
  LRESULT n = SendMessageA(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index, 0);
  // Both messages answer -1 for an index that does not exist, which must not be turned into a
  // buffer size.
  if (n < 0) return {};
  // The reported length leaves out the terminating null, hence the extra byte.
  std::vector<char> buf(static_cast<std::size_t>(n) + 1);
  SendMessageA(list, combo ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(buf.data()));
  return buf.data();
}

// Entries and selection of a list or combo box.
void AppendListState(std::string& out, HWND w, bool combo) {
  // An error count of -1 skips the loops below, so the arrays come out empty.
  LRESULT count = SendMessageA(w, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  out += ", \"items\": [";
  for (LRESULT i = 0; i < count; ++i) {
    if (i) out += ", ";
    AppendString(out, ListText(w, static_cast<int>(i), combo));
  }
  out += "], \"selected\": [";
  std::vector<int> selected;
  LONG style = GetWindowLongA(w, GWL_STYLE);
  // In a multiple-selection list LB_GETCURSEL tells the focused entry, not the selection, so each
  // entry is asked. Combo boxes are kept out because their styles reuse these bits: 0x0800 is
  // LBS_EXTENDEDSEL but also CBS_DISABLENOSCROLL.
  if (!combo && (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) {
    for (LRESULT i = 0; i < count; ++i)
      if (SendMessageA(w, LB_GETSEL, i, 0) > 0) selected.push_back(static_cast<int>(i));
  } else {
    LRESULT cur = SendMessageA(w, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    // -1 means nothing is selected and leaves the array empty.
    if (cur >= 0) selected.push_back(static_cast<int>(cur));
  }
  for (std::size_t i = 0; i < selected.size(); ++i) out += (i ? ", " : "") + std::to_string(selected[i]);
  out += "]";
}

bool IsCheckable(HWND button) {
  // The button type is a number in the low style bits, not a set of flags, so it is masked out and
  // compared whole.
  LONG type = GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
         type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// Writes no leading comma; the caller places it, since DescribeDialog has this key first and
// DescribeEvent has it second.
void AppendTemplate(std::string& out, std::optional<int> templateId) {
  out += "\"template\": ";
  out += templateId ? std::to_string(*templateId) : "null";
}

}  // namespace

Transcript::Transcript() { InitializeCriticalSection(&lock_); }

Transcript::~Transcript() {
  // The lock is not taken here, so no thread may still be in WriteLine when the object goes.
  if (file_) std::fclose(file_);
  DeleteCriticalSection(&lock_);
}

bool Transcript::Open(const std::string& path) {
  if (path.empty()) return true;
  // Binary mode keeps the line end a single '\n' byte; an existing file is emptied.
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

void Transcript::WriteLine(const std::string& json) {
  // Held over the text, the line end and the flush, so lines from two threads cannot mix.
  EnterCriticalSection(&lock_);
  if (file_) {
    std::fwrite(json.data(), 1, json.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }
  LeaveCriticalSection(&lock_);
}

std::string WindowTextOf(HWND window) {
  int n = GetWindowTextLengthA(window);
  // A length of 0 still gives a one-byte buffer, so there is room for the null and the result is
  // an empty string.
  std::vector<char> buf(static_cast<std::size_t>(n > 0 ? n : 0) + 1);
  GetWindowTextA(window, buf.data(), static_cast<int>(buf.size()));
  return buf.data();
}

HWND WizardFrameOf(HWND dialog) {
  // For a popup GetParent returns the owner, so without this test a message box owned by the frame
  // would pass for a page.
  if (!(GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD)) return nullptr;
  HWND parent = GetParent(dialog);
  char name[16] = {};
  if (parent) GetClassNameA(parent, name, sizeof name);
  // Without a parent the name is still empty and the comparison fails, giving null.
  return lstrcmpA(name, "NPVQWizard") == 0 ? parent : nullptr;
}

std::string DialogTitleOf(HWND dialog) {
  HWND frame = WizardFrameOf(dialog);
  return WindowTextOf(frame ? frame : dialog);
}

std::string DescribeDialog(HWND dialog, std::optional<int> templateId) {
  std::string out = "{";
  AppendTemplate(out, templateId);
  out += ", \"title\": ";
  AppendString(out, DialogTitleOf(dialog));
  if (HWND frame = WizardFrameOf(dialog)) {
    out += ", \"inFrame\": true";
    RECT f{};
    GetWindowRect(frame, &f);
    out += ", \"frameRect\": ";
    AppendRect(out, f);
    // The test build of the engine that made the page tells its wizard state.
    HMODULE engine = reinterpret_cast<HMODULE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    using StateFn = const char*(WINAPI*)();
    auto state = reinterpret_cast<StateFn>(reinterpret_cast<void*>(GetProcAddress(engine, "VaskTestWizardState")));
    // The engine's text is pasted in unquoted, so it must be a complete JSON value. An engine
    // without the export, or one that returns null, leaves the key out.
    if (const char* json = state ? state() : nullptr) out += std::string(", \"wizard\": ") + json;
  }
  RECT r{};
  GetWindowRect(dialog, &r);
  out += ", \"rect\": ";
  AppendRect(out, r);
  RECT c{};
  GetClientRect(dialog, &c);
  // GetClientRect starts at (0, 0); mapping both corners to the screen makes this rectangle
  // comparable with "rect".
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&c), 2);
  out += ", \"client\": ";
  AppendRect(out, c);
  // The dialog's base units (MapDialogRect of 4 x 8 dialog units): pixels = units x base / 4 or / 8.
  RECT units{0, 0, 4, 8};
  // With base units of 6 x 13, a control 40 units wide measures 40 x 6 / 4 = 60 pixels. If the
  // call fails the key is left out.
  if (MapDialogRect(dialog, &units))
    out += ", \"baseUnits\": [" + std::to_string(units.right) + ", " + std::to_string(units.bottom) + "]";
  out += ", \"controls\": " + DescribeControls(dialog) + "}";
  return out;
}

// The font the control draws with, as it was asked for (the LOGFONT it was made from):
// "font": {"face", "height" (logical units; negative: the character height), "weight", "italic"}.
static void AppendFont(std::string& out, HWND control) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  LOGFONTA lf{};
  // A control that draws with the system font answers WM_GETFONT with null and gets no "font" key.
  if (!font || GetObjectA(font, sizeof lf, &lf) != sizeof lf) return;
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  out += ", \"font\": {\"face\": ";
  AppendString(out, lf.lfFaceName);
  out += ", \"height\": " + std::to_string(lf.lfHeight) + ", \"weight\": " + std::to_string(lf.lfWeight) +
         ", \"italic\": " + (lf.lfItalic ? "true" : "false") + "}";
}

std::string DescribeControls(HWND dialog) {
  RECT r{};
  std::string out = "[";
  bool first = true;
  for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!first) out += ", ";
    first = false;
    int id = GetDlgCtrlID(w);
    // The same id can come back as 65535 or as -1; both are written as -1.
    if (id == 0xFFFF) id = -1;  // the usual id of labels
    std::string cls = ClassOf(w);
    LONG style = GetWindowLongA(w, GWL_STYLE);
    out += "{\"id\": " + std::to_string(id) + ", \"class\": ";
    AppendString(out, cls);
    out += ", \"text\": ";
    AppendString(out, WindowTextOf(w));
    // Taken from the control's own style bit, so a control in a dialog that is still hidden can
    // say true.
    out += std::string(", \"visible\": ") + ((style & WS_VISIBLE) ? "true" : "false");
    out += std::string(", \"enabled\": ") + ((style & WS_DISABLED) ? "false" : "true");
    GetWindowRect(w, &r);
    out += ", \"rect\": ";
    AppendRect(out, r);
    AppendFont(out, w);
    // Class names are compared without regard to case. Other classes get no state, and a
    // three-state box in its indeterminate state counts as not checked.
    if (lstrcmpiA(cls.c_str(), "ListBox") == 0) AppendListState(out, w, false);
    else if (lstrcmpiA(cls.c_str(), "ComboBox") == 0) AppendListState(out, w, true);
    else if (lstrcmpiA(cls.c_str(), "Button") == 0 && IsCheckable(w))
      out += std::string(", \"checked\": ") + (SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED ? "true" : "false");
    out += "}";
  }
  out += "]";
  return out;
}

std::string DescribeEvent(const char* name, HWND dialog, std::optional<int> templateId, const std::string& extra) {
  std::string out = "{\"event\": ";
  AppendJsonString(out, name);
  // An event without a dialog carries neither template nor title. `extra` goes in as it stands, so
  // it must begin with its own comma.
  if (dialog) {
    out += ", ";
    AppendTemplate(out, templateId);
    out += ", \"title\": ";
    AppendString(out, DialogTitleOf(dialog));
  }
  out += extra;
  out += "}";
  return out;
}

}  // namespace vask::testhost
