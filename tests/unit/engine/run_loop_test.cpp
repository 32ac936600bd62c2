/*
 * Drives RunLoop with a host that replays a fixed list of script results, then checks which
 * handler offset was entered, how the run ended and whether a cancel was remembered. RunLoop sees
 * the host only through the RunLoopHost interface: it asks for a step, reads the cancel and error
 * values that step left, and may clear them. The last test covers the two functions that turn a
 * result, a cancel and an error into an outcome and a number.
 */
#include "lifecycle/run_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace vask::engine {
namespace {

constexpr StepResult C = StepResult::Continue;
constexpr StepResult E = StepResult::Ended;
constexpr StepResult A = StepResult::Abandoned;

// Plays back RunScript results; each entry may also set cancelRequested or ioError.
struct Played {
  StepResult result;
  std::uint32_t cancel = 0;
  std::uint8_t io = 0;
};

class ScriptedHost : public RunLoopHost {
 public:
  explicit ScriptedHost(std::deque<Played> steps) : steps_(std::move(steps)) {}
  StepResult RunScript() override {
    // A used-up list answers Ended without touching calls, cancel_ or io_, so a loop that asks for
    // more steps than a row lists still stops.
    if (steps_.empty()) return E;
    Played s = steps_.front();
    steps_.pop_front();
    // Each step replaces both values, zeros included, so a cancel stands only until the next step
    // or ClearCancelAndError.
    cancel_ = s.cancel;
    io_ = s.io;
    ++calls;
    return s.result;
  }
  std::uint32_t cancelRequested() const override { return cancel_; }
  std::uint8_t ioError() const override { return io_; }
  void ClearCancelAndError() override {
    cancel_ = 0;
    io_ = 0;
  }
  bool EnterHandler(std::uint32_t offset) override {
    // Recorded before the offset is judged, so a refused one still shows up: 5000 is not below
    // 1000, yet the row expects entered to be {5000}.
    entered.push_back(offset);
    return offset < 1000;
  }
  void DestroyWizardFrame() override { ++framesDestroyed; }

  int calls = 0;
  int framesDestroyed = 0;
  std::vector<std::uint32_t> entered;

 private:
  std::deque<Played> steps_;
  std::uint32_t cancel_ = 0;
  std::uint8_t io_ = 0;
};

TEST(RunLoop, Handlers) {
  struct Case {
    const char* what;
    std::deque<Played> steps;
    // 0 means that there is no such handler.
    std::uint32_t exitOffset, abortOffset;
    StepResult result;
    HandlerMode mode;
    std::vector<std::uint32_t> entered;
  };
  // At most one handler is entered per row. With {{E}, {A}} the first Ended enters offset 10, and
  // the Abandoned that follows inside it finishes the run without going on to 20, so the mode
  // stays Exit. Once the abort handler is entered the result is Abandoned, whatever the handler
  // itself returns.
  const Case cases[] = {
      {"ends without handlers", {{C}, {C}, {E}}, 0, 0, E, HandlerMode::None, {}},
      {"exit handler runs", {{E}, {E}}, 10, 20, E, HandlerMode::Exit, {10}},
      {"abandoned exit handler does not run the abort handler", {{E}, {A}}, 10, 20, A, HandlerMode::Exit, {10}},
      {"abort handler runs once", {{A}, {A}}, 10, 20, A, HandlerMode::Abort, {20}},
      {"abort handler that ends normally still abandons", {{A}, {E}}, 10, 20, A, HandlerMode::Abort, {20}},
      {"abandoned without abort handler", {{A}}, 10, 0, A, HandlerMode::None, {}},
      {"handler offset outside the image", {{E}}, 5000, 20, A, HandlerMode::Exit, {5000}},
      // RunScript returned 0 (it moved the program counter) and a cancel or error stands: no handler.
      {"cancel between calls enters no handler", {{C, 1, 0}}, 10, 20, A, HandlerMode::None, {}},
      {"read error between calls enters no handler", {{C, 0, 2}}, 10, 20, A, HandlerMode::None, {}},
      {"cancel between calls inside the exit handler", {{E}, {C, 1, 0}}, 10, 20, A, HandlerMode::Exit, {10}},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHost host(c.steps);
    const RunLoopResult r = RunLoop(host, c.exitOffset, c.abortOffset);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.handlerMode, c.mode);
    EXPECT_EQ(host.entered, c.entered);
  }
}

TEST(RunLoop, AbortHandlerClearsTheCancelButRemembersIt) {
  ScriptedHost host({{A, 1, 0}, {E}});
  const RunLoopResult r = RunLoop(host, 0, 20);
  EXPECT_EQ(r.result, A);
  // The cancel has to be noted before ClearCancelAndError runs, because the host's own value is 0
  // by the time RunLoop returns.
  EXPECT_TRUE(r.cancelSeen);
  EXPECT_EQ(host.cancelRequested(), 0u);
  // Cancel 1 and error 2 stand together here, and the run is not to be counted as cancelled.
  ScriptedHost failed({{A, 1, 2}});
  EXPECT_FALSE(RunLoop(failed, 0, 0).cancelSeen);
  // Without the abort handler nothing clears the fields: the outcome reports the error.
  ScriptedHost between({{C, 0, 2}});
  RunLoop(between, 0, 20);
  EXPECT_EQ(between.ioError(), 2);
  ScriptedHost cancelled({{C, 1, 0}});
  EXPECT_TRUE(RunLoop(cancelled, 0, 20).cancelSeen);
  // A cancel inside the exit handler counts; one inside the abort handler does not.
  ScriptedHost inExit({{E}, {A, 1, 0}});
  EXPECT_TRUE(RunLoop(inExit, 10, 20).cancelSeen);
  ScriptedHost inAbort({{A}, {A, 1, 0}});
  EXPECT_FALSE(RunLoop(inAbort, 10, 20).cancelSeen);
}

TEST(RunLoop, Outcome) {
  struct Case {
    StepResult result;
    std::uint32_t cancel;
    std::uint8_t io;
    bool success;
    OutcomeReport report;
  };
  // Success needs Ended with both values 0. The error alone decides the report, so {A, 1, 3} is a
  // read failure although a cancel stands too; 1 gives a write failure, 2 and 3 a read failure.
  const Case cases[] = {
      {E, 0, 0, true, OutcomeReport::None},         {A, 0, 0, false, OutcomeReport::None},
      {E, 1, 0, false, OutcomeReport::None},        {E, 0, 1, false, OutcomeReport::WriteFailure},
      {A, 0, 2, false, OutcomeReport::ReadFailure}, {A, 1, 3, false, OutcomeReport::ReadFailure},
  };
  for (const auto& c : cases) {
    const Outcome o = ComputeOutcome(c.result, c.cancel, c.io);
    EXPECT_EQ(o.success, c.success);
    EXPECT_EQ(o.report, c.report);
  }
  // Success gives 0 whatever the two flags say. Without success either flag is enough for 1, and 2
  // is left for when neither is set.
  EXPECT_EQ(RunOutcomeFor({true}, true, true), 0u);
  EXPECT_EQ(RunOutcomeFor({false}, true, false), 1u);
  EXPECT_EQ(RunOutcomeFor({false}, false, true), 1u);
  EXPECT_EQ(RunOutcomeFor({false}, false, false), 2u);
}

}  // namespace
}  // namespace vask::engine
