#include "lifecycle/run_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace vask::engine {
namespace {

// Plays back RunScript results; each entry may also set cancelRequested or ioError.
struct Step {
  int result;
  std::uint32_t cancel = 0;
  std::uint8_t io = 0;
};

class ScriptedHost : public RunLoopHost {
 public:
  explicit ScriptedHost(std::deque<Step> steps) : steps_(std::move(steps)) {}
  int RunScript() override {
    if (steps_.empty()) return -1;
    Step s = steps_.front();
    steps_.pop_front();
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
    entered.push_back(offset);
    return offset < 1000;
  }
  void DestroyWizardFrame() override { ++framesDestroyed; }

  int calls = 0;
  int framesDestroyed = 0;
  std::vector<std::uint32_t> entered;

 private:
  std::deque<Step> steps_;
  std::uint32_t cancel_ = 0;
  std::uint8_t io_ = 0;
};

TEST(RunLoop, Handlers) {
  struct Case {
    const char* what;
    std::deque<Step> steps;
    std::uint32_t exitOffset, abortOffset;
    int result;
    HandlerMode mode;
    std::vector<std::uint32_t> entered;
  };
  const Case cases[] = {
      {"ends without handlers", {{0}, {0}, {-1}}, 0, 0, -1, HandlerMode::None, {}},
      {"exit handler runs", {{-1}, {-1}}, 10, 20, -1, HandlerMode::Exit, {10}},
      {"abandoned exit handler does not run the abort handler", {{-1}, {-2}}, 10, 20, -2, HandlerMode::Exit, {10}},
      {"abort handler runs once", {{-2}, {-2}}, 10, 20, -2, HandlerMode::Abort, {20}},
      {"abort handler that ends normally still abandons", {{-2}, {-1}}, 10, 20, -2, HandlerMode::Abort, {20}},
      {"abandoned without abort handler", {{-2}}, 10, 0, -2, HandlerMode::None, {}},
      {"handler offset outside the image", {{-1}}, 5000, 20, -2, HandlerMode::Exit, {5000}},
      // RunScript returned 0 (it moved the program counter) and a cancel or error stands: no handler.
      {"cancel between calls enters no handler", {{0, 1, 0}}, 10, 20, -2, HandlerMode::None, {}},
      {"read error between calls enters no handler", {{0, 0, 2}}, 10, 20, -2, HandlerMode::None, {}},
      {"cancel between calls inside the exit handler", {{-1}, {0, 1, 0}}, 10, 20, -2, HandlerMode::Exit, {10}},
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
  ScriptedHost host({{-2, 1, 0}, {-1}});
  const RunLoopResult r = RunLoop(host, 0, 20);
  EXPECT_EQ(r.result, -2);
  EXPECT_TRUE(r.cancelSeen);
  EXPECT_EQ(host.cancelRequested(), 0u);
  ScriptedHost failed({{-2, 1, 2}});
  EXPECT_FALSE(RunLoop(failed, 0, 0).cancelSeen);
  // Without the abort handler nothing clears the fields: the outcome reports the error.
  ScriptedHost between({{0, 0, 2}});
  RunLoop(between, 0, 20);
  EXPECT_EQ(between.ioError(), 2);
  ScriptedHost cancelled({{0, 1, 0}});
  EXPECT_TRUE(RunLoop(cancelled, 0, 20).cancelSeen);
  // A cancel inside the exit handler counts; one inside the abort handler does not.
  ScriptedHost inExit({{-1}, {-2, 1, 0}});
  EXPECT_TRUE(RunLoop(inExit, 10, 20).cancelSeen);
  ScriptedHost inAbort({{-2}, {-2, 1, 0}});
  EXPECT_FALSE(RunLoop(inAbort, 10, 20).cancelSeen);
}

TEST(RunLoop, Outcome) {
  struct Case {
    int result;
    std::uint32_t cancel;
    std::uint8_t io;
    int code;
    OutcomeReport report;
  };
  const Case cases[] = {
      {-1, 0, 0, -1, OutcomeReport::None},          {-2, 0, 0, -2, OutcomeReport::None},
      {-1, 1, 0, -2, OutcomeReport::None},          {-1, 0, 1, -2, OutcomeReport::WriteFailure},
      {-2, 0, 2, -2, OutcomeReport::ReadFailure},   {-2, 1, 3, -2, OutcomeReport::ReadFailure},
  };
  for (const auto& c : cases) {
    const Outcome o = ComputeOutcome(c.result, c.cancel, c.io);
    EXPECT_EQ(o.code, c.code);
    EXPECT_EQ(o.report, c.report);
  }
  EXPECT_EQ(RunOutcomeFor({-1}, true, true), 0u);
  EXPECT_EQ(RunOutcomeFor({-2}, true, false), 1u);
  EXPECT_EQ(RunOutcomeFor({-2}, false, true), 1u);
  EXPECT_EQ(RunOutcomeFor({-2}, false, false), 2u);
}

}  // namespace
}  // namespace vask::engine
