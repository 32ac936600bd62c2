// Editing INI files.
#include "instructions/ini.h"

#include "core/engine.h"
#include "core/errors.h"
#include "sysconfig/ini_edit.h"
#include "variables/variables.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Edit INI (5)
// Fields:  none
// Strings: file, section, entries
// Does:    writes or deletes the key=value lines of entries in the section of the file (in %WIN% unless the name
//          starts with %); empty entries delete the section. Logs each entry with its previous value. Nothing in
//          a test run; INSTALL_RESULT is "E" when something could not be written, and the run goes on.
template <>
StepResult Execute<Op::EditIni>(Step& step) {
  if (g_engine.host.runMode == RunMode::Test) return StepResult::Continue;
  SetVariable("INSTALL_RESULT", "");
  g_engine.sysconfig.settingsChanged = true;
  WorkBuffer::Lease work = g_engine.work.Acquire("Edit INI");
  if (!work)
    return Abandon(Problem::Internal, "The work buffer is in use by %s",
                   g_engine.work.holder() ? g_engine.work.holder() : "nobody (it is missing)");
  if (!EditIni(step.insn, work.data(), work.size())) SetVariable("INSTALL_RESULT", "E");
  return StepResult::Continue;
}

}  // namespace vask::engine
