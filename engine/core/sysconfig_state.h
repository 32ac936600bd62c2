// What the system-configuration instructions keep for the run.
#pragma once

#include <windows.h>

#include <ddeml.h>

namespace vask::engine {

struct SysconfigState {
  // Set by the INI and registry edits; the end of the run then tells the other programs that
  // settings changed. Never cleared during the run.
  bool settingsChanged = false;
  // The /M= answer file could not be read: reported once, and the run abandoned.
  bool answerFileFailed = false;
  // The Program Manager conversation, from Open Program Manager to Close; null: none.
  HCONV progmanConversation = nullptr;
};

}  // namespace vask::engine
