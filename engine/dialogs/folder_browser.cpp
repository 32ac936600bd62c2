/*
 * Runs a directory browser made of four controls with consecutive ids: path field, folder list,
 * drive combo box and the drives' helper list. The process's current directory is the browser's
 * position: InitBrowser and BrowserCommand move it through ChangeDirectory or MakeDriveCurrent,
 * and FillFolderList then shows wherever it stands. The expanded default directory is kept in the
 * level's browsers, keyed by window and first id, so that later commands can pass it on to the
 * path field. A move therefore has to come before the refill.
 */
#include "dialogs/folder_browser.h"

#include <direct.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/ascii_text.h"
#include "core/engine.h"
#include "dialogs/ansi_case.h"
#include "dialogs/drive_list.h"
#include "dialogs/folder_list_rules.h"
#include "files/find_entry.h"
#include "files/paths.h"
#include "variables/variables.h"
#include "vask/format/dialog_set.h"

namespace vask::engine {
namespace {

namespace ds = vask::format::dialog_set;

// The record is compared by address, so callers must pass the very Dialog the level holds; a copy
// would not be found.
DialogLevel* LevelShowing(const ds::Dialog& d) {
  DialogSetState& s = g_engine.ui.dialogs;
  for (DialogLevel& level : s.levels)
    if (level.dialog == &d) return &level;
  return nullptr;
}

// The pointer leads into the level's own container, so use it before entries are added or erased.
BrowserDefault* FindDefault(DialogLevel* level, HWND dialog, std::uint8_t firstId) {
  if (!level) return nullptr;
  for (BrowserDefault& b : level->browsers)
    if (b.window == dialog && b.firstId == firstId) return &b;
  return nullptr;
}

std::string TextOfLanguage(const ds::Control& c) {
  const int language = g_engine.script.selectedLanguage;
  if (language < 0 || static_cast<std::size_t>(language) >= c.texts.size()) return {};
  return std::string(c.texts[static_cast<std::size_t>(language)]);
}

std::string CurrentDirectory() {
  char current[kPathBuffer] = {};
  const DWORD n = GetCurrentDirectoryA(sizeof current, current);
  // A path that does not fit the buffer gives an empty string, never a cut one.
  return n > 0 && n < sizeof current ? std::string(current, n) : std::string();
}

std::string ListText(HWND list, int index) {
  const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0) return {};
  // One character more than the length makes room for the terminator that LB_GETTEXT writes; the
  // resize below removes it again.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT got = SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got > 0 && got <= length ? static_cast<std::size_t>(got) : 0);
  return text;
}

// The names of the directories in `directory`.
std::vector<std::string> Subdirectories(const std::string& directory) {
  std::vector<std::string> names;
  const std::string pattern = directory + "\\*.*";
  FindEntry entry;
  for (int r = FindEntryFirst(pattern.c_str(), 0, entry); r == 0; r = FindEntryNext(entry))
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) names.emplace_back(entry.name);
  // The search is ended on every path, also when the first call found nothing.
  FindEntryEnd(entry);
  return names;
}

void MovePathField(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  if (!field) return;
  RECT r;
  GetWindowRect(field, &r);
  // The window's rectangle comes in screen coordinates, but MoveWindow wants those of the parent's
  // client area.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  // The left edge moves in by one pixel and the right one stays: 10 to 110 becomes 11 to 110, a
  // width of 99.
  MoveWindow(field, r.left + 1, r.top, (r.right - r.left) - 1, r.bottom - r.top, TRUE);
}

}  // namespace

int ChangeDirectory(const char* path) {
  const std::string target = DirectoryChangeTarget(path, CurrentDirectory(), LookUpEntry);
  if (_chdir(target.c_str()) != 0) return -1;
  // Each drive keeps its own current directory, to which choosing the drive again returns: the
  // system finds it in the variable "=X:", which not every run-time library sets.
  const std::string now = CurrentDirectory();
  // A network share has no drive letter and so no such variable. In D:\Apps the variable "=D:" is
  // set to D:\Apps.
  if (now.size() >= 2 && now[1] == ':') {
    const char name[] = {'=', AsciiUpper(now[0]), ':', 0};
    SetEnvironmentVariableA(name, now.c_str());
  }
  return 0;
}

void FillFolderList(HWND dialog, int listId, const char* defaultDirectory, std::uint16_t flags) {
  HWND list = GetDlgItem(dialog, listId);
  if (!list) return;
  char current[kPathBuffer] = {};
  std::snprintf(current, sizeof current, "%s", CurrentDirectory().c_str());
  LongPath(current);
  SetDlgItemTextA(dialog, listId - 1, PathFieldText(current, defaultDirectory, flags).c_str());

  std::string directory = current;
  // Only a root ends in a backslash here; without it the search pattern becomes "C:\*.*" and not
  // "C:\\*.*".
  if (!directory.empty() && directory.back() == '\\') directory.pop_back();
  // Redrawing is off while the list is rebuilt, so the rows do not flicker in one by one; it must
  // be switched on again before the list is invalidated.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  if (HWND auxiliary = GetDlgItem(dialog, listId + 2)) SendMessageA(auxiliary, LB_RESETCONTENT, 0, 0);
  const std::vector<FolderItem> items =
      FolderListItems(directory, Subdirectories(directory), AnsiLetterCase(), AnsiNameBefore);
  int pathItems = 0;
  for (const FolderItem& item : items) {
    const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
    if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(item.data()));
    // The items that are not subfolders are counted, because their number gives the row to select
    // and the row to scroll to.
    if (item.type != kSubfolderItem) ++pathItems;
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  int low = 0, high = 0;
  // Only a list that scrolls is moved. With four path items the top row becomes 2 and the selected
  // one 3, so the parent stays in sight above the current folder.
  if (GetScrollRange(list, SB_VERT, &low, &high) && (low != 0 || high != 0))
    SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(pathItems - 2, 0)), 0);
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(pathItems - 1), 0);
}

