// The answers file of the test host: the actions that answer the engine's dialogs, in order.
//
//   [selector] action args       one action a line; '#' starts a comment, blank lines are skipped
//   selector:  #N (dialog template N) or "title" (exact window title)
//   actions:   type ID TEXT | check ID | uncheck ID | select ID INDEX... | press ID | dblclick ID INDEX
//              | syscommand CODE (WM_SYSCOMMAND to the dialog's top-level window: a wizard page's frame)
//
// The lines up to and including a `press` (or `dblclick`, `syscommand`) answer one dialog. A selector on any of
// them makes that group wait for a dialog that matches it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vask::testhost {

enum class ActionKind { Type, Check, Uncheck, Select, Press, DoubleClick, SysCommand };

struct Action {
  ActionKind kind;
  int id = 0;                // a control, or the system command's code
  std::string text;          // Type
  std::vector<int> indices;  // Select, DoubleClick
  int line = 0;
};

struct Selector {
  std::optional<int> templateId;
  std::optional<std::string> title;
};

struct AnswerGroup {
  Selector selector;  // both empty: any dialog
  std::vector<Action> actions;
  bool ends = false;  // the last action presses a button
};

// Parses the text of an answers file; false with `error` ("line N: ...") on a bad line.
bool ParseAnswers(const std::string& text, std::vector<AnswerGroup>& out, std::string& error);

}  // namespace vask::testhost
