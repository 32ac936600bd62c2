// The directory browser of custom dialogs: a path field, an owner-drawn folder list (the root,
// the folders down to the current one, its subfolders), a drive list and a hidden helper list,
// four consecutive controls of the template. It browses by changing the process's current drive
// and directory, which stay changed after the dialog.
#pragma once

#include <windows.h>

#include <cstdint>

namespace vask::format::dialog_set {
struct Control;
struct Dialog;
}  // namespace vask::format::dialog_set

namespace vask::engine {

// Called by InitControls for a browser record of page `d` shown in `dialog`: expands the default
// directory, makes its drive (or WIN's) current, fills the drive list, goes to the start
// directory and fills the folder list. The path field is moved one pixel right and made one pixel
// narrower the first time the page window fills its controls.
void InitBrowser(HWND dialog, const vask::format::dialog_set::Dialog& d, const vask::format::dialog_set::Control& record);

// Called by ReadControls for every browser record: a double-click in the folder list enters the
// folder, a new choice of drive goes to that drive's current directory. True when ReadControls
// must stop at once (a double-click on the current folder, a drive changed).
bool BrowserCommand(HWND dialog, const vask::format::dialog_set::Dialog& d, const vask::format::dialog_set::Control& record,
                    int id, int code);

// Fills folder list `listId` from the current directory and sets the path field (listId - 1).
void FillFolderList(HWND dialog, int listId, const char* defaultDirectory, std::uint16_t flags);

// Makes `path` the process's current directory (and its drive the current drive); 0 on success.
int ChangeDirectory(const char* path);

}  // namespace vask::engine
