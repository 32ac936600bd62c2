// Answers the engine's dialogs from the answers file while VaskMain runs on this thread.
//
// A thread timer fires inside every modal loop the engine runs (DialogBox included). On each tick
// the driver takes the newest visible, enabled dialog of the thread (a modal dialog disables its
// owner, so that is the one waiting for the user), records it once in the transcript and applies
// the next answer group if its selector fits. A dialog that gets no answer is cancelled
// (WM_COMMAND IDCANCEL) after the idle time, so a test never waits for a user; from the third
// auto-answer in a row (no answered dialog between) it sends IDOK instead, which ends the cycle
// of a cancelled box and the engine's exit question. A WH_CBT hook keeps
// the creation order of the thread's windows, and forgets a window when it is destroyed, so that a
// dialog shown again is recorded again.
#pragma once

#include <windows.h>

#include <vector>

#include "answers.h"
#include "transcript.h"

namespace vask::testhost {

struct DriverConfig {
  std::vector<AnswerGroup> answers;
  DWORD idleCancelMs = 3000;
  // Nothing is done to a dialog until it has been on the screen this long (recording it is not
  // held back): a person, or a screen capture, can see it before it is answered.
  DWORD answerDelayMs = 0;
  DWORD tickMs = 50;
  Transcript* transcript = nullptr;
};

// Installs the hook and the timer on the calling thread.
bool StartDialogDriver(const DriverConfig& config);
void StopDialogDriver();
// Answer groups not used by the end of the run.
std::size_t UnusedAnswerGroups();

}  // namespace vask::testhost
