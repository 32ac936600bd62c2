#include "instructions/handler.h"

#include <cstdio>

#include "core/errors.h"

namespace vask::engine {

StepResult NotBuilt(Step& step) {
  // The user sees why the run stops: a read failure here would send whoever reads the box looking
  // for a damaged installer when the engine is simply older than the script.
  char text[256];
  std::snprintf(text, sizeof text, "The instruction %s (opcode %u) is not supported by this engine build",
                step.insn.decl().name, static_cast<unsigned>(step.insn.opcode()));
  ReportFailureText(text, "%s", text);
  return StepResult::Abandoned;
}

}  // namespace vask::engine
