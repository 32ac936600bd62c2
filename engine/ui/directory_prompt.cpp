// The /M prompt of a predefined directory (variables/predefined.h), through the path dialog.
#include <windows.h>

#include <cstring>
#include <string>

#include "core/engine.h"
#include "core/messages.h"
#include "files/make_directories.h"
#include "ui/path_dialog.h"
#include "variables/predefined.h"
#include "variables/predefined_rules.h"

namespace vask::engine {
namespace {

using vask::format::MessageId;

void CopyText(char* out, std::size_t size, const std::string& text) {
  const std::size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace

bool AskDirectory(const PredefinedDirectory& d) {
  UiState& ui = g_engine.ui;
  CopyText(ui.pathDialogTitle, sizeof ui.pathDialogTitle, Message(MessageId::ConfirmTitle));
  CopyText(ui.pathDialogLabel, sizeof ui.pathDialogLabel,
           PathPromptLabel(Message(MessageId::ConfirmBefore), d.label, Message(MessageId::ConfirmAfter)));
  ui.pathDialogPrompt[0] = 0;
  CopyText(ui.pathDialogText, sizeof ui.pathDialogText, g_engine.variables.values[d.slot]);
  if (ShowPathDialog() != IDOK) return false;
  SetVariableByIndex(g_engine.variables, d.slot, ui.pathDialogText);
  MakeDirectories(ui.pathDialogText);
  return true;
}

}  // namespace vask::engine
