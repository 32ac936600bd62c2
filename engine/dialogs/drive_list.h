// The drive list of custom dialogs (a combo box of their own, or the bottom of a directory
// browser): owner-drawn items of the machine's drives, each with its type, letter and label or
// network name, and the process's current drive, which the user's choice changes.
#pragma once

#include <windows.h>

#include <string_view>

namespace vask::format::dialog_set {
struct Control;
}  // namespace vask::format::dialog_set

namespace vask::engine {

// Makes drive `letter` (either case) the current drive, in the directory last current on it; when
// that directory is gone, in its root. False when the drive cannot be made current (no such
// drive, a floppy drive without a disk).
bool MakeDriveCurrent(char letter);
// The current drive's letter in upper case; 0 when the current directory has none (a share).
char CurrentDriveLetter();

// Fills `combo` (nothing when it is missing) with the drives that `auxiliary` enumerates, in its
// order, selecting the current drive. Item data: drive type << 16 | drive number (0 = A).
void FillDriveList(HWND combo, HWND auxiliary);

// A drive-list control: the drive its variable's value begins with becomes current, then the list
// is filled.
void InitDriveList(HWND dialog, const vask::format::dialog_set::Control& record, std::string_view value);

}  // namespace vask::engine
