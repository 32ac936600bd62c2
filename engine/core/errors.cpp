#include "core/errors.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/engine.h"
#include "core/messages.h"

namespace vask::engine {
namespace {

namespace fmt = vask::format;

const char* ShownText(Problem problem) {
  if (MessagesLoaded()) {
    if (problem == Problem::ReadFailed) return Message(fmt::MessageId::ReadFailed);
    if (problem == Problem::WriteFailed) return Message(fmt::MessageId::WriteFailed);
  }
  return fmt::kInternalErrorText;
}

// LastErrorText keeps the shown text, which the status file hands on; the detail is kept apart.
void Report(const char* shown, const char* detailFormat, std::va_list args) {
  if (!shown) shown = "";
  KeepErrorText(shown);
  ShowErrorText(shown);
  if (detailFormat)
    std::vsnprintf(g_engine.errors.lastErrorDetail, sizeof g_engine.errors.lastErrorDetail, detailFormat, args);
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

const char* LastErrorText() { return g_engine.errors.lastErrorText; }
const char* LastErrorDetail() { return g_engine.errors.lastErrorDetail; }

void KeepErrorText(const char* text) {
  ErrorState& e = g_engine.errors;
  if (!text) text = "";
  // Callers may pass LastErrorText itself; memmove keeps that safe.
  const std::size_t n = std::min<std::size_t>(std::strlen(text), sizeof e.lastErrorText - 1);
  std::memmove(e.lastErrorText, text, n);
  e.lastErrorText[n] = '\0';
  e.lastErrorDetail[0] = '\0';  // a detail belongs to the error it came with
}

void AddErrorNote(const char* note) {
  char* text = g_engine.errors.lastErrorText;
  const std::size_t used = std::strlen(text);
  if (used == 0)
    std::snprintf(text, kPathBuffer, "%s", note);
  else if (used + 2 < static_cast<std::size_t>(kPathBuffer))
    std::snprintf(text + used, kPathBuffer - used, "; %s", note);
}

void KeepErrorDetail(const char* detail) {
  std::snprintf(g_engine.errors.lastErrorDetail, sizeof g_engine.errors.lastErrorDetail, "%s", detail);
}

}  // namespace vask::engine
