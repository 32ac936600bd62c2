// The transcript: one JSON object per line, written as things happen and flushed at once, so that
// a run that is killed still leaves what it saw.
#pragma once

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

namespace vask::testhost {

class Transcript {
 public:
  Transcript();
  ~Transcript();
  bool Open(const std::string& path);  // empty path: write nothing
  void WriteLine(const std::string& json);  // safe from any thread

 private:
  CRITICAL_SECTION lock_;
  std::FILE* file_ = nullptr;
};

// {"template": N|null, "title": ..., "rect": [...], "client": [...], "controls": [...]}; a wizard
// page adds "inFrame": true, "frameRect" (the frame's window) and, from a test build of the
// engine, "wizard": its wizard state.
std::string DescribeDialog(HWND dialog, std::optional<int> templateId);
// The "controls" array of DescribeDialog: the direct children in z-order.
std::string DescribeControls(HWND dialog);

// {"event": NAME, "template": N|null, "title": ...} plus `extra` (",\"key\": value" pairs).
std::string DescribeEvent(const char* name, HWND dialog, std::optional<int> templateId,
                          const std::string& extra = {});

std::string WindowTextOf(HWND window);
// A page shown in the engine's wizard frame (a child dialog of class "NPVQWizard"'s window): the
// frame; else null.
HWND WizardFrameOf(HWND dialog);
// The title a dialog shows: a wizard page's is its frame's.
std::string DialogTitleOf(HWND dialog);

}  // namespace vask::testhost
