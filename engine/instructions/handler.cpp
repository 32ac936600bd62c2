/*
 * Gives instructions without an implementation one common ending: an abandoned run whose error
 * text names the instruction.
 */
#include "instructions/handler.h"

#include "ui/errors.h"

namespace vask::engine {

StepResult NotBuilt(Step& step) {
  return Abandon(Problem::ReadFailed, "The instruction %s (opcode %u) is not supported by this engine build",
                 step.insn.decl().name, static_cast<unsigned>(step.insn.opcode()));
}

}  // namespace vask::engine
