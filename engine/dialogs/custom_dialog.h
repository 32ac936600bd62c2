// Custom dialog sets: showing a dialog of the loaded set (modal, or modeless in the wizard frame),
// the navigation through the set, and CustomDlg, the dialog procedure of every page.
#pragma once

#include <windows.h>

#include <cstdint>

namespace vask::engine {

// Results of ShowSetDialog besides a button's control index (0 to 127).
inline constexpr int kResultCancel = 0x400;
inline constexpr int kResultFinish = 0x800;
inline constexpr int kResultNoBlock = -2;   // the template's block could not be allocated
inline constexpr int kResultNoDialog = -1;  // the dialog could not be read or created

// The button that ended a dialog, when the result is a control index.
struct EndingButton {
  std::uint8_t action = 0xFF;  // its ButtonAction
  int target = 0;
};

// Shows dialog `n` of the loaded set at the current nesting level and returns its result; for a
// control index, `button` (when given) gets that button's action and target. Why a dialog could
// not be shown is kept in DialogSetState::failure.
int ShowSetDialog(int n, EndingButton* button = nullptr);

// Shows the loaded set from its dialog 0 and follows its buttons. True to go on with the script,
// false when the set was cancelled or could not be shown (reported).
bool RunDialogSet();

// Frees the loaded set (shutdown).
void FreeDialogSet();

}  // namespace vask::engine

// Dialog procedure of every page of a custom dialog set.
extern "C" INT_PTR CALLBACK CustomDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
