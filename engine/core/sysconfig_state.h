// What the system-configuration instructions keep for the run.
#pragma once

#include <windows.h>

#include <ddeml.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vask::engine {

// One running text-file line loop (f33), kept by the offset of its Call Function instruction:
// nothing of it is taken back from the script's text.
struct LineLoop {
  std::uint32_t instruction = 0;
  void* input = nullptr;  // HANDLE of the file read
  void* work = nullptr;   // HANDLE of the rewritten copy, or null (not rewriting)
  std::string path, workPath, variable;
  bool backup = false;
  bool pieceEndsLine = true;  // the last line given ended there: its rewrite ends in CR LF
};

struct SysconfigState {
  // Set by the INI and registry edits; the end of the run then tells the other programs that
  // settings changed. Never cleared during the run.
  bool settingsChanged = false;
  // The /M= answer file could not be read: reported once, and the run abandoned.
  bool answerFileFailed = false;
  // The Program Manager conversation, from Open Program Manager to Close; null: none.
  HCONV progmanConversation = nullptr;
  // The line loops running now; closed (work files deleted) at shutdown.
  std::vector<LineLoop> lineLoops;
};

}  // namespace vask::engine
