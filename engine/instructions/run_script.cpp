// The interpreter bound to the engine (script/engine_script.h): the handler table, what is cleared
// before each instruction, and the screen refresh of the per-instruction tail.
#include "core/engine.h"
#include "install/install_file.h"
#include "instructions/dispatch.h"
#include "script/engine_script.h"
#include "script/interpreter.h"
#include "ui/update_screen.h"

namespace vask::engine {
StepResult RunScript() {
  InterpreterHooks hooks;
  hooks.cancelRequested = &g_engine.host.params->cancelRequested;
  hooks.ioError = &g_engine.host.params->ioError;
  hooks.handlers = kHandlers.data();
  hooks.beforeInstruction = ClearInstructionMarks;  // a file in use was answered for one instruction
  hooks.tail = RefreshBetweenInstructions;
  hooks.reportMalformed = ReportMalformedScript;
  hooks.decoded = &g_engine.script.decoded;
  return RunScript(CurrentScript(), g_engine.script.pc, hooks);
}

}  // namespace vask::engine
