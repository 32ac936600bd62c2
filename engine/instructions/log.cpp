// The installation log.
#include "instructions/log.h"

#include <windows.h>

#include <cstring>

#include "core/engine.h"
#include "files/file_io.h"
#include "log/install_log.h"
#include "variables/variables.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Add Log Text (28)
// Fields:  none
// Strings: text
// Does:    writes the expanded text to the installation log as it stands, without a line end
//          (line ends, when wanted, are part of the text). Nothing in a test run, while no log is
//          open or while logging is paused.
template <>
StepResult Execute<Op::AddLogText>(Step& step) {
  if (g_engine.host.runMode == RunMode::Test || !LogWritable()) return StepResult::Continue;
  char text[vask::format::layout::add_log_text::kTextLimit];
  Expand(text, step.insn.String("text"), sizeof text);
  if (text[0] != 0) FileWrite(static_cast<HANDLE>(OpenLogHandle()), text, static_cast<DWORD>(std::strlen(text)));
  return StepResult::Continue;
}

// Instruction: Log Control (30)
// Fields:  mode: resume, pause, any other: new-log
// Strings: path
// Does:    resumes or pauses logging, or delivers the open log and starts a new one (not paused)
//          whose final file is the expanded path. In every run mode, a test run included.
template <>
StepResult Execute<Op::LogControl>(Step& step) {
  namespace lc = vask::format::layout::log_control;
  const auto mode = static_cast<std::uint8_t>(step.insn.get(lc::kMode));
  if (mode == lc::kResume || mode == lc::kPause) {
    PauseInstallLog(mode == lc::kPause);
    return StepResult::Continue;
  }
  char path[lc::kPathLimit];
  Expand(path, step.insn.String("path"), sizeof path);
  StartNewInstallLog(path);
  return StepResult::Continue;
}

}  // namespace vask::engine
