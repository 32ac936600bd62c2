#include "script/engine_script.h"

#include <windows.h>

#include "install/install_file.h"
#include "lifecycle/engine.h"
#include "lifecycle/update_screen.h"
#include "script/dispatch.h"
#include "script/interpreter.h"
#include "ui/errors.h"

namespace vask::engine {
namespace {

const char* FaultText(WalkFault fault) {
  switch (fault) {
    case WalkFault::OutsideImage: return "the program counter left the script";
    case WalkFault::UndefinedOpcode: return "undefined instruction";
    case WalkFault::Truncated: return "instruction runs past the end of the script";
    case WalkFault::None: break;
  }
  return "damaged script";
}

// Repainting and dispatching waiting messages costs a round trip to the window system (under Wine
// about 80 us), far more than most instructions. Between instructions it is enough to do it often
// enough that the screen, the dialogs' owners and the DDE service stay responsive: at most once
// per refresh interval. Long instructions refresh the screen themselves while they work; a cancel
// set by a message is seen after the next refresh, at an instruction boundary as before.
constexpr DWORD kRefreshIntervalMs = 15;

void InstructionTail() {
  UiState& ui = g_engine.ui;
  const DWORD now = GetTickCount();
  if (ui.tailRefreshed && now - ui.lastTailRefresh < kRefreshIntervalMs) return;
  ui.tailRefreshed = true;
  ui.lastTailRefresh = now;
  UpdateWindow(g_engine.host.mainWindow);
  UpdateScreen(0);
}

}  // namespace

ScriptView CurrentScript() {
  const ScriptState& s = g_engine.script;
  return ScriptView{s.image, s.image ? std::size_t(s.length) + 1 : 0, s.languageCount, s.selectedLanguage};
}

void ReportMalformedScript(const std::uint8_t* at, WalkFault fault) {
  const ScriptView v = CurrentScript();
  if (InImage(v, at))
    ReportFailure(Problem::ReadFailed, "Damaged script: %s (byte 0x%02X at offset %lu)", FaultText(fault),
                  OpcodeAt(v, at), static_cast<unsigned long>(at - v.image));
  else
    ReportFailure(Problem::ReadFailed, "Damaged script: %s", FaultText(fault));
}

bool AdvanceInstruction() {
  WalkFault fault = WalkFault::None;
  std::uint8_t* next = NextInstruction(CurrentScript(), g_engine.script.pc, &fault);
  if (!next) {
    ReportMalformedScript(g_engine.script.pc, fault);
    return false;
  }
  g_engine.script.pc = next;
  return true;
}

StepResult RunScript() {
  InterpreterHooks hooks;
  hooks.cancelRequested = &g_engine.host.params->cancelRequested;
  hooks.ioError = &g_engine.host.params->ioError;
  hooks.handlers = kHandlers.data();
  hooks.beforeInstruction = ClearInstructionMarks;  // a file in use was answered for one instruction
  hooks.tail = InstructionTail;
  hooks.reportMalformed = ReportMalformedScript;
  return RunScript(CurrentScript(), g_engine.script.pc, hooks);
}

}  // namespace vask::engine
