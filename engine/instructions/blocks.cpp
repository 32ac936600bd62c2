// Control flow: blocks and loops, the two-answer message, the end, and the no-ops.
#include "instructions/blocks.h"

#include <windows.h>

#include "core/engine.h"
#include "script/block_steps.h"
#include "script/conditions.h"
#include "ui/message_box.h"
#include "ui/progress.h"
#include "variables/variables.h"
#include "vask/format/instruction_table.h"

namespace vask::engine {

using vask::format::Op;
namespace layout = vask::format::layout;

namespace {

// The platform's comparisons: locale-aware, as the conditions are defined.
int CompareText(const char* a, const char* b) { return lstrcmpA(a, b); }
int CompareTextNoCase(const char* a, const char* b) { return lstrcmpiA(a, b); }
constexpr TextCompare kPlatformCompare{CompareText, CompareTextNoCase};

constexpr unsigned char kLeftAnswer = 2;    // Cancel, or leaving through the exit question
constexpr unsigned char kSecondAnswer = 3;  // the second answer button

}  // namespace

// Instruction: Inert (2)
// Fields:  byte1 (not used)
// Strings: text, text1-text4 per language (not used)
// Does:    nothing; the per-instruction tail runs.
template <> StepResult Execute<Op::Inert>(Step&) { return StepResult::Continue; }

// Instruction: Skip (27)
// Fields:  none
// Strings: none
// Does:    nothing; a run of Skip bytes is passed in one step, without the tail.
template <>
StepResult Execute<Op::Skip>(Step& step) {
  step.pc = PassSkipRun(step.script, step.pc);
  return StepResult::Moved;
}

// Instruction: Exit Installation (24)
// Fields:  none
// Strings: none
// Does:    ends the script normally (the exit handler runs next, when there is one).
template <> StepResult Execute<Op::ExitInstallation>(Step&) { return StepResult::Ended; }

// Instruction: Display Message (3)
// Fields:  style: the message box style; two-answers opens a block
// Strings: title (expanded, 256), text (expanded, 1024), per language
// Does:    closes the progress display, then shows the engine's message box with the style, owned
//          by the engine's top window. The second answer skips the block; Cancel (leaving the
//          installation) abandons the run.
template <>
StepResult Execute<Op::DisplayMessage>(Step& step) {
  namespace dm = layout::display_message;
  CloseProgress();
  char title[dm::kTitleLimit];
  char text[dm::kTextLimit];
  Expand(title, step.insn.String("title"), sizeof title);
  Expand(text, step.insn.String("text"), sizeof text);
  const int answer =
      ShowMessageBox(nullptr, text, title, static_cast<unsigned char>(step.insn.get(dm::kStyle)));
  if (answer == kLeftAnswer) {
    g_engine.host.userLeft = true;
    return StepResult::Abandoned;
  }
  if (answer == kSecondAnswer) return SkipBlockFrom(step);
  return StepResult::Continue;
}

// Instruction: If/While (12)
// Fields:  flags: condition type (bits 0-3), while, first-pass, run-marker
// Strings: variable (not expanded), operand (expanded, 256)
// Does:    compares the variable's value with the operand; true enters the block, false skips
//          it. A While pushes itself on the LoopStack so that its End Block comes back to it; with
//          first-pass the body runs once untested (the marker bits toggle in the image).
template <>
StepResult Execute<Op::IfWhile>(Step& step) {
  namespace iw = layout::if_while;
  const auto flags = static_cast<std::uint8_t>(step.insn.get(iw::kFlags));
  bool holds = false;
  if (IfWhileTests(flags)) {
    char operand[iw::kOperandLimit];
    Expand(operand, step.insn.String(iw::kOperand), sizeof operand);
    // Read where it lies: nothing changes the table while the condition is evaluated.
    const char* value = ValueInPlace(step.insn.String(iw::kVariable));
    holds = EvaluateCondition(flags & iw::kConditionMask, value, operand, kPlatformCompare);
  }
  return CarryOut(step, iw::kFlags, IfWhileStep(flags, holds));
}

// Instruction: Else (13)
// Fields:  none
// Strings: none
// Does:    reached only when the If branch has run: skips to the matching End Block.
template <> StepResult Execute<Op::Else>(Step& step) { return SkipBlockFrom(step); }

// Instruction: End Block (8)
// Fields:  loop: 0 ends an If; nonzero ends a loop
// Strings: none
// Does:    at the end of an If nothing but the tail; at the end of a loop, back to the head on
//          the LoopStack, which tests again.
template <>
StepResult Execute<Op::EndBlock>(Step& step) {
  if (step.insn.get(layout::end_block::kLoop) == 0) return StepResult::Continue;
  return ReturnToLoopHead(step);
}

}  // namespace vask::engine
