// The busy dialog (template 103, SearchDlg): a caption-less panel with one line of text that stays
// on the screen while a long operation runs inside it, so that the installation does not look
// hung. Its callers fill busyText, busyOperation, searchName and searchOptions (UiState) and call
// RunWithBusyDialog; the operation's answer is busyResult.
#pragma once

#include <windows.h>

#include "ui/busy_rules.h"

namespace vask::engine {

// The operations search files and register components, above this folder: the folder that owns
// them installs the one runner that carries out the operation it is given (reading the search
// fields and writing busyResult).
using BusyOperationRunner = void (*)(BusyOperation operation);
void SetBusyOperationRunner(BusyOperationRunner runner);

// The one entry point of the operations: busyResult emptied, then the runner with busyOperation
// (no runner: nothing is found).
void RunBusyOperation();

// Runs the operation, inside the busy dialog owned by `owner` when BusyDialogWanted says so, else
// directly; also directly when the dialog cannot be shown (no desktop, a missing template), so
// that a search or a registration is never dropped. The dialog's result: 1.
int RunWithBusyDialog(HWND owner);

}  // namespace vask::engine

extern "C" INT_PTR CALLBACK SearchDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
