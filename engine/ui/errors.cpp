#include "ui/errors.h"

#include <cstdarg>
#include <cstdio>

#include "lifecycle/engine.h"
#include "script/messages.h"
#include "ui/message_box.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

// Problem::Internal gets the built-in text even when the messages are loaded.
const char* ShownText(Problem problem) {
  if (MessagesLoaded()) {
    if (problem == Problem::ReadFailed) return Message(fmt::MessageId::ReadFailed);
    if (problem == Problem::WriteFailed) return Message(fmt::MessageId::WriteFailed);
  }
  return fmt::kInternalErrorText;
}

// LastErrorText keeps the shown text, which the status file hands on; the detail is kept apart.
void Report(const char* shown, const char* detailFormat, std::va_list args) {
  ReportError(shown);
  if (detailFormat)
    std::vsnprintf(g_engine.ui.lastErrorDetail, sizeof g_engine.ui.lastErrorDetail, detailFormat, args);
}

}  // namespace

void ReportFailure(Problem problem, const char* detailFormat, ...) {
  std::va_list args;
  va_start(args, detailFormat);
  Report(ShownText(problem), detailFormat, args);
  va_end(args);
}

void ReportFailureText(const char* shown, const char* detailFormat, ...) {
  std::va_list args;
  va_start(args, detailFormat);
  Report(shown, detailFormat, args);
  va_end(args);
}

StepResult Abandon(Problem problem, const char* detailFormat, ...) {
  std::va_list args;
  va_start(args, detailFormat);
  Report(ShownText(problem), detailFormat, args);
  va_end(args);
  return StepResult::Abandoned;
}

const char* LastErrorText() { return g_engine.ui.lastErrorText; }
const char* LastErrorDetail() { return g_engine.ui.lastErrorDetail; }

}  // namespace vask::engine
