// The engine's own message box (dialog 114): every question and error of the engine goes through it.
#pragma once

#include <windows.h>

namespace vask::engine {

// The style of error reports, and of the messages the system checks show: OK only.
inline constexpr unsigned char kErrorStyle = 0x02;

// Shows `text` modally; `style` is a MessageStyle byte (ui/dialog_layout.h). Returns 1 (first
// button), 3 (second button) or 2 (Cancel, Escape, close box). A Cancel on a box without 0x40 or
// 0x80 asks whether the user wants to leave; "no" brings the box back. Silent runs answer 1 at once.
// A null owner means the engine's current top window.
int ShowMessageBox(HWND owner, const char* text, const char* title, unsigned char style);

// Asks whether the user wants to leave the installation; true means leave.
bool ConfirmExit(HWND owner);

// Dialog procedure of template 114; lParam of WM_INITDIALOG is the box's request (message_box.cpp).
extern "C" INT_PTR CALLBACK MessageBoxDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vask::engine
