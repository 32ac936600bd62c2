#include "lifecycle/run_loop.h"

#include "vask/format/host_params.h"

namespace vask::engine {

RunLoopResult RunLoop(RunLoopHost& host, std::uint32_t exitHandlerOffset, std::uint32_t abortHandlerOffset) {
  RunLoopResult out;
  StepResult result = StepResult::Continue;
  while (true) {
    while (host.cancelRequested() == 0 && host.ioError() == 0 && result == StepResult::Continue) result = host.RunScript();
    // The abort handler runs for a run already lost; a cancel seen in it does not change why.
    if (out.handlerMode != HandlerMode::Abort && result != StepResult::Ended && !out.cancelSeen)
      out.cancelSeen = host.cancelRequested() != 0 && host.ioError() == 0;
    // A cancel or error that stands before a call of RunScript (result still 0: one set before the
    // run, or during an instruction that moved the program counter itself) ends the run at once,
    // without a handler; the outcome then reports it.
    if (result == StepResult::Continue) break;
    host.DestroyWizardFrame();
    if (out.handlerMode != HandlerMode::None) break;
    if (result == StepResult::Ended && exitHandlerOffset != 0) {
      out.handlerMode = HandlerMode::Exit;
      if (!host.EnterHandler(exitHandlerOffset)) {
        result = StepResult::Abandoned;
        break;
      }
      result = StepResult::Continue;
    } else if (result == StepResult::Abandoned && abortHandlerOffset != 0) {
      out.handlerMode = HandlerMode::Abort;
      host.ClearCancelAndError();
      if (!host.EnterHandler(abortHandlerOffset)) {
        result = StepResult::Abandoned;
        break;
      }
      result = StepResult::Continue;
    } else {
      break;
    }
  }
  if (result != StepResult::Ended || out.handlerMode == HandlerMode::Abort) result = StepResult::Abandoned;
  out.result = result;
  return out;
}

Outcome ComputeOutcome(StepResult result, std::uint32_t cancelRequested, std::uint8_t ioError) {
  Outcome o;
  if (ioError != 0)
    o.report = ioError == vask::format::kIoWriteFailed ? OutcomeReport::WriteFailure : OutcomeReport::ReadFailure;
  else
    o.success = cancelRequested == 0 && result == StepResult::Ended;
  return o;
}

std::uint32_t RunOutcomeFor(const Outcome& outcome, bool userLeft, bool cancelSeen) {
  if (outcome.success) return vask::format::kOutcomeSuccess;
  if (userLeft || cancelSeen) return vask::format::kOutcomeCancelled;
  return vask::format::kOutcomeFailed;
}

}  // namespace vask::engine
