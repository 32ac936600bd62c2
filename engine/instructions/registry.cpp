// Editing the registry.
#include "instructions/registry.h"

#include "core/engine.h"
#include "core/errors.h"
#include "sysconfig/registry_edit.h"

namespace vask::engine {

using vask::format::Op;

// Instruction: Edit Registry (10)
// Fields:  root (index, delete), valueType
// Strings: key, data, valueName
// Does:    writes the value of the given type under root\\key, or deletes the key tree; logs the previous value.
//          Nothing in a test run. A value that cannot be written reports message 44 and abandons the run.
template <>
StepResult Execute<Op::EditRegistry>(Step& step) {
  if (g_engine.host.runMode == RunMode::Test) return StepResult::Continue;
  WorkBuffer::Lease work = g_engine.work.Acquire("Edit Registry");
  if (!work)
    return Abandon(Problem::Internal, "The work buffer is in use by %s",
                   g_engine.work.holder() ? g_engine.work.holder() : "nobody (it is missing)");
  return EditRegistry(step.insn, work.data(), work.size()) ? StepResult::Continue : StepResult::Abandoned;
}

}  // namespace vask::engine
