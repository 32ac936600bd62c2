// The one way the engine reports a failure: the user sees the failure's message (ReportError),
// and LastErrorText keeps why the run stops, for the status file and the test bed.
#pragma once

#include "script/step.h"

namespace vask::engine {

enum class Problem : unsigned char {
  Internal,     // "Internal Error": a support item, a dialog set or the header cannot be used
  ReadFailed,   // message 7 ("Internal Error" before the MessageTable exists): damaged or unreadable data
  WriteFailed,  // message 2 ("Internal Error" before the MessageTable exists)
};

// Shows the problem's message and, when `detailFormat` is given, records the formatted detail in
// LastErrorText instead of the shown text (at most 255 characters).
void ReportFailure(Problem problem, const char* detailFormat = nullptr, ...)
    __attribute__((format(printf, 2, 3)));

// The same with the text to show given by the caller (a filled message format).
void ReportFailureText(const char* shown, const char* detailFormat = nullptr, ...) __attribute__((format(printf, 2, 3)));

// ReportFailure, then the abandoned result for the interpreter.
StepResult Abandon(Problem problem, const char* detailFormat = nullptr, ...) __attribute__((format(printf, 2, 3)));

// What LastErrorText holds now.
const char* LastErrorText();

}  // namespace vask::engine