// Can run again for the same window: the entry found then keeps its place and only its text is
// expanded anew.
void InitBrowser(HWND dialog, const ds::Dialog& d, const ds::Control& record) {
  const int first = record.firstId;
  DialogLevel* level = LevelShowing(d);
  BrowserDefault* entry = FindDefault(level, dialog, record.firstId);
  // An existing entry shows that the path field was moved before; moving it on every call would
  // shrink it by a pixel each time.
  const bool placed = entry != nullptr;
  BrowserDefault unheld;  // only when the page is no level's (never while a set is shown)
  if (!entry && level) {
    // Entries of windows gone since belong to pages shown before on this level.
    std::erase_if(level->browsers, [dialog](const BrowserDefault& b) { return b.window != dialog; });
    level->browsers.push_back({dialog, record.firstId, {}});
    entry = &level->browsers.back();
  }
  if (!entry) entry = &unheld;
  Expand(entry->text, TextOfLanguage(record).c_str(), sizeof entry->text);

  const BrowserStart start = SplitDefaultDirectory(entry->text);
  // Without a drive in the default, or with one that cannot be used, the browser starts on the
  // drive of the WIN variable's directory.
  if (!start.drive || !MakeDriveCurrent(start.drive)) {
    char windows[kPathBuffer] = {};
    GetVariable("WIN", windows);
    MakeDriveCurrent(windows[0]);
  }
  // The drive is already switched at this point, so the combo box selects the right one.
  FillDriveList(GetDlgItem(dialog, first + 2), GetDlgItem(dialog, first + 3));
  // Going to the root first means that an empty or failing start directory leaves the browser
  // there, not in the directory last current on the drive.
  ChangeDirectory("\\");
  const std::string directory = StartDirectory(start.rest, record.flags);
  if (!directory.empty()) ChangeDirectory(directory.c_str());
  FillFolderList(dialog, first + 1, entry->text, record.flags);
  if (!placed && entry != &unheld) MovePathField(dialog, first);
}

// Returns true for a double click on the current folder and for a completed change of drive;
// entering another folder, a failure or any other command gives false.
bool BrowserCommand(HWND dialog, const ds::Dialog& d, const ds::Control& record, int id, int code) {
  const int first = record.firstId;
  const BrowserDefault* entry = FindDefault(LevelShowing(d), dialog, record.firstId);
  const char* defaultDirectory = entry ? entry->text : "";
  if (id == first + 1 && code == LBN_DBLCLK) {
    HWND list = GetDlgItem(dialog, first + 1);
    const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (selected < 0) return false;
    // The item's type is in the high word of its data.
    const auto type = static_cast<std::uint16_t>(
        static_cast<DWORD>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0)) >> 16);
    if (type == kCurrentFolderItem) return true;
    std::vector<std::string> texts;
    // The rows from the top down to the selected one are collected, since FolderToEnter builds the
    // path from them and not from the selected name alone.
    for (int i = 0; i <= selected; ++i) texts.push_back(ListText(list, i));
    const std::optional<std::string> path = FolderToEnter(type, texts, static_cast<std::size_t>(selected));
    // A folder that cannot be entered (gone meanwhile, or a path too long) leaves the list as it is.
    if (path && ChangeDirectory(path->c_str()) == 0) FillFolderList(dialog, first + 1, defaultDirectory, record.flags);
    return false;
  }
  if (id == first + 2 && code == CBN_SELCHANGE) {
    HWND combo = GetDlgItem(dialog, first + 2);
    const LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    char text[kPathBuffer] = {};
    const LRESULT length = selected >= 0 ? SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0) : -1;
    // When the text is missing or too long the buffer stays empty, and the command goes on to the
    // fallback below.
    if (length > 0 && length < static_cast<LRESULT>(sizeof text))
      SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    // The old drive is noted before the switch, as it is the only way back if the new one fails.
    const char saved = CurrentDriveLetter();
    if (text[0] && MakeDriveCurrent(text[0])) {
      const std::string current = CurrentDirectory();
      // The switch counts only if the process really stands on the chosen drive; an unreadable
      // current directory fails here too.
      if (!current.empty() && AsciiUpper(current[0]) == AsciiUpper(text[0])) {
        // Entering the directory again through ChangeDirectory also records it in the drive's
        // "=X:" variable; if that fails, the root is tried.
        if (ChangeDirectory(current.c_str()) != 0) {
          const char root[] = {AsciiUpper(text[0]), ':', '\\', 0};
          ChangeDirectory(root);
        }
        FillFolderList(dialog, first + 1, defaultDirectory, record.flags);
        // After a change of drive the list is shown from its first row, overriding the scroll
        // position set by FillFolderList.
        SendDlgItemMessageA(dialog, first + 1, LB_SETTOPINDEX, 0, 0);
        return true;
      }
    }
    // The drive cannot be used (a floppy drive without a disk): back to the one that was current.
    if (saved) {
      MakeDriveCurrent(saved);
      const char item[] = {AsciiLower(saved), ':', 0};
      // CB_SELECTSTRING looks for an item that begins with this text, ignoring case, and -1 makes
      // it search from the top.
      SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item));
    }
    return false;
  }
  return false;
}

}  // namespace vask::engine
