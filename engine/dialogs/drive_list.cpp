/*
 * Lists the machine's drives in a combo box and switches the process between them. FillDriveList
 * lets a helper list box enumerate the drives, then asks the system for the type and name of each
 * and adds the text with its item data. The current drive is state of the whole process, set by
 * MakeDriveCurrent and read by CurrentDriveLetter, so InitDriveList switches first and fills
 * afterwards; otherwise the old drive would be selected.
 */
#include "dialogs/drive_list.h"

#include <direct.h>

#include <cstdio>
#include <string>

#include "core/ascii_text.h"
#include "dialogs/ansi_case.h"
#include "dialogs/folder_list_rules.h"
#include "files/system_library.h"
#include "vask/format/dialog_set.h"

namespace vask::engine {
namespace {

bool IsLetter(char c) { return AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'Z'; }

// Only fixed, RAM and network drives are asked for a name. Other types, such as floppy and CD
// drives, get an empty one without their medium being read.
std::string NameOfDrive(char upper, unsigned type) {
  if (type == DRIVE_FIXED || type == DRIVE_RAMDISK) {
    char root[] = {upper, ':', '\\', 0};
    char label[33] = {};  // at most 32 characters
    if (!GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0)) return {};
    return label;
  }
  if (type == DRIVE_REMOTE) {
    char local[3] = {upper, ':', 0};
    char remote[128] = {};
    // MPR is loaded for the call, as everywhere in the engine: most runs never see a network drive.
    if (HMODULE mpr = LoadSystemLibrary("MPR.DLL")) {
      using GetConnectionFn = DWORD(WINAPI*)(LPCSTR, LPSTR, LPDWORD);
      if (auto get = reinterpret_cast<GetConnectionFn>(reinterpret_cast<void*>(GetProcAddress(mpr, "WNetGetConnectionA")))) {
        DWORD size = sizeof remote;
        // After a failed call the buffer is emptied, so the drive is listed without a network
        // name.
        if (get(local, remote, &size) != NO_ERROR) remote[0] = 0;
        remote[sizeof remote - 1] = 0;
      }
      FreeLibrary(mpr);
    }
    return remote;
  }
  return {};
}

}  // namespace

bool MakeDriveCurrent(char letter) {
  if (!IsLetter(letter)) return false;
  // The run-time library counts drives from 1 for A, while the item data in FillDriveList counts
  // from 0.
  const int number = AsciiUpper(letter) - 'A' + 1;
  if (_chdrive(number) == 0) return true;
  // The run-time library goes back to the directory last current on the drive: when that one has
  // gone meanwhile, the drive is still there and its root is the place to be.
  const char root[] = {AsciiUpper(letter), ':', '\\', 0};
  return _chdir(root) == 0;
}

char CurrentDriveLetter() {
  char current[MAX_PATH] = {};
  const DWORD n = GetCurrentDirectoryA(sizeof current, current);
  // A result as long as the buffer or longer means the path did not fit; it counts as no drive,
  // like a share.
  if (n < 2 || n >= sizeof current || current[1] != ':' || !IsLetter(current[0])) return 0;
  return AsciiUpper(current[0]);
}

void FillDriveList(HWND combo, HWND auxiliary) {
  if (!combo) return;
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  // The combo box is already empty here, so a missing helper list leaves no stale drives behind.
  if (!auxiliary) return;
  SendMessageA(auxiliary, LB_RESETCONTENT, 0, 0);
  // DDL_EXCLUSIVE keeps ordinary files out, leaving only the drive entries.
  SendMessageA(auxiliary, LB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*"));
  const char current = CurrentDriveLetter();
  const LetterCase letters = AnsiLetterCase();
  const LRESULT count = SendMessageA(auxiliary, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char entry[64] = {};  // "[-x-]"
    const LRESULT length = SendMessageA(auxiliary, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // The letter is at index 2, so shorter entries are skipped, as are those that would overflow
    // the buffer with their terminator.
    if (length < 3 || length >= static_cast<LRESULT>(sizeof entry)) continue;
    SendMessageA(auxiliary, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
    const char upper = AsciiUpper(entry[2]);
    if (!IsLetter(upper)) continue;
    const char root[] = {upper, ':', '\\', 0};
    const unsigned type = GetDriveTypeA(root);
    // This drops the two lowest types, unknown and without a root directory.
    if (type < DRIVE_REMOVABLE) continue;
    const std::string text = DriveItemText(upper, type, NameOfDrive(upper, type), letters);
    const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at < 0) continue;
    const auto number = static_cast<DWORD>(upper - 'A');
    // A fixed drive C has type 3 and number 2, which gives 0x30002.
    SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>((type << 16) | number));
    if (upper == current) SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
}

void InitDriveList(HWND dialog, const vask::format::dialog_set::Control& record, std::string_view value) {
  // A failed switch is passed over: the list then selects whichever drive is still current.
  if (!value.empty() && IsLetter(value[0])) MakeDriveCurrent(value[0]);
  FillDriveList(GetDlgItem(dialog, record.firstId), GetDlgItem(dialog, record.firstId + 1));
}

}  // namespace vask::engine
