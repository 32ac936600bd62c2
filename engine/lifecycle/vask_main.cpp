// The engine's entry: start-up, the run loop with the script's exit and abort handlers, the
// outcome, shutdown.
#include <windows.h>

#include "archive/archive_reader.h"
#include "core/engine.h"
#include "core/errors.h"
#include "lifecycle/lifecycle.h"
#include "lifecycle/run_loop.h"
#include "script/engine_script.h"
#include "ui/wizard_frame.h"

namespace vask::engine {
namespace {

// Ties the run loop to g_engine. The two flags live in the host's parameter block and are read
// afresh at each call, so a change made there between steps is seen.
class EngineRunLoop : public RunLoopHost {
 public:
  // The qualified name reaches the free function; a bare RunScript() would call this member again
  // without end.
  StepResult RunScript() override { return vask::engine::RunScript(); }
  std::uint32_t cancelRequested() const override { return g_engine.host.params->cancelRequested; }
  std::uint8_t ioError() const override { return g_engine.host.params->ioError; }
  void ClearCancelAndError() override {
    g_engine.host.params->cancelRequested = 0;
    g_engine.host.params->ioError = 0;
  }
  bool EnterHandler(std::uint32_t offset) override {
    // The host hands the offsets over from the installer file: they must point into the image.
    if (offset >= g_engine.script.length + 1) {
      ReportMalformedScript(nullptr, WalkFault::OutsideImage);
      return false;
    }
    g_engine.script.pc = g_engine.script.image + offset;
    return true;
  }
  void DestroyWizardFrame() override { vask::engine::DestroyWizardFrame(false); }
};

}  // namespace
}  // namespace vask::engine

extern "C" int WINAPI VaskMain(vask::format::HostParams* params, const char* commandLine, DWORD* outAction,
                               char* restartProgram, char* restartArguments) {
  using namespace vask::engine;
  const HINSTANCE self = g_engine.host.engineInstance;
  g_engine = Engine{};
  g_engine.host.engineInstance = self;
  g_engine.completion.outAction = outAction;
  g_engine.completion.restartProgram = restartProgram;
  g_engine.completion.restartArguments = restartArguments;

  const StartUpResult start = StartUp(params, commandLine, outAction);
  if (start == StartUpResult::ReturnNow) {
    FreeEngineBuffers();
    return 0;
  }
  RunLoopResult run;
  run.result = start == StartUpResult::Finished ? StepResult::Ended : StepResult::Abandoned;
  if (start == StartUpResult::Run) {
    EngineRunLoop loop;
    run = RunLoop(loop, params->exitHandlerOffset, params->abortHandlerOffset);
  }
  const Outcome outcome = ComputeOutcome(run.result, params->cancelRequested, params->ioError);
  if (outcome.report == OutcomeReport::WriteFailure)
    ReportFailure(Problem::WriteFailed);
  else if (outcome.report == OutcomeReport::ReadFailure)
    ReportFailure(Problem::ReadFailed);
  return ShutDown(outcome.success, RunOutcomeFor(outcome, g_engine.host.userLeft, run.cancelSeen && !g_engine.host.stoppedByFailure));
}
