// The one way the engine reports a failure: the user sees the failure's message (ReportFailure),
// LastErrorText keeps that text as it was shown (the status file's variable 7, in the
// installation's language), and the error's detail (English: what failed and why) is kept apart
// for deployment tools and the test bed.
#pragma once

#include "stream/step.h"

namespace vask::engine {

enum class Problem : unsigned char {
  Internal,     // "Internal Error": a support item, a dialog set or the header cannot be used
  ReadFailed,   // message 7 ("Internal Error" before the MessageTable exists): damaged or unreadable data
  WriteFailed,  // message 2 ("Internal Error" before the MessageTable exists)
};

// Shows the problem's message (kept in LastErrorText) and records the formatted detail, when
// `detailFormat` is given, as LastErrorDetail (at most 255 characters; "" without one).
void ReportFailure(Problem problem, const char* detailFormat = nullptr, ...)
    __attribute__((format(printf, 2, 3)));

// The same with the text to show given by the caller (a filled message format).
void ReportFailureText(const char* shown, const char* detailFormat = nullptr, ...) __attribute__((format(printf, 2, 3)));

// ReportFailure, then the abandoned result for the interpreter.
StepResult Abandon(Problem problem, const char* detailFormat = nullptr, ...) __attribute__((format(printf, 2, 3)));

// What LastErrorText and the detail of the last reported error hold now.
const char* LastErrorText();
const char* LastErrorDetail();

// LastErrorText becomes `text` (a question the user answered by leaving, shown already), without
// a detail.
void KeepErrorText(const char* text);
// Adds `note` to LastErrorText, after "; " when it holds a reason already (room permitting).
void AddErrorNote(const char* note);
// The detail of a run that stops without a report (nothing is shown; LastErrorText stays).
void KeepErrorDetail(const char* detail);

// Shows an error's text in the engine's message box (OK only, the error title). The error path
// calls it once the text is kept; the message box (ui/message_box.cpp) defines it, since the
// dialogs stand above this folder.
void ShowErrorText(const char* text);

}  // namespace vask::engine
