// The controls of a custom dialog page: filled from their texts and variables when the page opens
// (InitControls), read back into the variables on every command (ReadControls), and the size
// displays of a component page (UpdateSizeDisplay). The value rules are ui/control_values.h and
// ui/size_expression.h.
#pragma once

#include <windows.h>

#include <string>

namespace vask::format::dialog_set {
struct Control;
struct Dialog;
}  // namespace vask::format::dialog_set

namespace vask::engine {

// What a command's reading found for the checks before the page is left.
struct PageFindings {
  bool hasDestination = false;  // the first value of a control marked as the destination
  std::string destination;      // normalised
  bool hasExisting = false;     // the first value of a control marked as asked about when it exists
  std::string existing;
  int incompleteId = -1;  // the first control left incomplete (too short, or an empty group list)
};

// `level` is the page's nesting level; its controls are the level's dialog.
void InitControls(HWND dialog, const vask::format::dialog_set::Dialog& d);
PageFindings ReadControls(HWND dialog, const vask::format::dialog_set::Dialog& d, int id, int code);
void UpdateSizeDisplay(HWND dialog, const vask::format::dialog_set::Control& control);

}  // namespace vask::engine
