// The engine's entry: start-up, the run loop with the script's exit and abort handlers, the
// outcome, shutdown.
#include <windows.h>

#include "lifecycle/archive_reader.h"
#include "lifecycle/engine_state.h"
#include "lifecycle/lifecycle.h"
#include "lifecycle/run_loop.h"
#include "script/engine_script.h"
#include "ui/message_box.h"

namespace vask::engine {
namespace {

class EngineRunLoop : public RunLoopHost {
 public:
  int RunScript() override { return vask::engine::RunScript(); }
  std::uint32_t cancelRequested() const override { return g_engine.params->cancelRequested; }
  std::uint8_t ioError() const override { return g_engine.params->ioError; }
  void ClearCancelAndError() override {
    g_engine.params->cancelRequested = 0;
    g_engine.params->ioError = 0;
  }
  bool EnterHandler(std::uint32_t offset) override {
    // The host hands the offsets over from the installer file: they must point into the image.
    if (offset >= g_engine.scriptLength + 1) {
      ReportMalformedScript(nullptr, WalkFault::OutsideImage);
      return false;
    }
    g_engine.pc = g_engine.script + offset;
    return true;
  }
  void DestroyWizardFrame() override {}  // wizard frame: not built
};

}  // namespace
}  // namespace vask::engine

extern "C" int WINAPI VaskMain(vask::format::HostParams* params, const char* commandLine, DWORD* outAction,
                               char* /*restartProgram*/, char* /*restartArguments*/) {
  using namespace vask::engine;
  const HINSTANCE self = g_engine.engineInstance;
  g_engine = EngineState{};
  g_engine.engineInstance = self;

  const StartUpResult start = StartUp(params, commandLine, outAction);
  if (start == StartUpResult::ReturnNow) {
    FreeEngineBuffers();
    return 0;
  }
  RunLoopResult run;
  run.result = -2;
  if (start == StartUpResult::Run) {
    EngineRunLoop loop;
    run = RunLoop(loop, params->exitHandlerOffset, params->abortHandlerOffset);
  }
  const Outcome outcome = ComputeOutcome(run.result, params->cancelRequested, params->ioError);
  if (outcome.report == OutcomeReport::WriteFailure)
    ReportError(MessagesLoaded() ? Message(2) : "Internal Error");
  else if (outcome.report == OutcomeReport::ReadFailure)
    ReportInternalError();
  return ShutDown(outcome.code, RunOutcomeFor(outcome, g_engine.userLeft, run.cancelSeen));
}
