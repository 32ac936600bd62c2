// Tells which of a module's dialog resources a live dialog was made from.
//
// DialogBoxParam leaves no trace of the template in the window, so the dialog is compared with
// every RT_DIALOG resource of the module that created it (the window's instance): the set of
// control ids of its direct children must equal the template's; when several templates qualify,
// the one whose size (converted with MapDialogRect) is nearest to the dialog's client area wins.
// Dialogs made from in-memory templates, or that add controls at run time, match none.
#pragma once

#include <windows.h>

#include <optional>

namespace vask::testhost {

std::optional<int> MatchDialogTemplate(HWND dialog);

}  // namespace vask::testhost
